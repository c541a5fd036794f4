#include "shell/mailcommands.h"

#include "app/mailsend.h"
#include "shell/application.h"
#include "shell/fetchreplyui.h"
#include "shell/mailoptionswindow.h"
#include "shell/mailreceiveui.h"
#include "shell/mailsendui.h"
#include "shell/mailsetupwindow.h"
#include "shell/passwordstore.h"

namespace varnel {

void addMailCommands(WindowCommands& commands, Application& app, MainWindow& window,
                     PasswordStore& passwords) {
    Application* state = &app;
    MainWindow* board = &window;
    PasswordStore* store = &passwords;
    commands.mailSetup = [state, board, store] {
        MailSetupWindow setup(state->settings(), state->MailAccount, *store, board);
        setup.exec();
    };
    commands.mailOptions = [state, board] {
        MailOptionsWindow options(state->game(), state->settings(), board);
        options.exec();
    };
    commands.mailSend = [state, board, store] {
        ShellMailSendUi ui(board, state->game(), state->settings(), *store);
        MailContext context{state->game(), state->MailAccount, state->settings(), state->MailNote};
        MailSend(context, ui);
    };
    commands.openMail = [state, board] { openMailIntoGame(*state, *board); };
    commands.pasteMail = [state, board] { pasteMailIntoGame(*state, *board); };
    commands.fetchReply = [state, board, store] {
        const FetchResult result = fetchReplyIntoGame(*state, *board, *store);
        // What the check found is played, or gone; a reply refused or declined still waits.
        if (result.outcome == FetchOutcome::Applied || result.outcome == FetchOutcome::NoReply) {
            board->setReplyWaiting(false);
        }
    };
}

}  // namespace varnel

/*
 * Fills the mail entries of WindowCommands with closures, each of which runs one mail command on
 * the application, window and password store handed in. Fetch Reply alone acts on its result: it
 * may clear the window's mark for a waiting reply.
 */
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
    // The closures copy these pointers and may run after this function has returned, so app,
    // window and passwords must outlive the commands.
    Application* state = &app;
    MainWindow* shown = &window;
    PasswordStore* store = &passwords;
    commands.mailSetup = [state, shown, store] {
        MailSetupWindow setup(state->settings(), state->MailAccount, *store, shown);
        setup.exec();
    };
    commands.mailOptions = [state, shown] {
        MailOptionsWindow options(state->game(), state->settings(), shown);
        options.exec();
    };
    commands.mailSend = [state, shown, store] {
        ShellMailSendUi ui(shown, state->game(), state->settings(), *store);
        // The context is built anew at each call, so the mail is made from the game that state
        // holds when the command is chosen.
        MailContext context{state->game(), state->MailAccount, state->settings(), state->MailNote};
        MailSend(context, ui);
    };
    commands.openMail = [state, shown] { openMailIntoGame(*state, *shown); };
    commands.pasteMail = [state, shown] { pasteMailIntoGame(*state, *shown); };
    commands.fetchReply = [state, shown, store] {
        const FetchResult result = fetchReplyIntoGame(*state, *shown, *store);
        // What the check found is played, or gone; a reply refused or declined still waits.
        if (result.outcome == FetchOutcome::Applied || result.outcome == FetchOutcome::NoReply) {
            shown->setReplyWaiting(false);
        }
    };
}

}  // namespace varnel

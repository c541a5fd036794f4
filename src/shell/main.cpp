// The program: prepares the game state, reads the mail account, shows the main window and then
// lives on the window's events. `varnel FILE` opens that game file at start.
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QStringList>
#include <QStyle>

#include <malloc.h>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "app/gamereadahead.h"
#include "app/mailsetup.h"
#include "app/supportcontacts.h"
#include "app/version.h"
#include "core/errorlog.h"
#include "mail/secrets.h"
#include "shell/application.h"
#include "shell/mailcommands.h"
#include "shell/mainwindow.h"
#include "shell/messageboxes.h"
#include "shell/passwordstore.h"
#include "shell/replywatch.h"
#include "shell/startupstyle.h"

namespace {

// A failure before the application state exists still gets its report.
void reportStartFailure(varnel::Application* state, const std::string& description) {
    if (state != nullptr) {
        state->errors().ReportError(description, "main");
        return;
    }
    varnel::MessageBoxWarning warning;
    varnel::ErrorReporter reporter(warning, varnel::defaultSupportContacts());
    reporter.ReportError(description, "main");
}

// Help and the version need no window: asked for alone, they are answered on Qt's "minimal"
// platform, so that they work without a display too (over ssh, in a package check).
bool asksForTextOnly(int argc, char* argv[]) {
    if (argc != 2) {
        return false;
    }
    const std::string_view word = argv[1];
    return word == "-h" || word == "--help" || word == "--help-all" || word == "-v" ||
           word == "--version";
}

// The answer to the command line when it is not a start (help, the version, or a mistake) as the
// exit status; otherwise nothing, and file holds the game file to open, if one was named. Qt's
// own options are gone from the arguments by now: QApplication took them.
std::optional<int> answerCommandLine(QString& file) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Varnel plays correspondence chess by e-mail. It opens FILE, a game file "
                       "(.vrn), at start, or else a new game."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The game file to open."),
                                 QStringLiteral("[FILE]"));
    const QStringList arguments = QApplication::arguments();
    const bool parsed = parser.parse(arguments);
    if (parsed && (parser.isSet(help) || parser.isSet(QStringLiteral("help-all")))) {
        // Qt lists its own options, which varnel takes too, only with --help-all; --help shows
        // them as well. process() prints the text and ends the program with status 0.
        parser.process(QStringList{arguments.constFirst(), QStringLiteral("--help-all")});
    }
    QString problem = parser.errorText();
    if (parsed && parser.positionalArguments().size() > 1) {
        problem = QStringLiteral("More than one file given.");
    }
    if (!parsed || !problem.isEmpty()) {
        std::fprintf(stderr, "varnel: %s (try varnel --help)\n",
                     problem.simplified().toLocal8Bit().constData());
        return 2;
    }
    if (parser.isSet(version)) {
        std::printf("varnel %.*s\n", static_cast<int>(varnel::VersionText.size()),
                    varnel::VersionText.data());
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        file = parser.positionalArguments().constFirst();
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Before any TLS library could read it: the keys of the mail sessions go into no file.
    if (varnel::dropTlsKeyLogFile()) {
        std::fputs(
            "varnel: SSLKEYLOGFILE is ignored: the keys of the mail sessions' encryption "
            "are written to no file.\n",
            stderr);
    }
    // `varnel FILE`, the way a file manager starts it: the game is read on threads of its own
    // while Qt starts and the window is made, which takes about as long.
    std::unique_ptr<varnel::GameReadAhead> ahead;
    if (argc == 2 && argv[1][0] != '\0' && argv[1][0] != '-') {
#ifdef __GLIBC__
        // The threads allocate from the window's heap: what the reading frees, the window
        // reuses, rather than it staying resident in a heap of each thread's own.
        mallopt(M_ARENA_MAX, 1);
#endif
        try {
            ahead = std::make_unique<varnel::GameReadAhead>(argv[1]);
        } catch (const std::exception&) {
            ahead.reset();  // the file is then read after the window, as Open reads it
        }
    }
    if (asksForTextOnly(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "minimal");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnel"));
    QApplication::setApplicationVersion(
        QString::fromUtf8(varnel::VersionText.data(), varnel::VersionText.size()));
    QApplication::setDesktopFileName(QStringLiteral("varnel"));
    QString file;
    if (const std::optional<int> status = answerCommandLine(file)) {
        return *status;
    }
    QApplication::setStyle(new varnel::StartupStyle(QApplication::style()->name()));

    // Declared in this order so that the window goes first and the state it uses last.
    std::unique_ptr<varnel::Application> state;
    std::unique_ptr<varnel::PasswordStore> passwords;
    std::unique_ptr<varnel::MainWindow> window;
    // Declared last, so that a check under way ends before what it reads goes.
    std::unique_ptr<varnel::ReplyWatch> watch;
    try {
        state = std::make_unique<varnel::Application>();
        // The settings the start reads (window size, mail account) come from one reading, and
        // a file that cannot be read is told once.
        std::optional<varnel::SettingsFile::Command> startUp(std::in_place, state->settings());
        window = std::make_unique<varnel::MainWindow>(*state);
        state->MailAccount = varnel::loadMailAccount(state->settings());
        passwords = std::make_unique<varnel::PasswordStore>();
        varnel::WindowCommands commands = window->windowCommands();
        varnel::addMailCommands(commands, *state, *window, *passwords);
        varnel::MainWindow* shown = window.get();
        watch = std::make_unique<varnel::ReplyWatch>(*state, *window, *passwords,
                                                     [shown] { shown->fetchReply(); });
        // Mail Setup may change the minutes between checks.
        commands.mailSetup = [setup = commands.mailSetup, checks = watch.get()] {
            setup();
            checks->restart();
        };
        window->setWindowCommands(std::move(commands));
        QObject::connect(window.get(), &varnel::MainWindow::programEnded, &app, &QApplication::quit,
                         Qt::QueuedConnection);
        window->open();
        startUp.reset();
        // LineBreak, the line end of every mail text, is a constant of the mail layer.

        if (!file.isEmpty()) {
            window->openAtStart(QFile::encodeName(file).toStdString(), ahead.get());
        }
        if (ahead) {
            ahead.reset();
#ifdef __GLIBC__
            // What the reading made and left (its chunks of records, the reading's own game)
            // goes back to the system rather than staying resident in the heap's free lists.
            malloc_trim(0);
#endif
        }
    } catch (const std::exception& failure) {
        reportStartFailure(state.get(), failure.what());
        return 1;
    } catch (...) {
        reportStartFailure(state.get(), "Unknown failure");
        return 1;
    }
    return QApplication::exec();
}

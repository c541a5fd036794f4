// The program: prepares the game state, reads the mail account, shows the main window and then
// lives on the window's events. `varnel FILE` opens that game file at start.
#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QStyle>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "app/mailsetup.h"
#include "app/supportcontacts.h"
#include "core/errorlog.h"
#include "shell/application.h"
#include "shell/mailcommands.h"
#include "shell/mainwindow.h"
#include "shell/messageboxes.h"
#include "shell/passwordstore.h"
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

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnel"));
    QApplication::setApplicationVersion(QStringLiteral("2.0"));
    QApplication::setDesktopFileName(QStringLiteral("varnel"));
    QApplication::setStyle(new varnel::StartupStyle(QApplication::style()->name()));

    // Declared in this order so that the window goes first and the state it uses last.
    std::unique_ptr<varnel::Application> state;
    std::unique_ptr<varnel::PasswordStore> passwords;
    std::unique_ptr<varnel::MainWindow> window;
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
        window->setWindowCommands(std::move(commands));
        QObject::connect(window.get(), &varnel::MainWindow::programEnded, &app, &QApplication::quit,
                         Qt::QueuedConnection);
        window->open();
        startUp.reset();
        // LineBreak, the line end of every mail text, is a constant of the mail layer.

        const QStringList arguments = QApplication::arguments();
        if (arguments.size() > 1) {
            window->fileCommands().openPath(QFile::encodeName(arguments.at(1)).toStdString());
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

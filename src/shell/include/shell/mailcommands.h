// The main window's mail commands: Mail Setup, Mail Options, Mail Send, Open Mail, Paste Mail and
// Fetch Reply, each opening its windows over the main window and working on the application's
// game, account and settings.
#pragma once

#include "shell/mainwindow.h"

namespace varnel {

class Application;
class PasswordStore;

// Fills the mail entries of `commands`. The application, the window and the password store must
// outlive every use of the commands.
void addMailCommands(WindowCommands& commands, Application& app, MainWindow& window,
                     PasswordStore& passwords);

}  // namespace varnel

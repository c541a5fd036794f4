// File > Open Mail... and Edit > Paste Mail: a received mail read into the main window's game,
// with the question and the messages as the program's message boxes.
#pragma once

#include <optional>
#include <string>

#include "app/mailreceive.h"

class QWidget;

namespace varnel {

class Application;
class MainWindow;

// Message boxes titled "Varnel" over the parent: the question (Yes and No, Yes the default, for
// the mail was asked for), information and warning.
class ShellMailReceiveUi : public MailReceiveUi {
  public:
    explicit ShellMailReceiveUi(QWidget* parent) : m_parent(parent) {}
    bool confirm(const std::string& question) override;
    void showInformation(const std::string& text) override;
    void showWarning(const std::string& text) override;

  private:
    QWidget* m_parent;
};

// The open dialog for a saved mail ("Mail (*.eml *.mbox *.txt)", "All (*)"), starting in the
// working folder, which it leaves as it is; the chosen file's full path.
std::optional<std::string> chooseMailFileToOpen(QWidget* parent);

// The two commands on the application's game, shown in window.
void openMailIntoGame(Application& app, MainWindow& window);
void pasteMailIntoGame(Application& app, MainWindow& window);

}  // namespace varnel

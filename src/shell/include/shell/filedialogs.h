// The game-file dialogs: filters "Varnel (*.vrn)" and "All (*.*)" with the first chosen, the
// default extension "vrn", starting in the working folder. The folder of the chosen file
// becomes the working folder, so the name alone then names the file.
#pragma once

#include <optional>
#include <string>

class QWidget;

namespace varnel {

// The chosen file's name without its folder; nullopt when the dialog was cancelled. Should the
// folder not become the working folder, the result is the full path instead.
std::optional<std::string> chooseGameFileToOpen(QWidget* parent);
// As above, offering initialName; a name typed without an extension gets ".vrn".
std::optional<std::string> chooseGameFileToSave(QWidget* parent, const std::string& initialName);

}  // namespace varnel

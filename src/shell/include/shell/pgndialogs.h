// The PGN commands' dialogs on the desktop: the file dialogs for PGN files, the game chooser and
// the clipboard.
#pragma once

#include "app/pgncommands.h"

class QWidget;

namespace varnel {

class ShellPgnView : public PgnCommandsView {
  public:
    // The dialogs open over parent, which must outlive the view.
    explicit ShellPgnView(QWidget* parent) : m_parent(parent) {}

    // "PGN (*.pgn)" and "All (*)", starting in the working folder, which they leave as it is.
    std::optional<std::string> choosePgnFileToImport() override;
    std::optional<std::string> choosePgnFileToExport(const std::string& initialName) override;
    std::optional<PgnGameChoice> choosePgnGame(const PgnFileListing& listing,
                                               bool flipped) override;
    bool setClipboardText(const std::string& text) override;

  private:
    QWidget* m_parent;
};

}  // namespace varnel

// The window that offers the games of a PGN file by their tags, one row each, with the choice
// of how the board is to lie; Import PGN opens it.
#pragma once

#include <QDialog>

#include <optional>

#include "app/pgncommands.h"

class QCheckBox;
class QTreeWidget;

namespace varnel {

class PgnGameChooser : public QDialog {
    Q_OBJECT
  public:
    // Lists the games; the first is chosen, and the check box "Black at the bottom" is ticked
    // when flipped is.
    PgnGameChooser(const PgnFileListing& listing, bool flipped, QWidget* parent);

    // Shows the window modally: the game chosen and the orientation, or nullopt for Cancel.
    std::optional<PgnGameChoice> choose();

    QTreeWidget* list() const { return m_list; }
    QCheckBox* flippedBox() const { return m_flipped; }

  private:
    QTreeWidget* m_list = nullptr;
    QCheckBox* m_flipped = nullptr;
};

}  // namespace varnel

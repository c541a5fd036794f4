// frmPromotion: the four pieces a pawn may become, of the mover's colour, in a small modal tool
// window. A click on a piece closes it with that piece.
#pragma once

#include <QDialog>

#include <optional>

#include "core/types.h"

namespace varnel {

class PieceImage;

class PromotionDialog : public QDialog {
    Q_OBJECT
  public:
    PromotionDialog(bool whitePieces, QWidget* parent);

    // Opens the window modally: the piece clicked (its images show the queen, rook, bishop and
    // knight, left to right); nothing when it was closed without a choice.
    std::optional<PieceKind> choose();

    PieceImage* image(int k) const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    PieceImage* m_images[4] = {};
    int m_choice = -1;
};

}  // namespace varnel

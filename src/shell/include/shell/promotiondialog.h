// frmPromotion: the four pieces a pawn may become, of the mover's colour, in a small modal tool
// window. A click on a piece closes it with that piece.
#pragma once

#include <QDialog>

namespace varnel {

class PieceImage;

class PromotionDialog : public QDialog {
    Q_OBJECT
  public:
    PromotionDialog(bool whitePieces, QWidget* parent);

    // Opens the window modally: 0 queen, 1 rook, 2 bishop, 3 knight; -1 when it was closed
    // without a choice.
    int choose();

    PieceImage* image(int k) const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    PieceImage* m_images[4] = {};
    int m_choice = -1;
};

}  // namespace varnel

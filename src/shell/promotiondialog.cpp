/*
 * Offers four pieces as a row of pictures, in the colour given to the constructor, and returns the
 * kind clicked. A click stores the picture's index and accepts the dialog; choose() maps that
 * index to a kind, so the letter arrays and the array of kinds must keep the same order.
 */
#include "shell/promotiondialog.h"

#include <QHBoxLayout>

#include <cassert>

#include "shell/centerwindow.h"
#include "shell/pieceimage.h"
#include "shell/piecepictures.h"

namespace varnel {

PromotionDialog::PromotionDialog(bool whitePieces, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmPromotion"));
    setWindowTitle(QStringLiteral("Promotion"));
    setWindowIcon(pieceIcon("Q"));
    setModal(true);

    static const char* const white[4] = {"Q", "R", "B", "N"};
    static const char* const black[4] = {"q", "r", "b", "n"};
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(6);
    // The pictures grow with the font: a text height of 16 gives squares of 48.
    const int side = fontMetrics().height() * 3;
    for (int k = 0; k < 4; ++k) {
        auto* image = new PieceImage(this);
        image->setObjectName(QStringLiteral("imgPromotion%1").arg(k));
        image->setLetter(whitePieces ? white[k] : black[k]);
        image->setFixedSize(side, side);
        image->setCursor(Qt::PointingHandCursor);
        connect(image, &PieceImage::clicked, this, [this, k] {
            m_choice = k;
            accept();
        });
        row->addWidget(image);
        m_images[k] = image;
    }
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

std::optional<PieceKind> PromotionDialog::choose() {
    // The close box and Escape close the window without a click on a piece.
    static constexpr PieceKind Kinds[4] = {PieceKind::Queen, PieceKind::Rook, PieceKind::Bishop,
                                           PieceKind::Knight};
    // Cleared before each run, so closing the window cannot return the choice of an earlier one.
    m_choice = -1;
    exec();
    if (m_choice < 0 || m_choice > 3) {
        return std::nullopt;
    }
    return Kinds[m_choice];
}

// Takes 0 to 3, for queen, rook, bishop and knight. The assertion vanishes when NDEBUG is defined,
// so callers must keep to that range themselves.
PieceImage* PromotionDialog::image(int k) const {
    assert(k >= 0 && k < 4);
    return m_images[k];
}

void PromotionDialog::showEvent(QShowEvent* event) {
    // Each showing centres the window again, so a position it was dragged to is not kept.
    centerWindow(this);
    QDialog::showEvent(event);
}

}  // namespace varnel

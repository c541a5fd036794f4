// A picture cell: shows the picture of one piece letter, or nothing for "". The board's 66
// squares and the promotion chooser's four images are such cells.
#pragma once

#include <QWidget>

#include <string>

namespace varnel {

// Paints the picture of letter into target, drawn from its vector art at the painter's device
// resolution, so that it stays sharp on high-density screens. Paints nothing for "" or a text
// that is no piece letter.
void paintPiece(QPainter& painter, const QRectF& target, const std::string& letter);

class PieceImage : public QWidget {
    Q_OBJECT
  public:
    explicit PieceImage(QWidget* parent = nullptr);

    const std::string& letter() const { return m_letter; }
    // Changes the picture; repainted on the next pass of the event loop.
    void setLetter(const std::string& letter);

  Q_SIGNALS:
    // A left-button press and release inside the picture.
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    std::string m_letter;
    bool m_pressed = false;
};

}  // namespace varnel

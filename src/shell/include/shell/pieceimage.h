// A picture cell: shows the picture of one piece letter, or nothing for "": the promotion
// chooser's four images. Each is a button to the keyboard (Tab, the arrows, Space or Enter) and
// to assistive technology, named by its piece ("white queen").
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
    // Space or Enter clicks it; the arrows go to the next or the previous picture.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    std::string m_letter;
    bool m_pressed = false;
};

}  // namespace varnel

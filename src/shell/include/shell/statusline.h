// The line under the board. It says what the game is, or for a while a message (a typed move's
// refusal) in its place. The window's width is fixed by the board's design, not by this text:
// a text wider than the line is shown cut with an ellipsis, and the whole of it is the line's
// tooltip, so that no status is ever cut without a way to read it.
#pragma once

#include <QLabel>

namespace varnel {

class StatusLine : public QLabel {
    Q_OBJECT
  public:
    explicit StatusLine(QWidget* parent = nullptr);

    // The game's own line, shown whenever no message is.
    void setGameText(const QString& text);
    const QString& gameText() const { return m_game; }
    // A message shown instead of the game's line until it is cleared (an empty text).
    void setMessage(const QString& message);

    // What the line shows within its width: the text, or its start and an ellipsis.
    QString shownText() const;

    // Never wider than the room it is given: the text does not widen the window.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void showCurrent();

    QString m_game;
    QString m_message;
};

}  // namespace varnel

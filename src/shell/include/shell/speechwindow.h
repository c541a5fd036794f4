// The answer to a question asked from the View menu ("Where are the pieces?", "Last move",
// "Whose move and the clocks"): the text in a plain read-only box that has the focus, so that a
// screen reader reads it at once and line by line, with a Close button; Escape closes it too.
#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;

namespace varnel {

class SpeechWindow : public QDialog {
    Q_OBJECT
  public:
    // objectName "speech"; the box is "speech_text", its accessible name the title.
    SpeechWindow(const QString& title, const QString& text, QWidget* parent);

    QPlainTextEdit* textBox() const { return m_text; }

  private:
    QPlainTextEdit* m_text = nullptr;
};

// Shows the window over parent until it is closed.
void showSpokenText(QWidget* parent, const QString& title, const QString& text);

}  // namespace varnel

// The note window (frmNote): asks for the comment that opens the mail. OK gives the note as
// typed; Cancel Mail, Escape and the close box (and a note that is the cancel marker, see
// typedNote) give nothing.
#pragma once

#include <QDialog>

#include <optional>
#include <string>

class QPlainTextEdit;

namespace varnel {

class NoteWindow : public QDialog {
    Q_OBJECT
  public:
    explicit NoteWindow(QWidget* parent = nullptr);

    // The outcome once the window has closed: the note with CR LF line ends (the mail's own), or
    // nullopt when the mail was cancelled.
    std::optional<std::string> note() const;

    // Opens the window modally and returns note().
    static std::optional<std::string> ask(QWidget* parent);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QPlainTextEdit* m_note;
    bool m_centred = false;
};

}  // namespace varnel

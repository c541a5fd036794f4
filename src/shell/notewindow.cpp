/*
 * Asks for a multi-line comment in a modal window and returns it with CR LF line ends, or returns
 * nothing when the window is dismissed. ask() builds the window on the stack, runs it to its end
 * and then reads note(), while the text field still exists. note() goes by the dialog's result,
 * which the two buttons set, so it is meant to be read after the dialog has run.
 */
#include "shell/notewindow.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include "app/mailsend.h"
#include "shell/centerwindow.h"

namespace varnel {

NoteWindow::NoteWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmNote"));
    setWindowTitle(QStringLiteral("Would You Like To Add Any Comments?"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(QStringLiteral("txtNote"));
    m_note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the buttons instead of typing a tab character, so the keyboard can leave the
    // field.
    m_note->setTabChangesFocus(true);
    m_note->setAccessibleName(QStringLiteral("Comments"));
    const QFontMetrics metrics(m_note->font());
    m_note->setFixedSize(metrics.horizontalAdvance(QLatin1Char('x')) * 60,
                         metrics.lineSpacing() * 10);

    auto* cancel = new QPushButton(QStringLiteral("&Cancel Mail"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setAutoDefault(false);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_note);
    layout->addLayout(buttons);
    // The window follows its layout and cannot be resized, so the fixed size of the text field
    // settles the size of the whole.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_note->setFocus();
}

void NoteWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first showing centres the window; a later one leaves it where it was moved to.
    if (!m_centred) {
        m_centred = true;
        centerWindow(this);
    }
}

std::optional<std::string> NoteWindow::note() const {
    if (result() != QDialog::Accepted) {
        return std::nullopt;
    }
    // The raw text, since the plain text would turn a non-breaking space into a blank. Its
    // paragraphs and lines end in separators of their own; the mail ends them with CR LF.
    QString text = m_note->document()->toRawText();
    for (QChar& c : text) {
        switch (c.unicode()) {
            case QChar::ParagraphSeparator:
            case QChar::LineSeparator:
            case 0xfdd0:  // the start and end marks of a frame
            case 0xfdd1:
                c = QLatin1Char('\n');
                break;
            default:
                break;
        }
    }
    // Runs after the loop, when every line end is a single LF: "a", a paragraph separator and "b"
    // become "a\r\nb".
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return typedNote(text.toStdString());
}

std::optional<std::string> NoteWindow::ask(QWidget* parent) {
    NoteWindow window(parent);
    window.exec();
    return window.note();
}

}  // namespace varnel

/*
 * Shows a text in a small modal dialog with a read-only box and a Close button; showSpokenText
 * builds it on the stack, centres it and returns once the reader has closed it.
 */
#include "shell/speechwindow.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/centerwindow.h"

namespace varnel {

SpeechWindow::SpeechWindow(const QString& title, const QString& text, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("speech"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("speech_text"));
    // This resets the interaction flags, so it has to run before they are set below.
    m_text->setReadOnly(true);
    // Read-only, yet the keys move through it, so that the reader can go over it again.
    m_text->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    m_text->setPlainText(text);
    m_text->setAccessibleName(title);
    m_text->setTabChangesFocus(true);
    layout->addWidget(m_text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    close->setAccessibleName(QStringLiteral("Close"));
    // Dialog buttons are auto-default, so Enter pressed in the text could otherwise close the
    // window.
    close->setAutoDefault(false);
    // Close has the reject role, hence rejected and not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(440, 220);
    m_text->setFocus(Qt::OtherFocusReason);
}

void showSpokenText(QWidget* parent, const QString& title, const QString& text) {
    SpeechWindow window(title, text, parent);
    centerWindow(&window);
    window.exec();
}

}  // namespace varnel

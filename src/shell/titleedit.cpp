#include "shell/titleedit.h"

#include <QKeyEvent>
#include <QValidator>

#include "app/filecommands.h"

namespace varnel {

namespace {

// Every change of the text, whatever its source (paste, drop, middle-button paste, input
// method), passes the validator, which may rewrite it: the quotes are taken out and the rest of
// the text kept.
class NoDoubleQuotes : public QValidator {
  public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override {
        if (!input.contains(QLatin1Char('"'))) {
            return Acceptable;
        }
        const int removedBeforeCursor = static_cast<int>(input.left(pos).count(QLatin1Char('"')));
        input = QString::fromStdString(FileCommands::withoutDoubleQuotes(input.toStdString()));
        pos -= removedBeforeCursor;
        return Acceptable;
    }
};

// The character a key press gives, as the title's key handling counts it; 0 for none.
char32_t characterOf(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Backspace:
            return U'\b';
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return U'\r';
        default:
            break;
    }
    const QString text = event.text();
    if (text.isEmpty()) {
        return 0;
    }
    return static_cast<char32_t>(text.toUcs4().value(0));
}

}  // namespace

TitleEdit::TitleEdit(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("Title"));
    setValidator(new NoDoubleQuotes(this));
    // A game file keeps a title of up to 64 KiB; the box must not cut one shorter (its own
    // default is 32767 characters), or saving an opened game would change its title.
    setMaxLength(64 * 1024);
}

void TitleEdit::keyPressEvent(QKeyEvent* event) {
    const char32_t ch = characterOf(*event);
    if (ch != 0 && m_keyFilter && !m_keyFilter(ch)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace varnel

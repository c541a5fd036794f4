/*
 * Builds and runs the modal dialog in which the user edits the mail options. The constructor makes
 * the widgets and then calls load(), which copies a MailOptionsForm into them; controls() goes the
 * other way and returns a form with what the widgets show now. OK and Make Default both act on
 * that returned form, while Cancel closes the window without reading the widgets. Browse only
 * fills in the application field, so its choice counts once OK or Make Default is pressed.
 */
#include "shell/mailoptionswindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QValidator>

#include "app/commandwords.h"
#include "shell/centerwindow.h"

namespace varnel {

namespace {

// Keeps every double quote out of the field, typed or pasted, as the title box does: the game
// file keeps each option between double quotes and has no way to escape one. A typed quote does
// nothing; a pasted text arrives without its quotes.
class NoQuoteValidator : public QValidator {
  public:
    using QValidator::QValidator;
    // Repairs the input in place and so can accept every text. The walk goes from the end because
    // a removal shifts only the characters after it, which have been looked at already. The cursor
    // moves back one for each quote removed before it: a"b" with the cursor at 4 loses the quote
    // at 3 (cursor 3), then the one at 1 (cursor 2), and ends as ab with the cursor still at the
    // end.
    State validate(QString& input, int& position) const override {
        for (qsizetype i = input.size() - 1; i >= 0; --i) {
            if (input.at(i) == QLatin1Char('"')) {
                input.remove(i, 1);
                if (i < position) {
                    --position;
                }
            }
        }
        return Acceptable;
    }
};

QLineEdit* optionField(QWidget& parent, const char* name) {
    auto* field = new QLineEdit(&parent);
    field->setObjectName(QLatin1String(name));
    // The field is the validator's parent and deletes it with itself.
    field->setValidator(new NoQuoteValidator(field));
    return field;
}

QCheckBox* checkBox(QWidget& parent, const char* name, const char* caption) {
    auto* box = new QCheckBox(QLatin1String(caption), &parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QPushButton* button(QWidget& parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QLatin1String(caption), &parent);
    b->setObjectName(QLatin1String(name));
    // A push button in a dialog is auto-default unless told otherwise, and would take Enter while
    // it has the focus. With this off, Enter stays with CmdOK, the default button.
    b->setAutoDefault(false);
    return b;
}

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

}  // namespace

// Kept in the order and wording of the original chooser; the second pattern is "*" because "*.*"
// would hide every file without a dot in its name, which is most programs here.
const QString MailOptionsWindow::BrowseFilters = QStringLiteral("Executable (*.exe);;All (*)");

MailOptionsWindow::MailOptionsWindow(Game& game, SettingsFile& settings, QWidget* parent)
    : QDialog(parent), m_game(game), m_settings(settings) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Mail Options"));
    setModal(true);
    // CustomizeWindowHint drops the platform's usual set of title bar parts, so the window gets
    // just those named here.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* sendOptions = new QGroupBox(QStringLiteral("How Would You Like To Send Your Mail"), this);
    sendOptions->setObjectName(QStringLiteral("frmSendOptions"));
    m_method = new QButtonGroup(this);
    const char* const methodCaptions[] = {"Internet Mail (SMTP)", "Copy Mail To The Clipboard",
                                          "Write Mail To a File"};
    auto* sendGrid = new QGridLayout(sendOptions);
    for (int i = 0; i < 3; ++i) {
        auto* option = new QRadioButton(QLatin1String(methodCaptions[i]), sendOptions);
        option->setObjectName(QStringLiteral("optMail%1").arg(i));
        // The id is the number of the send method as well as the grid row. load() finds the button
        // by SendMethod's value and controls() casts the checked id back to MailMethod, so the
        // captions must stay in the order of that enum: the clipboard caption has id 1 and stands
        // for the method of value 1.
        m_method->addButton(option, i);
        sendGrid->addWidget(option, i, 0);
    }
    m_internet = optionField(*sendOptions, "txtInternet");
    m_file = optionField(*sendOptions, "txtFile");
    sendGrid->addWidget(m_internet, 0, 1, 1, 2);
    sendGrid->addWidget(m_file, 2, 1, 1, 2);

    m_launch = checkBox(*sendOptions, "chkLaunch", "Launch another application after mail is sent");
    sendGrid->addWidget(m_launch, 3, 0, 1, 3);

    auto* appLabel = new QLabel(QStringLiteral("Application:"), sendOptions);
    appLabel->setObjectName(QStringLiteral("lblApp"));
    m_app = optionField(*sendOptions, "txtApp");
    appLabel->setBuddy(m_app);
    auto* browseButton = button(*sendOptions, "cmdBrowse", "&Browse");
    sendGrid->addWidget(appLabel, 4, 0);
    sendGrid->addWidget(m_app, 4, 1);
    sendGrid->addWidget(browseButton, 4, 2);
    // The layout fixes the window's size, so the user cannot widen the fields; this gives them
    // room for about 36 letters.
    sendGrid->setColumnMinimumWidth(1, fontMetrics().horizontalAdvance(QLatin1Char('x')) * 36);
    connect(browseButton, &QPushButton::clicked, this, &MailOptionsWindow::browse);

    auto* sendChoices =
        new QGroupBox(QStringLiteral("What Would You Like To Include In Your Message"), this);
    sendChoices->setObjectName(QStringLiteral("frmSendChoices"));
    auto* choices = new QVBoxLayout(sendChoices);
    m_moveList = checkBox(*sendChoices, "chkMoveList", "Move List");
    // The user's own choice for every mail: the game file has no field to keep it in.
    m_moveListSan =
        checkBox(*sendChoices, "chkMoveListSan", "Move list in SAN (Nf3 rather than g1-f3)");
    m_charBoard =
        checkBox(*sendChoices, "chkCharBoard", "Character representation of the game board");
    // The game block at the end of the mail, which the other player's copy reads back.
    m_data = checkBox(*sendChoices, "chkData", "Text data which another copy of Varnel can read");
    choices->addWidget(m_moveList);
    choices->addWidget(m_moveListSan);
    choices->addWidget(m_charBoard);
    choices->addWidget(m_data);

    auto* makeDefaultButton = button(*this, "cmdDefault", "&Make Default");
    auto* cancel = button(*this, "cmdCancel", "&Cancel");
    auto* ok = button(*this, "CmdOK", "&OK");
    ok->setDefault(true);
    connect(makeDefaultButton, &QPushButton::clicked, this, &MailOptionsWindow::makeDefault);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // accept() is virtual, so this click runs the override below, which hands over the options
    // before it closes the window.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(makeDefaultButton);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sendOptions);
    layout->addWidget(sendChoices);
    layout->addLayout(buttons);
    // Holds the window at the layout's size hint, whatever the font makes of it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Comes last because it writes to the widgets made above.
    load();
}

void MailOptionsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show event comes each time the window is shown again; centring only at the first leaves it
    // where the user has moved it.
    if (!m_centred) {
        m_centred = true;
        centerWindow(this);
    }
}

void MailOptionsWindow::load() {
    // The loaded form is kept whole, since controls() starts from it.
    m_loaded = MailOptionsForm::Load(m_game, m_settings);
    // button() returns null when SendMethod holds a number that no radio button has as its id.
    if (QAbstractButton* chosen = m_method->button(static_cast<int>(m_loaded.values.SendMethod))) {
        chosen->setChecked(true);
    } else {
        // An exclusive group keeps one button checked: none at all needs it open for a moment.
        m_method->setExclusive(false);
        for (QAbstractButton* b : m_method->buttons()) {
            b->setChecked(false);
        }
        m_method->setExclusive(true);
    }
    const MailOptions& loaded = m_loaded.values;
    m_internet->setText(text(loaded.Recipient));
    m_file->setText(text(loaded.OutputFile));
    m_launch->setChecked(loaded.LaunchApp);
    m_app->setText(text(loaded.AppPath));
    m_moveList->setChecked(loaded.IncludeMoveList);
    m_moveListSan->setChecked(m_loaded.moveListInSan);
    m_charBoard->setChecked(loaded.IncludeBoard);
    m_data->setChecked(loaded.IncludeData);
}

MailOptionsForm MailOptionsWindow::controls() const {
    // Starting from the loaded form carries over whatever in it has no widget here.
    MailOptionsForm form = m_loaded;
    // No button chosen keeps what the form was loaded with (a method no button stands for).
    MailOptions& values = form.values;
    // checkedId() is -1 when no button is checked.
    if (m_method->checkedId() >= 0) {
        values.SendMethod = static_cast<MailMethod>(m_method->checkedId());
    }
    values.Recipient = m_internet->text().toStdString();
    values.OutputFile = m_file->text().toStdString();
    values.LaunchApp = m_launch->isChecked();
    values.AppPath = m_app->text().toStdString();
    values.IncludeMoveList = m_moveList->isChecked();
    form.moveListInSan = m_moveListSan->isChecked();
    values.IncludeBoard = m_charBoard->isChecked();
    values.IncludeData = m_data->isChecked();
    return form;
}

void MailOptionsWindow::accept() {
    // The form is handed the game and the settings before the base class closes the window with
    // the result Accepted.
    controls().OK(m_game, m_settings);
    QDialog::accept();
}

void MailOptionsWindow::makeDefault() {
    // Only the settings are passed, so the open game is not touched. The window stays open, and a
    // later Cancel does not take the new defaults back.
    controls().MakeDefault(m_settings);
}

QString MailOptionsWindow::commandWordFor(const QString& path) {
    // The application field is read as command words, as browse() does, so a chosen path goes
    // through quoteCommandWord rather than in raw.
    return QString::fromStdString(quoteCommandWord(path.toStdString()));
}

void MailOptionsWindow::browse() {
    // Start in the folder of the program named now, when there is one.
    QString start;
    // The field may hold arguments after the program, so only its first word is looked at:
    // /usr/bin/tool -x starts the chooser in /usr/bin. When the text does not split, is empty, or
    // names a relative path or a folder that does not exist, start stays empty and Qt picks the
    // folder.
    if (const auto words = splitCommandWords(m_app->text().toStdString());
        words && !words->empty()) {
        const QFileInfo current(text(words->front()));
        if (current.isAbsolute() && current.dir().exists()) {
            start = current.absolutePath();
        }
    }
    // Preselects the second entry of BrowseFilters, so the text must match that entry exactly. The
    // chooser writes the user's filter back here, and it is not used further.
    QString filter = QStringLiteral("All (*)");
    const QString chosen =
        QFileDialog::getOpenFileName(this, QStringLiteral("Browse"), start, BrowseFilters, &filter);
    // A cancelled chooser leaves the field as it was.
    if (chosen.isEmpty()) {
        return;
    }
    // Dropping the quote would leave the path of a different file, so the choice is refused and
    // the field keeps its earlier text.
    if (chosen.contains(QLatin1Char('"'))) {
        QMessageBox::warning(this, QStringLiteral("Varnel"),
                             QStringLiteral("The path %1 holds a double quote, which the mail "
                                            "options cannot keep. Choose another program.")
                                 .arg(chosen));
        return;
    }
    m_app->setText(commandWordFor(chosen));
}

}  // namespace varnel

// The note window on real widgets: its controls, and what each way of closing it gives.

#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

#include <string>

#include "app/mailsend.h"
#include "shell/notewindow.h"
#include "tst_mailsupport.h"

using namespace varnel;
using namespace varnel::mailtest;

namespace {

// What the test expects of a cancelled note, which has no text.
const QByteArray Cancelled = QByteArrayLiteral("(cancelled)");

// Types text into the note as a user would: a line feed in it stands for the Enter key.
// (Only characters of one UTF-16 unit.)
void typeNote(QPlainTextEdit* note, const QString& text) {
    // A line feed at the end gives an empty last item: "Bye\n" splits into "Bye" and "", so Enter
    // is pressed once after the word and nothing is typed after it.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            QTest::keyClick(note, Qt::Key_Return);
        }
        for (const QChar ch : lines[i]) {
            // Code units below 0x80 go through keyClick, which takes a plain char. Anything above
            // would not survive that conversion, so it is sent as the text of a key event with no
            // known key.
            if (ch.unicode() < 0x80) {
                QTest::keyClick(note, ch.toLatin1());
            } else {
                // A letter no key of the test keyboard has, as an input method delivers it.
                QTest::sendKeyEvent(QTest::Click, note, Qt::Key_unknown, QString(ch),
                                    Qt::NoModifier);
            }
        }
    }
}

}  // namespace

// Looks at the window directly in controls, and elsewhere through NoteWindow::ask, which returns
// once the window has been closed. The clicks for ask must therefore be queued in a ModalDriver
// before the call.
class MailNoteTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void controls() {
        NoteWindow window;
        window.show();
        // Position, frame and scroll bar visibility are settled once the window is on screen, so
        // the checks below wait for that.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.objectName(), QStringLiteral("frmNote"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Would You Like To Add Any Comments?"));
        QVERIFY(window.isModal());
        QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
        // Equal minimum and maximum sizes mean the user cannot resize the window.
        QCOMPARE(window.minimumSize(), window.maximumSize());
        // Measured with the window frame included and against the whole screen, not the area left
        // free by panels. The tolerance of 2 allows one pixel of rounding on each axis.
        const QPoint offCentre =
            window.frameGeometry().center() - window.screen()->geometry().center();
        QVERIFY(offCentre.manhattanLength() <= 2);

        auto* note = child<QPlainTextEdit>(&window, "txtNote");
        QCOMPARE(note->toPlainText(), QString());
        QCOMPARE(note->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // The note is still empty here, so the bar is shown by the policy and not because the text
        // overflows.
        QVERIFY(note->verticalScrollBar()->isVisible());
        QCOMPARE(child<QPushButton>(&window, "cmdCancel")->text(), QStringLiteral("&Cancel Mail"));
        QCOMPARE(child<QPushButton>(&window, "cmdOK")->text(), QStringLiteral("&OK"));
        QVERIFY(child<QPushButton>(&window, "cmdCancel")->y() > note->y());
    }

    // In each row the typed text goes in first, then the pasted text, then the window is closed in
    // the named way. The last column is the exact bytes ask must return, or the Cancelled mark.
    void outcome_data() {
        QTest::addColumn<QString>("typed");   // "\n" is the Enter key
        QTest::addColumn<QString>("pasted");  // put on the clipboard and pasted after typing
        QTest::addColumn<QString>("close");   // ok, cancel, escape, closebox
        QTest::addColumn<QByteArray>("note");
        QTest::newRow("one line, OK") << "Your move."
                                      << ""
                                      << "ok" << QByteArray("Your move.");
        QTest::newRow("lines end in CR LF, as in the mail")
            << "Nice game.\nYour move."
            << ""
            << "ok" << QByteArray("Nice game.\r\nYour move.");
        QTest::newRow("an empty last line is kept") << "Bye\n"
                                                    << ""
                                                    << "ok" << QByteArray("Bye\r\n");
        // An empty note accepted with OK is a string of length zero, which differs from a
        // cancelled note: ask then returns no string.
        QTest::newRow("empty note, OK") << ""
                                        << ""
                                        << "ok" << QByteArray("");
        // The clipboard text already holds CR LF. Turning its LF into CR LF once more, or counting
        // CR and LF as two breaks, would change the expected bytes.
        QTest::newRow("pasted CR LF lines stay single line breaks")
            << ""
            << "first\r\nsecond"
            << "ok" << QByteArray("first\r\nsecond");
        QTest::newRow("letters beyond ASCII arrive as UTF-8")
            << QString::fromUtf8("Schach \xc3\xa9 \xe2\x99\x9e") << ""
            << "ok" << QByteArray("Schach \xc3\xa9 \xe2\x99\x9e");
        // QTextDocument::toPlainText turns U+00A0 into an ordinary blank, so a note read that way
        // would give "1. Nf3" with the byte 20 in place of c2 a0 and fail this row.
        QTest::newRow("a non-breaking space stays as typed")
            << QString::fromUtf8("1.\xc2\xa0Nf3") << ""
            << "ok" << QByteArray("1.\xc2\xa0Nf3");
        // OK is clicked, yet the result is that of a cancelled note. The match is exact in its
        // capitals, as the next row shows.
        QTest::newRow("the words of the marker, typed, are the marker") << "cancel mail"
                                                                        << ""
                                                                        << "ok" << Cancelled;
        QTest::newRow("other capitals are a note") << "Cancel Mail"
                                                   << ""
                                                   << "ok" << QByteArray("Cancel Mail");
        QTest::newRow("Cancel Mail") << "typed and dropped"
                                     << ""
                                     << "cancel" << Cancelled;
        QTest::newRow("Escape is Cancel Mail") << "typed"
                                               << ""
                                               << "escape" << Cancelled;
        QTest::newRow("the close box is Cancel Mail") << "typed"
                                                      << ""
                                                      << "closebox" << Cancelled;
    }
    void outcome() {
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, close);
        QFETCH(QByteArray, note);
        ModalDriver driver;
        // The handler runs while ask is still waiting below, so the locals it captures by
        // reference are alive. It has to close the window on every path, or ask would not return.
        driver.expect("frmNote", [&](QWidget* w) {
            auto* text = child<QPlainTextEdit>(w, "txtNote");
            typeNote(text, typed);
            // The paste lands where typing left the cursor. Rows with nothing to paste leave the
            // clipboard alone.
            if (!pasted.isEmpty()) {
                QGuiApplication::clipboard()->setText(pasted);
                QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
            }
            if (close == "ok") {
                QTest::mouseClick(child<QPushButton>(w, "cmdOK"), Qt::LeftButton);
            } else if (close == "cancel") {
                QTest::mouseClick(child<QPushButton>(w, "cmdCancel"), Qt::LeftButton);
            } else if (close == "escape") {
                QTest::keyClick(text, Qt::Key_Escape);
            } else {
                // Closing the widget sends it a close event, the same path as the close box in the
                // title bar.
                w->close();
            }
        });
        const std::optional<std::string> result = NoteWindow::ask(nullptr);
        QVERIFY(driver.allAnswered());
        QVERIFY(driver.unexpected().isEmpty());
        // A missing result is replaced by the Cancelled mark so that both outcomes compare as
        // bytes. The mark is not empty, so a cancelled note cannot pass for the empty one.
        QCOMPARE(result ? QByteArray::fromStdString(*result) : Cancelled, note);
    }

    // Each opening starts empty, whatever the last one held.
    void emptyOnEachOpening() {
        ModalDriver driver;
        driver.expect("frmNote", [](QWidget* w) {
            typeNote(child<QPlainTextEdit>(w, "txtNote"), QStringLiteral("first note"));
            QTest::mouseClick(child<QPushButton>(w, "cmdOK"), Qt::LeftButton);
        });
        // The starting text is not empty, so the last check fails if the second handler did not
        // run.
        QString shownSecondTime = QStringLiteral("not opened");
        driver.expect("frmNote", [&](QWidget* w) {
            shownSecondTime = child<QPlainTextEdit>(w, "txtNote")->toPlainText();
            QTest::mouseClick(child<QPushButton>(w, "cmdOK"), Qt::LeftButton);
        });
        // The two handlers wait for the same window name and are used in the order they were
        // queued: the first types a note, the second reads what the next opening shows.
        QCOMPARE(NoteWindow::ask(nullptr), std::optional<std::string>("first note"));
        QCOMPARE(NoteWindow::ask(nullptr), std::optional<std::string>(""));
        QCOMPARE(shownSecondTime, QString());
    }
};

int main(int argc, char** argv) {
    // Built before QApplication and, as locals are destroyed in reverse order, still there when
    // the application and the test are gone.
    Environment env;
    QApplication app(argc, argv);
    MailNoteTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mailnote.moc"

// The progress window on real widgets with a real thread: the steps it shows, its Cancel
// reaching the sending thread, and the result coming back.

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "mail/mailresult.h"
#include "shell/mailprogresswindow.h"
#include "tst_mailsupport.h"

using namespace varnel;
using namespace varnel::mailtest;

namespace {

// Waits on the sending thread until `flag` is set, or gives up after a long while so that a
// broken window fails the test instead of hanging it.
bool waitFor(const std::atomic<bool>& flag) {
    // 3000 rounds of 10 ms bound the wait at about 30 seconds. The flag is tested before each
    // sleep, so one that is already set costs no wait.
    for (int i = 0; i < 3000 && !flag.load(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Read once more, so a flag set during the last sleep still counts.
    return flag.load();
}

// The same bounded wait for the window's cancel request. A timeout gives false, which each task
// passes on to the window thread, where the checks can fail the test.
bool waitForCancel(const MailProgress& progress) {
    for (int i = 0; i < 3000 && !progress.cancelled(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return progress.cancelled();
}

}  // namespace

// The test methods run on the window thread and the tasks given to run() on another one. Tasks
// therefore hold no QVERIFY or QCOMPARE: they report through their result or captured variables,
// which are checked once run() has returned.
class MailProgressTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void controls() {
        // No task is run here, so the label still holds the text the window starts with.
        MailProgressWindow window;
        QCOMPARE(window.objectName(), QStringLiteral("frmMailProgress"));
        QVERIFY(window.isModal());
        QCOMPARE(child<QPushButton>(&window, "cmdCancel")->text(), QStringLiteral("&Cancel"));
        QCOMPARE(child<QLabel>(&window, "lblStep")->text(),
                 MailProgressWindow::stepText(MailStep::LookingUp));
    }

    void stepShown_data() {
        // The step travels as an int, which Qt Test can store without registering the enum as a
        // metatype; stepShown() casts it back.
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("text");
        QTest::newRow("looking up") << int(MailStep::LookingUp) << "Looking up the mail server...";
        QTest::newRow("connecting")
            << int(MailStep::Connecting) << "Connecting to the mail server...";
        QTest::newRow("sending") << int(MailStep::Sending) << "Sending the mail...";
    }
    void stepShown() {
        QFETCH(int, step);
        QFETCH(QString, text);
        MailProgressWindow window;
        QString shown;
        bool centred = false;
        ModalDriver driver;
        // The answer has to be set up before run(), which does not return until the task is over.
        driver.expect("frmMailProgress", [&](QWidget* w) {
            auto* label = child<QLabel>(w, "lblStep");
            // The step is set on the other thread, so the label may lag behind. QTRY_COMPARE
            // retries while handling events. If it gives up, it leaves only this lambda: Cancel is
            // not clicked and the task ends by its own timeout.
            QTRY_COMPARE(label->text(), text);
            // Copied before the click below, because cancelling replaces the label's text.
            shown = label->text();
            // Allows for rounding of the two centres: one pixel off in both directions gives 1 + 1
            // = 2 and passes, two and one give 3 and fail.
            centred = (w->frameGeometry().center() - w->screen()->geometry().center())
                          .manhattanLength() <= 2;
            QTest::mouseClick(child<QPushButton>(w, "cmdCancel"), Qt::LeftButton);
        });
        const MailResult result = window.run([&](MailProgress& progress) {
            // The window already starts on LookingUp, so moving to Connecting first makes the
            // "looking up" row depend on the step() call that follows.
            progress.step(MailStep::Connecting);
            progress.step(static_cast<MailStep>(step));
            // Holds the task open until the driver has read the label and clicked Cancel.
            const bool sawCancel = waitForCancel(progress);
            return MailResult{0, sawCancel ? "stopped" : "never cancelled", sawCancel};
        });
        QVERIFY(driver.allAnswered());
        QCOMPARE(shown, text);
        QVERIFY(centred);
        QCOMPARE(result.message, std::string("stopped"));
        QVERIFY(result.cancelled);
        QVERIFY(!window.isVisible());
    }

    // Each way of cancelling reaches the sending thread through the atomic flag; the window
    // stays until the thread has returned, so its result is never lost.
    void cancelReachesTheTask_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << "button";
        QTest::newRow("Escape key") << "escape";
        QTest::newRow("close box") << "closebox";
    }
    void cancelReachesTheTask() {
        QFETCH(QString, how);
        MailProgressWindow window;
        // Both threads use these two flags while run() is active, hence the atomics; the plain
        // variables below are set by the driver's action.
        std::atomic<bool> sawCancel{false};
        std::atomic<bool> release{false};
        bool openAfterCancel = false;
        bool buttonDisabled = false;
        QString label;
        ModalDriver driver;
        driver.expect("frmMailProgress", [&](QWidget* w) {
            auto* cancel = child<QPushButton>(w, "cmdCancel");
            if (how == "button") {
                QTest::mouseClick(cancel, Qt::LeftButton);
            } else if (how == "escape") {
                QTest::keyClick(w, Qt::Key_Escape);
            } else {
                w->close();
            }
            // From here the task has seen the cancel but is still held by `release`, which is the
            // state the next lines examine.
            QTRY_VERIFY(sawCancel.load());
            // Gives the event loop time to close the window, should cancelling wrongly do so,
            // before its visibility is read.
            QTest::qWait(20);
            openAfterCancel = w->isVisible();
            buttonDisabled = !cancel->isEnabled();
            label = child<QLabel>(w, "lblStep")->text();
            // Must come last: it lets the task return, after which the window closes and the
            // readings above would no longer hold.
            release = true;
        });
        const std::thread::id windowThread = std::this_thread::get_id();
        std::thread::id taskThread;
        const MailResult result = window.run([&](MailProgress& progress) {
            taskThread = std::this_thread::get_id();
            sawCancel = waitForCancel(progress);
            waitFor(release);
            return MailResult{-1, "Sending was cancelled.", true};
        });
        QVERIFY(driver.allAnswered());
        QVERIFY(sawCancel.load());
        QVERIFY(window.cancelRequested());
        QVERIFY(openAfterCancel);
        QVERIFY(buttonDisabled);
        QCOMPARE(label, QStringLiteral("Cancelling..."));
        QVERIFY(taskThread != windowThread);
        QCOMPARE(result.message, std::string("Sending was cancelled."));
        QVERIFY(!window.isVisible());
    }

    void resultComesBack_data() {
        QTest::addColumn<bool>("throws");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("an error result") << false << 61
                                         << "61 - The requested connection has been refused by "
                                            "the remote host.";
        QTest::newRow("success") << false << 0 << "Mail Sent Successfully";
        // The expected text is a fixed lead followed by the exception's what(), with -1 as the
        // number.
        QTest::newRow("a failure thrown on the thread")
            << true << -1 << "The mail could not be sent: socket went away";
    }
    void resultComesBack() {
        QFETCH(bool, throws);
        QFETCH(int, number);
        QFETCH(QString, message);
        MailProgressWindow window;
        const MailResult result = window.run([&](MailProgress& progress) -> MailResult {
            progress.step(MailStep::Sending);
            if (throws) {
                // An exception that escaped a thread would end the program, so it has to be turned
                // into a result before it reaches run()'s caller.
                throw std::runtime_error("socket went away");
            }
            return MailResult{number, message.toStdString(), false};
        });
        QCOMPARE(result.errorNumber, number);
        QCOMPARE(QString::fromStdString(result.message), message);
        QVERIFY(!result.cancelled);
        // The window closing by itself at the end of the task must not count as a cancel.
        QVERIFY(!window.cancelRequested());
        QVERIFY(!window.isVisible());
    }

    // The window thread goes on handling events while the task runs.
    void nothingFreezes() {
        MailProgressWindow window;
        std::atomic<bool> release{false};
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] {
            // Only the fifth tick, after roughly 50 ms, releases the task. If run() blocked the
            // window thread, no tick would arrive and waitFor() would give up with false.
            if (++ticks == 5) {
                release = true;
            }
        });
        ticker.start(10);
        bool released = false;
        window.run([&](MailProgress&) {
            released = waitFor(release);
            return MailResult{};
        });
        QVERIFY(released);
        // More than five is fine, since the timer can fire again before the task notices the
        // release.
        QVERIFY(ticks >= 5);
    }
};

int main(int argc, char** argv) {
    // Declared before the application, so it is set up first and destroyed last.
    Environment env;
    QApplication app(argc, argv);
    MailProgressTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mailprogress.moc"

// The desktop program's command line, run as a user runs it: the built varnel in a process of
// its own, its two output streams and its exit status. Help and the version need no display;
// everything else runs on the offscreen platform.

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

#include "app/version.h"

namespace {

// The status stays -1 when the program times out, fails to start or crashes, so such a run can
// never pass for an expected 0 or 2.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// Runs varnel with args in a folder of its own; withDisplay false takes away every way to a
// screen (no DISPLAY, no platform named), as over ssh.
Run runVarnel(const QStringList& args, bool withDisplay) {
    // Declared before the process, so it is destroyed after it: the folder is removed only once
    // nothing runs in it.
    QTemporaryDir folder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Configuration, runtime files and home all lead into the temporary folder, so the settings of
    // whoever runs the tests neither change the result nor get changed.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
    env.insert(QStringLiteral("HOME"), folder.path());
    // Removed in both cases: a run with a display uses the offscreen platform, never the real
    // screen.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (withDisplay) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    }
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder.path());
    process.start(QStringLiteral(VARNEL_PATH), args);
    Run run;
    // False after 30 seconds, and also when the program could not be started. The second wait lets
    // the killed process end before its folder goes; the caller gets status -1 and two empty
    // texts.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // An exit code means something only after a normal exit. After a crash the status stays -1,
    // but what was written is still read below.
    if (process.exitStatus() == QProcess::NormalExit) {
        run.status = process.exitCode();
    }
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The length is passed along with the data, so the text needs no terminating zero. The line break
// belongs to it because the whole output is compared.
const QString VersionLine = QStringLiteral("varnel ") +
                            QString::fromUtf8(varnel::VersionText.data(),
                                              static_cast<qsizetype>(varnel::VersionText.size())) +
                            QStringLiteral("\n");

}  // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void answersWithoutAWindow_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("withDisplay");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");

        const QString none;
        QTest::newRow("the version without a display")
            << QStringList{QStringLiteral("--version")} << false << 0 << VersionLine << none;
        QTest::newRow("the short version option without a display")
            << QStringList{QStringLiteral("-v")} << false << 0 << VersionLine << none;
        // Neither "-platform" nor its value may be taken for an unknown option or for a FILE: the
        // version line alone is expected, with status 0.
        QTest::newRow("a Qt option before the version is Qt's")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                           QStringLiteral("--version")}
            << false << 0 << VersionLine << none;
        QTest::newRow("an unknown option")
            << QStringList{QStringLiteral("--colour")} << true << 2 << none
            << QStringLiteral("varnel: Unknown option 'colour'. (try varnel --help)\n");
        QTest::newRow("two files")
            << QStringList{QStringLiteral("a.vrn"), QStringLiteral("b.vrn")} << true << 2 << none
            << QStringLiteral("varnel: More than one file given. (try varnel --help)\n");
    }

    void answersWithoutAWindow() {
        QFETCH(QStringList, args);
        QFETCH(bool, withDisplay);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const Run run = runVarnel(args, withDisplay);
        // The first comparison that fails ends the test, so the error text comes first: it tells
        // more about a failure than a wrong status.
        QCOMPARE(run.err, err);
        QCOMPARE(run.out, out);
        QCOMPARE(run.status, status);
    }

    void helpShowsTheUsageAndQtsOptions_data() {
        QTest::addColumn<QString>("word");
        QTest::newRow("--help") << QStringLiteral("--help");
        QTest::newRow("-h") << QStringLiteral("-h");
        QTest::newRow("--help-all") << QStringLiteral("--help-all");
    }

    void helpShowsTheUsageAndQtsOptions() {
        QFETCH(QString, word);
        const Run run = runVarnel({word}, false);
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, QString());
        // Splitting an empty output still gives one empty line, so first() below has something to
        // return.
        const QStringList lines = run.out.split(QLatin1Char('\n'));
        // Start and end are checked apart, which leaves room for a path before the program's name.
        QVERIFY2(lines.first().startsWith(QStringLiteral("Usage: ")), qPrintable(run.out));
        QVERIFY2(lines.first().endsWith(QStringLiteral("varnel [options] [FILE]")),
                 qPrintable(run.out));
        // The platform entry is left without its closing bracket, so the value's name may go on
        // after "platformName".
        for (const char* option : {"-h, --help", "-v, --version", "--platform <platformName",
                                   "--qwindowgeometry <geometry>", "FILE "}) {
            QVERIFY2(run.out.contains(QLatin1String(option)), option);
        }
    }
};

// No GUI application is made here, so the test itself needs no display; only the varnel it starts
// may.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"

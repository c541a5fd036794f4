// What the board marks for the player, on the real window: the last half-move's two squares
// (after a move and after a take back), the square of the piece in the hand, and the squares
// the move rules would take it to, which View > Move Hints turns off for this and later runs.
#include <QAction>
#include <QTest>

#include <optional>
#include <set>

#include "app/settingsfile.h"
#include "core/moveinput.h"
#include "record/chessreading.h"
#include "record/game.h"
#include "record/play.h"
#include "record/replay.h"
#include "recordingviews.h"
#include "windowfixture.h"

using namespace varnel;
using namespace varnel::boardtest;

namespace {

using Cells = std::set<int>;

// The colours the marks are drawn in, on the inner edge of a square and in its middle.
const QColor LastMove(232, 178, 24);
const QColor Held(36, 112, 224);

bool near(QRgb pixel, const QColor& colour) {
    return std::abs(qRed(pixel) - colour.red()) <= 3 &&
           std::abs(qGreen(pixel) - colour.green()) <= 3 &&
           std::abs(qBlue(pixel) - colour.blue()) <= 3;
}

// The colour on the inner edge of a cell, half-way down its left side: where the frame of the
// piece in the hand lies.
QRgb edgeOf(BoardWidget& board, int cell) {
    const QImage image = rendered(&board, 1.0);
    const QRect r = board.cellRect(cell);
    return image.pixel(r.left() + 1, r.center().y());
}

// The colour on the inner edge of a cell's left side near its top: where the corners of the
// last half-move lie.
QRgb cornerOf(BoardWidget& board, int cell) {
    const QImage image = rendered(&board, 1.0);
    const QRect r = board.cellRect(cell);
    return image.pixel(r.left() + 1, r.top() + 4);
}

// The last half-move is marked by its corners: a shape of its own beside the whole frame of the
// held piece, so that neither is told by its colour alone.
bool markedAsLastMove(BoardWidget& board, int cell) {
    return near(cornerOf(board, cell), LastMove) && !near(edgeOf(board, cell), LastMove);
}

Cells cellsOf(const std::bitset<CellIndexCount>& bits) {
    Cells out;
    for (int i = 0; i < CellIndexCount; ++i) {
        if (bits.test(static_cast<std::size_t>(i))) {
            out.insert(i);
        }
    }
    return out;
}

// The drops the board really takes for the piece on from, found by playing each one on a copy
// of the game, as the mouse would: held to chess, or by the move rules alone.
Cells acceptedDrops(const varnel::Game& game, int from, bool heldToChess) {
    Cells accepted;
    for (int to = 0; to < CellIndexCount; ++to) {
        if (to == HandIndex || to == from) {
            continue;
        }
        testing::RecordingErrors errors;
        varnel::Game copy(errors);
        copy.board.setOrientation(game.board.position().orientation);
        copy.history.replace(game.history.records());
        ReplayGame(copy);
        ChessReader chess;
        if (play(copy, *Cell::fromIndex(from), *Cell::fromIndex(to), std::nullopt,
                 heldToChess ? &chess : nullptr)
                .accepted()) {
            accepted.insert(to);
        }
    }
    return accepted;
}

}  // namespace

class BoardMarksTest : public QObject {
    Q_OBJECT
    std::optional<Folders> m_folders;
    std::unique_ptr<OpenWindow> m_open;
    std::unique_ptr<BoardMouse> m_mouse;

    MainWindow& window() { return m_open->window; }
    BoardWidget& board() { return m_open->window.board(); }
    varnel::Game& game() { return m_open->window.game(); }
    int cell(const char* square) {
        return cellOfSquareName(square, game().board.position().orientation)->index();
    }
    void drag(const char* from, const char* to) { m_mouse->drag(cell(from), cell(to)); }
    QAction* hintsItem() { return window().findChild<QAction*>(QStringLiteral("menu_vh")); }
    QAction* legalChessItem() { return window().findChild<QAction*>(QStringLiteral("menu_vo")); }

    void renew() {
        m_mouse.reset();
        m_open.reset();
        m_open = std::make_unique<OpenWindow>();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        m_mouse = std::make_unique<BoardMouse>(window());
    }

  private Q_SLOTS:
    void initTestCase() { m_folders.emplace(); }
    void init() {
        QFile::remove(QString::fromStdString(settingsFilePath()));
        renew();
    }
    void cleanup() {
        m_mouse->releaseHeld();
        m_mouse.reset();
        m_open.reset();
    }

    void theLastHalfMoveIsMarked() {
        QCOMPARE(board().lastMoveFrom(), -1);
        QCOMPARE(board().lastMoveTo(), -1);
        const int e2 = cell("e2");
        const int e4 = cell("e4");
        const int e7 = cell("e7");
        const int e5 = cell("e5");
        QVERIFY(!markedAsLastMove(board(), e2));

        drag("e2", "e4");
        QTRY_COMPARE(board().lastMoveTo(), e4);
        QCOMPARE(board().lastMoveFrom(), e2);
        QVERIFY(markedAsLastMove(board(), e2));
        QVERIFY(markedAsLastMove(board(), e4));
        // The piece itself is drawn as ever.
        QCOMPARE(paintedLetter(board(), e4), QStringLiteral("P"));

        drag("e7", "e5");
        QTRY_COMPARE(board().lastMoveTo(), e5);
        QCOMPARE(board().lastMoveFrom(), e7);
        QVERIFY(markedAsLastMove(board(), e5));
        QVERIFY(!markedAsLastMove(board(), e4));

        // A refused drop leaves the mark where it was.
        drag("g1", "g3");
        QTest::qWait(20);
        QCOMPARE(board().lastMoveTo(), e5);

        // Taken back: the half-move before is marked again, then none.
        QTest::keyClick(window().windowHandle(), Qt::Key_T, Qt::ControlModifier);
        QTRY_COMPARE(board().lastMoveTo(), e4);
        QCOMPARE(board().lastMoveFrom(), e2);
        QVERIFY(!markedAsLastMove(board(), e7));
        QVERIFY(markedAsLastMove(board(), e4));
        QTest::keyClick(window().windowHandle(), Qt::Key_T, Qt::ControlModifier);
        QTRY_COMPARE(board().lastMoveTo(), -1);
        QCOMPARE(board().lastMoveFrom(), -1);
        QVERIFY(!markedAsLastMove(board(), e4));
    }

    void theSquareOfTheHeldPieceIsMarked() {
        const int g1 = cell("g1");
        m_mouse->press(m_mouse->cellCentre(g1));
        m_mouse->moveTo(m_mouse->cellCentre(cell("g4")));
        QVERIFY(near(edgeOf(board(), g1), Held));
        m_mouse->moveTo(m_mouse->cellCentre(cell("f3")));
        m_mouse->release();
        QVERIFY(!near(edgeOf(board(), g1), Held));
        // A piece chosen by a click is marked on its own square too.
        m_mouse->click(cell("e7"));
        QVERIFY(board().choosing());
        QVERIFY(near(edgeOf(board(), cell("e7")), Held));
        QCOMPARE(paintedLetter(board(), cell("e7")), QStringLiteral("p"));
    }

    void theHintsAreTheDropsTheBoardTakes_data() {
        QTest::addColumn<QStringList>("before");  // drags "e2e4", played first
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("chess");  // View > Legal Chess Moves Only
        struct Row {
            const char* name;
            QStringList before;
            const char* held;
        };
        const Row rows[] = {
            {"a pawn at the start", {}, "e2"},
            {"a knight at the start", {}, "g1"},
            {"a piece that cannot move", {}, "a1"},
            {"castling", {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"}, "e1"},
            // The move rules also take e5-f6, which removes the pawn on d5; chess does not.
            {"en passant", {"e2e4", "a7a6", "e4e5", "d7d5"}, "e5"},
            {"a queen in the open", {"e2e4", "e7e5", "d1h5", "b8c6"}, "h5"},
            // The move rules take b8 to the spare square; chess does not.
            {"Black's knight", {"e2e4"}, "b8"},
            // The bishop on b5 pins the knight to its king: in chess it cannot move at all.
            {"a pinned knight", {"e2e4", "b8c6", "d2d4", "d7d6", "f1b5"}, "c6"},
        };
        for (const bool chess : {true, false}) {
            for (const Row& row : rows) {
                QTest::newRow(qPrintable(
                    QString::fromLatin1(row.name) +
                    (chess ? QStringLiteral(", chess") : QStringLiteral(", the move rules"))))
                    << row.before << QString::fromLatin1(row.held) << chess;
            }
        }
    }

    void theHintsAreTheDropsTheBoardTakes() {
        QFETCH(QStringList, before);
        QFETCH(QString, held);
        QFETCH(bool, chess);
        QVERIFY(legalChessItem()->isChecked());
        if (!chess) {
            legalChessItem()->trigger();
        }
        for (const QString& d : before) {
            drag(d.left(2).toLatin1().constData(), d.mid(2).toLatin1().constData());
        }
        const int from = cell(held.toLatin1().constData());
        const Cells expected = acceptedDrops(game(), from, chess);
        // Held to chess, the hints are fewer where the rules take what chess does not.
        if (chess && (QTest::currentDataTag() == QByteArray("en passant, chess") ||
                      QTest::currentDataTag() == QByteArray("Black's knight, chess") ||
                      QTest::currentDataTag() == QByteArray("a pinned knight, chess"))) {
            QVERIFY(expected != acceptedDrops(game(), from, false));
        }
        m_mouse->press(m_mouse->cellCentre(from));
        QVERIFY(game().board.hold().has_value());
        QCOMPARE(cellsOf(board().hintCells()), expected);
        // Each is painted: a dot on an empty square, a ring round a piece that may be taken.
        for (const int target : expected) {
            if (target != SpareIndex &&
                game().board.position()[*Cell::fromIndex(target)].isEmpty()) {
                QVERIFY2(paintedLetter(board(), target) == QStringLiteral("?"),
                         qPrintable(QStringLiteral("no dot on %1").arg(target)));
            }
        }
        // Released where it was pressed, the piece is chosen, and the hints stay with it;
        // put back, they go.
        m_mouse->release();
        QVERIFY(board().choosing());
        QCOMPARE(cellsOf(board().hintCells()), expected);
        QTest::keyClick(window().windowHandle(), Qt::Key_Escape);
        QVERIFY(!game().board.hold());
        QCOMPARE(cellsOf(board().hintCells()), Cells{});
    }

    void theHintsCanBeTurnedOffForGood() {
        QVERIFY(hintsItem()->isCheckable());
        QVERIFY(hintsItem()->isChecked());
        hintsItem()->trigger();
        QVERIFY(!hintsItem()->isChecked());
        m_mouse->press(m_mouse->cellCentre(cell("e2")));
        QCOMPARE(cellsOf(board().hintCells()), Cells{});
        QCOMPARE(paintedLetter(board(), cell("e4")), QString());
        m_mouse->release();
        QTest::keyClick(window().windowHandle(), Qt::Key_Escape);
        // Kept for the next run.
        QCOMPARE(profileNumber(SettingsFile().GetProfile("view", "MoveHints")), 0);
        renew();
        QVERIFY(!hintsItem()->isChecked());
        m_mouse->press(m_mouse->cellCentre(cell("e2")));
        QCOMPARE(cellsOf(board().hintCells()), Cells{});
        m_mouse->release();
        // On again, for the piece in the hand at once.
        hintsItem()->trigger();
        QCOMPARE(cellsOf(board().hintCells()), (Cells{cell("e3"), cell("e4")}));
        QCOMPARE(profileNumber(SettingsFile().GetProfile("view", "MoveHints")), 1);
    }
};

QTEST_MAIN(BoardMarksTest)
#include "tst_boardmarks.moc"

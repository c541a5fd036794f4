// Moves made with the mouse on the real board: the drag, the drop, refused moves, a release off
// the board, the drag timer (which never takes a piece from under a held button) and the
// promotion chooser.
#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <optional>

#include "core/types.h"
#include "record/game.h"
#include "shell/boardcolours.h"
#include "shell/movelistwidget.h"
#include "shell/titleedit.h"
#include "windowfixture.h"

using namespace varnel;
using namespace varnel::boardtest;

namespace {

struct Drag {
    int from;
    int to;
};

}  // namespace

class BoardDragTest : public QObject {
    Q_OBJECT
    std::optional<Folders> m_folders;
    std::unique_ptr<OpenWindow> m_open;
    std::unique_ptr<BoardMouse> m_mouse;

    MainWindow& window() { return m_open->window; }
    BoardWidget& boardWidget() { return m_open->window.board(); }
    Game& game() { return m_open->window.game(); }
    QString pieceOn(int square) {
        return QString::fromStdString(game().board.position()[Cell::square(square)].text());
    }
    int sideToMove() { return sideIndex(game().board.position().sideToMove); }

  private Q_SLOTS:
    void initTestCase() { m_folders.emplace(); }

    void init() {
        m_open = std::make_unique<OpenWindow>();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        m_mouse = std::make_unique<BoardMouse>(window());
    }

    void cleanup() {
        // A button still held would turn the next test's first press into something else.
        m_mouse->releaseHeld();
        m_mouse.reset();
        m_open.reset();
    }

    void dropOnSquare_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("onFrom");
        QTest::addColumn<QString>("onTo");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("sideToMove");

        QTest::newRow("pawn e2-e4 is played")
            << 52 << 36 << ""
            << "P" << QStringList{QStringLiteral(" 1. e2-e4, \t")} << 1;
        QTest::newRow("knight g1-f3 is played")
            << 62 << 45 << ""
            << "N" << QStringList{QStringLiteral(" 1. g1-f3, \t")} << 1;
        QTest::newRow("pawn e2-e5 is refused and goes back") << 52 << 28 << "P"
                                                             << "" << QStringList{} << 0;
        QTest::newRow("bishop through its own pawn is refused") << 61 << 43 << "B"
                                                                << "" << QStringList{} << 0;
        QTest::newRow("a black pawn is not lifted while White moves") << 12 << 28 << "p"
                                                                      << "" << QStringList{} << 0;
        QTest::newRow("an empty square lifts nothing") << 36 << 28 << ""
                                                       << "" << QStringList{} << 0;
    }

    void dropOnSquare() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, onFrom);
        QFETCH(QString, onTo);
        QFETCH(QStringList, lines);
        QFETCH(int, sideToMove);

        m_mouse->drag(from, to);

        QCOMPARE(shown(window(), from), onFrom);
        QCOMPARE(shown(window(), to), onTo);
        QCOMPARE(pieceOn(to), onTo);
        // And what the screen shows.
        QCOMPARE(paintedLetter(boardWidget(), from), onFrom);
        QCOMPARE(paintedLetter(boardWidget(), to), onTo);
        QCOMPARE(listLines(window()), lines);
        QCOMPARE(this->sideToMove(), sideToMove);
        QVERIFY(!game().board.hold());
        QVERIFY(!boardWidget().dragging());
        QVERIFY(!boardWidget().dragTimer()->isActive());
    }

    void theSwitchButtonGoesWithTheFirstDrop_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("switchShown");
        QTest::newRow("accepted move") << 52 << 36 << false;
        QTest::newRow("refused move") << 52 << 20 << false;
        QTest::newRow("a click on own piece chooses it and drops nothing") << 52 << 52 << true;
        QTest::newRow("press on an empty square") << 36 << 28 << true;
    }

    void theSwitchButtonGoesWithTheFirstDrop() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, switchShown);
        auto* switchButton = window().findChild<QToolButton*>(QStringLiteral("switch"));
        QVERIFY(switchButton != nullptr);
        QVERIFY(switchButton->isVisible());
        m_mouse->drag(from, to);
        QCOMPARE(switchButton->isVisible(), switchShown);
    }

    void thePieceFollowsThePointerWhileHeld() {
        const QPoint start = m_mouse->cellCentre(52);
        m_mouse->press(start);
        QVERIFY(boardWidget().dragging());
        QCOMPARE(shown(window(), 52), QString());
        QCOMPARE(paintedLetter(boardWidget(), 52), QString());
        QVERIFY(game().board.hold().has_value());
        QCOMPARE(game().board.hold()->picture.text(), std::string("P"));
        QVERIFY(boardWidget().dragTimer()->isActive());
        QCOMPARE(boardWidget().dragTimer()->interval(), 5000);

        // Half-way over the board, and then over the move list: the picture stays under the
        // pointer, at the spot where the piece was grabbed.
        QWidget* client = window().centralWidget();
        const auto* picture = client->findChild<QWidget*>(QStringLiteral("dragPicture"));
        QVERIFY(picture != nullptr);
        for (const QPoint& at :
             {m_mouse->cellCentre(44), m_mouse->widgetCentre(window().moveList())}) {
            m_mouse->moveTo(at);
            const QPoint inClient = client->mapFrom(&window(), at);
            QVERIFY(boardWidget().dragPictureRect().contains(inClient));
            QCOMPARE(boardWidget().dragPictureRect().center(), inClient);
            QVERIFY(picture->isVisible());
        }

        // Over the move list the piece is drawn above the list: where the piece's picture is
        // solid, the window shows the piece, not the list.
        const QRect where = boardWidget().dragPictureRect();
        QVERIFY(window().moveList()->geometry().contains(where));
        const QImage grabbed = client->grab().toImage();
        const QImage piece = piecePixmap("P", where.width(), 1.0)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY(!piece.isNull());
        const int side = std::min(where.width(), where.height());
        const QPoint corner(where.x() + (where.width() - side) / 2,
                            where.y() + (where.height() - side) / 2);
        int solid = 0;
        int matching = 0;
        for (int y = 0; y < piece.height(); ++y) {
            for (int x = 0; x < piece.width(); ++x) {
                const QRgb p = piece.pixel(x, y);
                if (qAlpha(p) != 255) {
                    continue;
                }
                ++solid;
                const QRgb w = grabbed.pixel(corner + QPoint(x, y));
                if (std::abs(qRed(w) - qRed(p)) <= 2 && std::abs(qGreen(w) - qGreen(p)) <= 2 &&
                    std::abs(qBlue(w) - qBlue(p)) <= 2) {
                    ++matching;
                }
            }
        }
        QVERIFY(solid > piece.width() * piece.height() / 10);
        QCOMPARE(matching, solid);

        m_mouse->moveTo(m_mouse->cellCentre(36));
        m_mouse->release();
        QCOMPARE(shown(window(), 36), QStringLiteral("P"));
        QCOMPARE(paintedLetter(boardWidget(), 36), QStringLiteral("P"));
        QVERIFY(!boardWidget().dragging());
        QVERIFY(!picture->isVisible());
    }

    void aDropOnTheOverlapOfTwoSquaresReachesTheUpperOne() {
        // Neighbouring squares overlap by a pixel line, so no point of the grid is a gap.
        const QRect e4 = boardWidget().cellRect(36);
        const QRect e3 = boardWidget().cellRect(44);
        QVERIFY(e4.intersects(e3));
        const QPoint onBoth(e3.center().x(), e3.top());
        QVERIFY(e4.contains(onBoth));
        QCOMPARE(boardWidget().cellAt(onBoth), 44);
        QCOMPARE(boardWidget().cellAt(QPoint(e4.center().x(), e4.top() - 1)), 28);

        // A piece dropped there lands on the later square: e2-e3, not e2-e4.
        m_mouse->press(m_mouse->cellCentre(52));
        m_mouse->moveTo(m_mouse->boardPoint(onBoth));
        m_mouse->release();
        QCOMPARE(shown(window(), 44), QStringLiteral("P"));
        QCOMPARE(shown(window(), 36), QString());
        QCOMPARE(listLines(window()), QStringList{QStringLiteral(" 1. e2-e3, \t")});
    }

    void everyPointOfTheGridBelongsToACell() {
        // From the top-left corner of a8 to the bottom-right one of h1, and over the SpareCell,
        // every pixel is some cell's; just outside, none is.
        const QRect grid = boardWidget().cellRect(0).united(boardWidget().cellRect(63));
        for (int y = grid.top(); y <= grid.bottom(); ++y) {
            for (int x = grid.left(); x <= grid.right(); ++x) {
                if (boardWidget().cellAt(QPoint(x, y)) < 0) {
                    QFAIL(qPrintable(QStringLiteral("no cell at %1,%2").arg(x).arg(y)));
                }
            }
        }
        const QRect spare = boardWidget().cellRect(SpareIndex);
        QCOMPARE(boardWidget().cellAt(spare.center()), SpareIndex);
        QCOMPARE(boardWidget().cellAt(grid.topLeft() - QPoint(1, 0)), -1);
        QCOMPARE(boardWidget().cellAt(grid.bottomLeft() + QPoint(0, 1)), -1);
        QCOMPARE(boardWidget().cellAt(spare.bottomLeft() + QPoint(0, 1)), -1);
    }

    void aReleaseOffTheBoardPutsThePieceBackAtOnce_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("over the move list") << QStringLiteral("move_list");
        QTest::newRow("over the title box") << QStringLiteral("Title");
    }

    void aReleaseOffTheBoardPutsThePieceBackAtOnce() {
        QFETCH(QString, where);
        const QWidget* target = window().findChild<QWidget*>(where);
        QVERIFY(target != nullptr);

        m_mouse->press(m_mouse->cellCentre(51));
        m_mouse->moveTo(m_mouse->widgetCentre(target));
        m_mouse->release();

        // Nothing was dropped, and nothing waits for the drag timer: the piece is home.
        QVERIFY(!boardWidget().dragging());
        QCOMPARE(shown(window(), 51), QStringLiteral("P"));
        QCOMPARE(pieceOn(51), QStringLiteral("P"));
        QCOMPARE(paintedLetter(boardWidget(), 51), QStringLiteral("P"));
        QVERIFY(!game().board.hold());
        QVERIFY(!boardWidget().dragTimer()->isActive());
        QCOMPARE(listLines(window()), QStringList());
        QCOMPARE(sideToMove(), 0);
    }

    void theTimerNeverTakesAPieceFromAHeldButton() {
        // Held over a square for longer than the drag timer: the piece stays in the hand, and
        // the release plays the move.
        m_mouse->press(m_mouse->cellCentre(52));
        m_mouse->moveTo(m_mouse->cellCentre(36));
        QVERIFY(boardWidget().dragging());
        QTest::qWait(BoardWidget::DragTimeoutMs + 1500);
        QVERIFY(boardWidget().dragging());
        QVERIFY(game().board.hold().has_value());
        QCOMPARE(shown(window(), 52), QString());
        m_mouse->release();
        QCOMPARE(shown(window(), 36), QStringLiteral("P"));
        QCOMPARE(shown(window(), 52), QString());
        QCOMPARE(listLines(window()), QStringList{QStringLiteral(" 1. e2-e4, \t")});
        QCOMPARE(sideToMove(), 1);
        QVERIFY(!boardWidget().dragTimer()->isActive());
    }

    void theTimerEndsAHoldWhoseReleaseTheBoardNeverSaw() {
        // A message box opens while the piece is held and the button comes up over it: the
        // board never sees the release, and the drag timer puts the piece back.
        m_mouse->press(m_mouse->cellCentre(52));
        m_mouse->moveTo(m_mouse->cellCentre(44));
        QVERIFY(boardWidget().dragging());
        QMessageBox box(QMessageBox::Information, QStringLiteral("Varnel"),
                        QStringLiteral("Something else"), QMessageBox::Ok, &window());
        box.open();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QPoint onBox = box.rect().center();
        QTest::mouseMove(box.windowHandle(), onBox);
        QTest::mouseRelease(box.windowHandle(), Qt::LeftButton, Qt::NoModifier, onBox);
        box.close();
        QVERIFY(game().board.hold().has_value());
        QTRY_COMPARE_WITH_TIMEOUT(shown(window(), 52), QStringLiteral("P"), 8000);
        QVERIFY(!game().board.hold());
        QVERIFY(!boardWidget().dragging());
        QCOMPARE(shown(window(), 44), QString());
        QCOMPARE(listLines(window()), QStringList());
        QCOMPARE(sideToMove(), 0);
        // The next press is a gesture of its own.
        m_mouse->drag(52, 36);
        QCOMPARE(listLines(window()), QStringList{QStringLiteral(" 1. e2-e4, \t")});
    }

    void aSecondPickUpPutsTheFirstPieceBack() {
        // e2 chosen by a click, so still in the hand; then d2-d4 is played at once.
        m_mouse->drag(52, 52);
        QVERIFY(boardWidget().choosing());
        QCOMPARE(shown(window(), 52), QString());
        m_mouse->drag(51, 35);
        QCOMPARE(shown(window(), 52), QStringLiteral("P"));
        QCOMPARE(pieceOn(52), QStringLiteral("P"));
        QCOMPARE(shown(window(), 35), QStringLiteral("P"));
        QCOMPARE(listLines(window()), QStringList{QStringLiteral(" 1. d2-d4, \t")});
    }

    void theSpareSquareIsDrawnRightOfTheTopRow() {
        // Drawn whether or not a piece stands on it: a light square in the board's frame
        // colour, level with the top row, right of the board's picture, in every colour scheme.
        BoardWidget& widget = boardWidget();
        const QRect spare = widget.cellRect(SpareIndex);
        QCOMPARE(spare.top(), widget.cellRect(7).top());
        QCOMPARE(spare.size(), widget.cellRect(7).size());
        QVERIFY(spare.left() > widget.boardPictureRect().right());
        for (const BoardColours colours :
             {BoardColours::Wood, BoardColours::Plain, BoardColours::HighContrast}) {
            widget.setColours(colours);
            const BoardPaint paint = boardPaint(colours, widget.palette());
            const QImage image = rendered(&widget, 1.0);
            QCOMPARE(QColor(image.pixel(spare.center())), paint.light);
            QCOMPARE(QColor(image.pixel(spare.left() + 1, spare.center().y())), paint.frame);
        }
    }

    void aMoveOntoTheSpareCellAndBack() {
        // The SpareCell right of the top row takes a drop like a square. A knight on b8 may go
        // there; the move has no rank digit for its target, which is reported, and the piece
        // can then be taken from there by either side to any square, unrecorded.
        // It lies right of the board's picture, inside the board widget.
        const QRect spare = boardWidget().cellRect(SpareIndex);
        QVERIFY(boardWidget().rect().contains(spare));
        QVERIFY(!boardWidget().boardPictureRect().intersects(spare));
        // Not chess: the move rules alone are asked once the check is off.
        window().findChild<QAction*>(QStringLiteral("menu_vo"))->trigger();
        m_mouse->drag(52, 36);  // e2-e4

        ModalAnswerer answerer;
        answerer.answerMessage(QMessageBox::Ok);
        m_mouse->drag(1, SpareIndex);
        QCOMPARE(answerer.seen.size(), 1);
        QVERIFY2(answerer.seen[0].startsWith(QStringLiteral("message warning [Varnel]: ")),
                 qPrintable(answerer.seen[0]));
        // The warning names the log where it really lies, never the working folder.
        QVERIFY2(answerer.seen[0].endsWith(
                     QStringLiteral("Please send the text contained in the file '%1'.")
                         .arg(m_folders->errorLog())),
                 qPrintable(answerer.seen[0]));
        QVERIFY(fileBytes(m_folders->errorLog()).contains("/addmove"));
        QVERIFY(!QFile::exists(QStringLiteral("vrnerror.log")));
        QCOMPARE(shown(window(), SpareIndex), QStringLiteral("n"));
        QCOMPARE(QString::fromStdString(game().board.position().spare.text()), QStringLiteral("n"));
        QCOMPARE(paintedLetter(boardWidget(), SpareIndex), QStringLiteral("n"));
        const QStringList afterSpare = listLines(window());
        QCOMPARE(afterSpare.size(), 1);
        QVERIFY2(afterSpare[0].startsWith(QStringLiteral(" 1. e2-e4, \tb8-")),
                 qPrintable(afterSpare[0]));
        QCOMPARE(game().history.records()[1].Half[1].ToSquare, SpareIndex);
        QCOMPARE(sideToMove(), 0);

        m_mouse->drag(SpareIndex, 20);
        QCOMPARE(shown(window(), SpareIndex), QString());
        QCOMPARE(paintedLetter(boardWidget(), SpareIndex), QString());
        QCOMPARE(shown(window(), 20), QStringLiteral("n"));
        QCOMPARE(paintedLetter(boardWidget(), 20), QStringLiteral("n"));
        QCOMPARE(listLines(window()), afterSpare);
        QCOMPARE(sideToMove(), 0);
    }

    void promotionThroughTheChooser_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("letter");
        QTest::newRow("queen") << 0 << "Q";
        QTest::newRow("rook") << 1 << "R";
        QTest::newRow("bishop") << 2 << "B";
        QTest::newRow("knight") << 3 << "N";
        QTest::newRow("closed without a choice gives the queen") << -1 << "Q";
    }

    void promotionThroughTheChooser() {
        QFETCH(int, answer);
        QFETCH(QString, letter);
        // 1. h2-h4 g7-g5 2. h4-g5 h7-h6 3. g5-h6 b8-c6 4. h6-h7 a7-a6 5. h7-g8 (takes the knight)
        const Drag moves[] = {{55, 39}, {14, 30}, {39, 30}, {15, 23},
                              {30, 23}, {1, 18},  {23, 15}, {8, 16}};
        for (const Drag& d : moves) {
            m_mouse->drag(d.from, d.to);
        }
        QCOMPARE(listLines(window()).size(), 4);
        QCOMPARE(sideToMove(), 0);

        ModalAnswerer answerer;
        answerer.answerPromotion(answer);
        m_mouse->drag(15, 6);

        QCOMPARE(answerer.seen, QStringList{QStringLiteral("promotion [Promotion]: QRBN")});
        QVERIFY(answerer.allAnswered());
        QCOMPARE(shown(window(), 6), letter);
        QCOMPARE(shown(window(), 15), QString());
        QCOMPARE(pieceOn(6), letter);
        QCOMPARE(paintedLetter(boardWidget(), 6), letter);
        QCOMPARE(paintedLetter(boardWidget(), 15), QString());
        const auto& last = game().history.records().back();
        QCOMPARE(QString::fromStdString(last.Half[0].Promotion.str()), letter);
        QCOMPARE(QString::fromStdString(last.Half[0].TakenPiece.str()), QStringLiteral("n"));
        QCOMPARE(listLines(window()).last(), QStringLiteral(" 5. h7-g8, \t"));
        QCOMPARE(sideToMove(), 1);
    }

    void theBlackChooserShowsBlackPieces() {
        // 1. a2-a4 h7-h5 2. a4-a5 h5-h4 3. a5-a6 h4-h3 4. a6-b7 h3-g2 5. b7-a8 ... g2-h1 (rook)
        const Drag moves[] = {{48, 32}, {15, 31}, {32, 24}, {31, 39},
                              {24, 16}, {39, 47}, {16, 9},  {47, 54}};
        for (const Drag& d : moves) {
            m_mouse->drag(d.from, d.to);
        }
        ModalAnswerer answerer;
        answerer.answerPromotion(3);
        answerer.answerPromotion(1);
        m_mouse->drag(9, 0);    // b7-a8, White takes the rook and chooses a knight
        m_mouse->drag(54, 63);  // g2-h1, Black takes the rook and chooses a rook
        QCOMPARE(answerer.seen, (QStringList{QStringLiteral("promotion [Promotion]: QRBN"),
                                             QStringLiteral("promotion [Promotion]: qrbn")}));
        QCOMPARE(shown(window(), 0), QStringLiteral("N"));
        QCOMPARE(shown(window(), 63), QStringLiteral("r"));
        QCOMPARE(paintedLetter(boardWidget(), 0), QStringLiteral("N"));
        QCOMPARE(paintedLetter(boardWidget(), 63), QStringLiteral("r"));
        const auto& last = game().history.records().back();
        QCOMPARE(QString::fromStdString(last.Half[1].Promotion.str()), QStringLiteral("r"));
    }

    void theChooserIsASmallModalToolWindow() {
        PromotionDialog chooser(true, &window());
        QCOMPARE(chooser.objectName(), QStringLiteral("frmPromotion"));
        QCOMPARE(chooser.windowTitle(), QStringLiteral("Promotion"));
        QVERIFY(chooser.isModal());
        QVERIFY((chooser.windowFlags() & Qt::WindowType_Mask) == Qt::Tool);
        QVERIFY(!(chooser.windowFlags() & Qt::WindowMinMaxButtonsHint));
        ModalAnswerer answerer;
        QRect seenAt;
        answerer.then([&seenAt](QWidget* w) {
            seenAt = w->frameGeometry();
            w->close();
        });
        answerer.then([](QWidget* w) {
            // Kept for review beside the main window's picture.
            QDir().mkpath(QStringLiteral(VARNEL_SCREENSHOT_DIR));
            w->grab().save(QStringLiteral(VARNEL_SCREENSHOT_DIR "/promotion.png"));
            w->close();
        });
        QVERIFY(!chooser.choose().has_value());
        PromotionDialog black(false, &window());
        QVERIFY(!black.choose().has_value());
        const QRect screen = chooser.screen()->geometry();
        QVERIFY(qAbs(seenAt.center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(seenAt.center().y() - screen.center().y()) <= 1);
        QCOMPARE(chooser.minimumSize(), chooser.maximumSize());
    }
};

QTEST_MAIN(BoardDragTest)
#include "tst_boarddrag.moc"

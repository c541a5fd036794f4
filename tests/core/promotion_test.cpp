#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "boardfixture.h"
#include "boardscript.h"
#include "core/moveinput.h"
#include "core/types.h"

namespace varnel {
namespace {

using testing::CoreBoard;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::run;

constexpr Side W = Side::White;
constexpr Side B = Side::Black;

struct ChooserCase {
    int k;
    Side side;
    const char* letter;
};

const ChooserCase ChooserCases[] = {
    {0, W, "Q"}, {1, W, "R"}, {2, W, "B"}, {3, W, "N"},
    {0, B, "q"}, {1, B, "r"}, {2, B, "b"}, {3, B, "n"},
};

TEST(PromotionPiece, ByImageAndTheSideItShows) {
    for (const auto& row : ChooserCases) {
        SCOPED_TRACE(row.letter);
        EXPECT_EQ(promotionPiece(row.k, row.side).text(), row.letter);
    }
}

// The promotions stored, as "White: R".
std::vector<std::string> stored(const CoreBoard& b) {
    std::vector<std::string> out;
    for (const auto& s : b.recorder.stored) {
        out.push_back(std::string(s.pawn == Side::White ? "White: " : "Black: ") +
                      s.promoted.text());
    }
    return out;
}

// A board with only these pieces and `side` to move, in either orientation.
void setUp(CoreBoard& b, const char* pieces, Side side) {
    b.clearSquares();
    b.place(pieces);
    b.edit([&](Position& p) { p.sideToMove = side; });
}

// A live promotion: the chooser's answer and what lands on the cell and in the record.
struct LiveCase {
    const char* name;
    bool flipped;
    const char* pieces;
    Side side;
    const char* from;
    const char* to;
    int answer;
    const char* letter;
    const char* taken;
};

const LiveCase LiveCases[] = {
    {"white pawn e7-e8 chooses the rook", false, "Pe7 ke1", W, "e7", "e8", 1, "R", ""},
    {"white pawn chooses the queen", false, "Pe7", W, "e7", "e8", 0, "Q", ""},
    {"white pawn chooses the bishop", false, "Pe7", W, "e7", "e8", 2, "B", ""},
    {"white pawn chooses the knight", false, "Pe7", W, "e7", "e8", 3, "N", ""},
    {"chooser closed without a choice gives the queen", false, "Pe7", W, "e7", "e8", -1, "Q", ""},
    {"an answer the chooser cannot give counts as the queen", false, "Pe7", W, "e7", "e8", 9, "Q",
     ""},
    {"black pawn d2-d1 chooses the knight", false, "pd2", B, "d2", "d1", 3, "n", ""},
    {"black chooser closed gives the black queen", false, "pd2", B, "d2", "d1", -1, "q", ""},
    {"promotion by capture", false, "Pe7 rf8", W, "e7", "f8", 1, "R", "r"},
    {"turned board: white promotes on the bottom row", true, "Pe7", W, "e7", "e8", 1, "R", ""},
    {"turned board: black promotes on the top row", true, "pb2", B, "b2", "b1", 2, "b", ""},
};

TEST(LivePromotion, TheChoiceLandsOnTheCellAndInTheRecord) {
    for (const auto& row : LiveCases) {
        SCOPED_TRACE(row.name);
        CoreBoard b(row.flipped);
        setUp(b, row.pieces, row.side);
        const Cell from = b.cell(row.from);
        const Cell to = b.cell(row.to);
        const Piece pawn = b.position()[from];
        const std::string before = b.board.picture(to).text();
        b.view.promotionAnswers = {row.answer};
        run(b.board, std::string("press ") + row.from);
        // What the target holds and shows each time the view is told: never the pawn.
        std::vector<std::string> seen;
        b.view.onChange = [&](const BoardChange&) {
            seen.push_back(b.position()[to].text() + "/" + b.board.picture(to).text());
        };

        run(b.board, std::string("drop ") + row.to);

        EXPECT_THAT(b.view.promotionQuestions, ElementsAre(row.side));
        EXPECT_EQ(b.at(row.to).text(), row.letter);
        EXPECT_EQ(b.board.picture(to).text(), row.letter);
        EXPECT_TRUE(b.at(row.from).isEmpty());
        EXPECT_EQ(b.position().sideToMove, opposite(row.side));
        ASSERT_EQ(b.recorder.added.size(), 1u);
        EXPECT_EQ(b.recorder.added[0].moved, pawn);
        EXPECT_EQ(b.recorder.added[0].taken.text(), row.taken);
        EXPECT_THAT(stored(b),
                    ElementsAre(std::string(row.side == W ? "White: " : "Black: ") + row.letter));
        // The board is shown as it stands while the question is open, then with the piece.
        EXPECT_THAT(seen,
                    ElementsAre(before + "/" + before, std::string(row.letter) + "/" + row.letter));
        EXPECT_THAT(b.errors.reports, IsEmpty());
    }
}

// A recorder that notes how many moves it had when a promotion came.
class OrderRecorder : public testing::FakeRecorder {
  public:
    std::vector<std::size_t> movesAtPromotion;
    void storePromotion(Side pawn, const Piece& promoted) override {
        movesAtPromotion.push_back(added.size());
        FakeRecorder::storePromotion(pawn, promoted);
    }
};

TEST(LivePromotion, IsStoredInTheRecordOfItsOwnMove) {
    CoreBoard b;
    OrderRecorder recorder;
    b.board.setRecorder(&recorder);
    setUp(b, "Pe7 pd2", W);
    b.view.promotionAnswers = {2, 1};
    ASSERT_TRUE(b.play("e7-e8"));
    ASSERT_TRUE(b.play("d2-d1"));
    EXPECT_THAT(recorder.movesAtPromotion, ElementsAre(1u, 2u));
}

TEST(LivePromotion, WhileTheQuestionIsOpenThePawnIsInNobodysHand) {
    class CheckingView : public testing::RecordingBoardView {
      public:
        const GameBoard* board = nullptr;
        std::vector<std::string> seen;
        int choosePromotion(Side pieces) override {
            seen.push_back(board->hold() ? "holding" : "nothing held");
            seen.push_back(board->position()[Cell::square(4)].text());
            return RecordingBoardView::choosePromotion(pieces);
        }
    };
    CoreBoard b;
    CheckingView view;
    view.board = &b.board;
    b.board.setView(&view);
    setUp(b, "Pe7", W);
    view.promotionAnswers = {3};
    ASSERT_TRUE(b.play("e7-e8"));
    // So a time-out that arrives while the chooser is open finds nothing to put back, and the
    // promotion square does not yet hold the pawn.
    EXPECT_THAT(view.seen, ElementsAre("nothing held", ""));
    EXPECT_EQ(b.at("e8").text(), "N");
}

TEST(LivePromotion, ThePromotedPieceMovesAsThatPiece) {
    CoreBoard b;
    setUp(b, "Pe7 pd2", W);
    b.view.promotionAnswers = {2, 1};
    ASSERT_TRUE(b.play("e7-e8"));
    ASSERT_TRUE(b.play("d2-d1"));
    EXPECT_FALSE(b.play("e8-e4"));  // the new bishop cannot go straight
    EXPECT_TRUE(b.play("e8-a4"));
    EXPECT_THAT(stored(b), ElementsAre("White: B", "Black: r"));
}

TEST(LivePromotion, AFailingChooserIsReportedAndGivesTheQueen) {
    class FailingChooser : public testing::RecordingBoardView {
      public:
        int choosePromotion(Side) override { throw std::runtime_error("Form not found"); }
    };
    CoreBoard b;
    FailingChooser view;
    b.board.setView(&view);
    setUp(b, "Pe7", W);
    EXPECT_TRUE(b.play("e7-e8"));
    EXPECT_THAT(b.errors.reports, ElementsAre("Form not found/glbDragDrop"));
    EXPECT_EQ(b.at("e8").text(), "Q");
    EXPECT_EQ(b.board.picture(b.cell("e8")).text(), "Q");
    EXPECT_THAT(stored(b), ElementsAre("White: Q"));
}

struct SpareCase {
    const char* name;
    const char* pawn;
    Side side;
    const char* to;
    const char* landed;
    const char* storedAs;
};

// Dropped from the SpareCell the pawn is no move: the turn stays, and the chooser shows the
// pieces of the side not to move whatever the pawn. A piece of the other colour than the pawn's
// lands on the cell while the square keeps its picture.
const SpareCase SpareCases[] = {
    {"a white pawn while White is to move", "P", W, "e8", "r", "White: r"},
    {"a black pawn while Black is to move", "p", B, "e1", "R", "Black: R"},
    {"a white pawn while Black is to move", "P", B, "e8", "R", "White: R"},
};

TEST(LivePromotion, APawnFromTheSpareCellIsPromotedUntested) {
    for (const auto& row : SpareCases) {
        SCOPED_TRACE(row.name);
        CoreBoard b;
        setUp(b, "", row.side);
        b.put("spare", row.pawn);
        b.view.promotionAnswers = {1};
        EXPECT_FALSE(b.play(std::string("spare-") + row.to));
        EXPECT_THAT(b.view.promotionQuestions, ElementsAre(opposite(row.side)));
        EXPECT_EQ(b.at(row.to).text(), row.landed);
        const bool ownColour = Piece::fromText(row.pawn).side() == opposite(row.side);
        EXPECT_EQ(b.board.picture(b.cell(row.to)).text(), ownColour ? row.landed : "");
        EXPECT_THAT(stored(b), ElementsAre(row.storedAs));
        EXPECT_THAT(b.recorder.added, IsEmpty());
        EXPECT_EQ(b.position().sideToMove, row.side);
    }
}

TEST(LivePromotion, ARefusedPawnMoveOnItsLastRowIsNoPromotion) {
    CoreBoard b;
    setUp(b, "Pe7 ne8", W);
    ASSERT_FALSE(b.play("e7-e8"));
    EXPECT_EQ(b.at("e7").text(), "P");
    EXPECT_EQ(b.at("e8").text(), "n");
    EXPECT_THAT(b.view.promotionQuestions, IsEmpty());
    EXPECT_THAT(b.recorder.stored, IsEmpty());
}

// A replayed promotion: the recorded text as it stands in the game file.
struct ReplayCase {
    const char* name;
    const char* pieces;
    Side side;
    const char* from;
    const char* to;
    const char* recorded;
    const char* landed;  // on the cell afterwards
    const char* shown;   // on the square afterwards
};

const ReplayCase ReplayCases[] = {
    {"white knight as recorded", "Pe7", W, "e7", "e8", "N", "N", "N"},
    {"black queen as recorded", "pd2", B, "d2", "d1", "q", "q", "q"},
    {"a damaged text lands on the cell, the picture stays", "Pe7", W, "e7", "e8", "False", "False",
     ""},
    {"a letter of the other colour, the picture stays", "Pe7", W, "e7", "e8", "q", "q", ""},
    {"a king of its own colour, the picture stays", "Pe7", W, "e7", "e8", "K", "K", ""},
    {"a damaged text on a capture keeps the captured picture", "Pe7 rf8", W, "e7", "f8", "False",
     "False", "r"},
    {"no recorded text leaves the cell empty", "Pe7", W, "e7", "e8", "", "", ""},
};

TEST(ReplayedPromotion, TakesTheRecordedTextAsWritten) {
    for (const auto& row : ReplayCases) {
        SCOPED_TRACE(row.name);
        CoreBoard b;
        setUp(b, row.pieces, row.side);

        replayHalfMove(b.board, b.cell(row.from).index(), b.cell(row.to).index(), row.recorded);

        EXPECT_EQ(b.at(row.to).text(), row.landed);
        EXPECT_EQ(b.board.picture(b.cell(row.to)).text(), row.shown);
        EXPECT_TRUE(b.at(row.from).isEmpty());
        EXPECT_EQ(b.position().sideToMove, opposite(row.side));
        EXPECT_THAT(b.view.promotionQuestions, IsEmpty());
        EXPECT_THAT(b.recorder.stored, IsEmpty());
        EXPECT_THAT(b.recorder.added, IsEmpty());
        EXPECT_THAT(b.errors.reports, IsEmpty());
    }
}

TEST(ReplayedPromotion, ADamagedTextMovesOnWithoutATest) {
    // What a damaged file leaves on a cell is no piece; it belongs to White (it is not black)
    // and later moves anywhere untested, as stored games expect.
    CoreBoard b;
    setUp(b, "Pe7 kh8", W);
    replayHalfMove(b.board, b.cell("e7").index(), b.cell("e8").index(), "False");
    ASSERT_TRUE(b.play("h8-h7"));
    run(b.board, "press e8");
    ASSERT_TRUE(b.board.hold().has_value());
    // The hand holds what the square showed: nothing, for a picture that never changed.
    EXPECT_TRUE(b.board.hold()->picture.isEmpty());
    run(b.board, "drop a1");
    EXPECT_EQ(b.at("a1").text(), "False");
    EXPECT_EQ(b.position().sideToMove, Side::Black);
    EXPECT_EQ(b.recorder.added.back().moved.text(), "False");
}

}  // namespace
}  // namespace varnel

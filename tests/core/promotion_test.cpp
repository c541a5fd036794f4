#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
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

constexpr std::optional<PieceKind> Queen = PieceKind::Queen;
constexpr std::optional<PieceKind> Rook = PieceKind::Rook;
constexpr std::optional<PieceKind> Bishop = PieceKind::Bishop;
constexpr std::optional<PieceKind> Knight = PieceKind::Knight;
constexpr std::optional<PieceKind> NoChoice = std::nullopt;

// A live promotion: the piece chosen before the drop, and what lands on the cell and in the
// record.
struct LiveCase {
    const char* name;
    bool flipped;
    const char* pieces;
    Side side;
    const char* from;
    const char* to;
    std::optional<PieceKind> answer;
    const char* letter;
    const char* taken;
};

const LiveCase LiveCases[] = {
    {"white pawn e7-e8 chooses the rook", false, "Pe7 ke1", W, "e7", "e8", Rook, "R", ""},
    {"white pawn chooses the queen", false, "Pe7", W, "e7", "e8", Queen, "Q", ""},
    {"white pawn chooses the bishop", false, "Pe7", W, "e7", "e8", Bishop, "B", ""},
    {"white pawn chooses the knight", false, "Pe7", W, "e7", "e8", Knight, "N", ""},
    {"chooser closed without a choice gives the queen", false, "Pe7", W, "e7", "e8", NoChoice, "Q",
     ""},
    {"black pawn d2-d1 chooses the knight", false, "pd2", B, "d2", "d1", Knight, "n", ""},
    {"black chooser closed gives the black queen", false, "pd2", B, "d2", "d1", NoChoice, "q", ""},
    {"promotion by capture", false, "Pe7 rf8", W, "e7", "f8", Rook, "R", "r"},
    {"turned board: white promotes on the bottom row", true, "Pe7", W, "e7", "e8", Rook, "R", ""},
    {"turned board: black promotes on the top row", true, "pb2", B, "b2", "b1", Bishop, "b", ""},
};

TEST(LivePromotion, TheChoiceLandsOnTheCellAndInTheRecord) {
    for (const auto& row : LiveCases) {
        SCOPED_TRACE(row.name);
        CoreBoard b(row.flipped);
        setUp(b, row.pieces, row.side);
        const Cell from = b.cell(row.from);
        const Cell to = b.cell(row.to);
        const Piece pawn = b.position()[from];
        b.view.promotionAnswers = {row.answer};
        run(b.board, std::string("press ") + row.from);
        // What the target holds and shows each time the view is told: never the pawn.
        std::vector<std::string> seen;
        b.view.onChange = [&](const BoardChange&) {
            seen.push_back(b.position()[to].text() + "/" + b.board.picture(to).text());
        };

        run(b.board, std::string("drop ") + row.to, &b.view);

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
        // The move is played whole once the piece is chosen: the view is told once, with it.
        EXPECT_THAT(seen, ElementsAre(std::string(row.letter) + "/" + row.letter));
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
    b.view.promotionAnswers = {Bishop, Rook};
    ASSERT_TRUE(b.play("e7-e8"));
    ASSERT_TRUE(b.play("d2-d1"));
    EXPECT_THAT(recorder.movesAtPromotion, ElementsAre(1u, 2u));
}

// Whether a drop promotes, and which side's pieces the chooser shows, is known before the drop:
// the question is asked of the position as it stands, which it leaves as it is.
struct QuestionCase {
    const char* name;
    const char* pieces;
    Side side;
    const char* from;  // "spare" for the SpareCell
    const char* to;
    std::optional<Side> asked;
};

const QuestionCase QuestionCases[] = {
    {"a white pawn's move onto the top row", "Pe7", W, "e7", "e8", W},
    {"a capture onto the top row", "Pe7 rd8", W, "e7", "d8", W},
    {"a black pawn's move onto the bottom row", "pd2", B, "d2", "d1", B},
    {"a refused move onto the last row", "Pe7 ne8", W, "e7", "e8", std::nullopt},
    {"a pawn move that stays short of the last row", "Pe6", W, "e6", "e7", std::nullopt},
    {"a piece that is no pawn", "Qe7", W, "e7", "e8", std::nullopt},
    {"a pawn from the SpareCell shows the side not to move", "", W, "spare", "e8", B},
    {"a pawn on a last row dropped on its own square", "Pe8", W, "e8", "e8", B},
};

TEST(LivePromotion, TheQuestionIsKnownBeforeTheDropAndChangesNothing) {
    for (const auto& row : QuestionCases) {
        SCOPED_TRACE(row.name);
        CoreBoard b;
        setUp(b, row.pieces, row.side);
        if (std::string(row.from) == "spare") {
            b.put("spare", "P");
        }
        run(b.board, std::string("press ") + row.from);
        ASSERT_TRUE(b.board.hold().has_value());
        const BoardSnapshot before = b.board.snapshot();
        const std::optional<Side> asked =
            promotionQuestion(b.position(), *b.board.hold(), b.cell(row.to));
        EXPECT_EQ(asked, row.asked);
        EXPECT_EQ(b.board.snapshot(), before);

        // The drop then promotes exactly where the question said it would.
        const DropOutcome dropped = dropHeld(b.board, b.cell(row.to), Knight);
        EXPECT_EQ(dropped.promoted.has_value(), row.asked.has_value());
        if (row.asked) {
            EXPECT_EQ(*dropped.promoted, Piece(*row.asked, PieceKind::Knight));
        }
    }
}

TEST(LivePromotion, ThePromotedPieceMovesAsThatPiece) {
    CoreBoard b;
    setUp(b, "Pe7 pd2", W);
    b.view.promotionAnswers = {Bishop, Rook};
    ASSERT_TRUE(b.play("e7-e8"));
    ASSERT_TRUE(b.play("d2-d1"));
    EXPECT_FALSE(b.play("e8-e4"));  // the new bishop cannot go straight
    EXPECT_TRUE(b.play("e8-a4"));
    EXPECT_THAT(stored(b), ElementsAre("White: B", "Black: r"));
}

TEST(LivePromotion, NoChoiceGivenTakesTheQueen) {
    CoreBoard b;
    setUp(b, "Pe7", W);
    run(b.board, "press e7");
    run(b.board, "drop e8");
    EXPECT_THAT(b.errors.reports, IsEmpty());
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
        b.view.promotionAnswers = {Rook};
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

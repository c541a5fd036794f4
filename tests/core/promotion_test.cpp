#include "core/promotion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/moveinput.h"
#include "core/newboard.h"
#include "core/types.h"
#include "corefixture.h"

namespace varnel {
namespace {

using testing::CoreBoard;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct LetterCase {
    const char* name;
    int k;
    std::int16_t side;
    const char* letter;
};

const LetterCase LetterCases[] = {
    {"queen after White's move", 0, 1, "Q"},
    {"rook after White's move", 1, 1, "R"},
    {"bishop after White's move", 2, 1, "B"},
    {"knight after White's move", 3, 1, "N"},
    {"queen after Black's move", 0, 0, "q"},
    {"knight after Black's move", 3, 0, "n"},
    {"no such image", 4, 1, ""},
    {"closed", -1, 0, ""},
};

TEST(PromotionLetter, ByImageAndSide) {
    for (const auto& row : LetterCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(promotionLetter(row.k, row.side), row.letter);
    }
}

// A live promotion: the chooser's answer and what lands on the cell and in the record.
struct LiveCase {
    const char* name;
    int flipped;
    const char* pieces;
    int side;
    const char* move;
    int answer;
    const char* chooser;  // the chooser call
    const char* letter;
    int half;
    const char* captured;
};

const LiveCase LiveCases[] = {
    {"white pawn e7-e8 chooses the rook", 0, "Pe7 ke1", 0, "e7-e8", 1, "choosePromotion white", "R",
     0, ""},
    {"white pawn chooses the queen", 0, "Pe7", 0, "e7-e8", 0, "choosePromotion white", "Q", 0, ""},
    {"white pawn chooses the bishop", 0, "Pe7", 0, "e7-e8", 2, "choosePromotion white", "B", 0, ""},
    {"white pawn chooses the knight", 0, "Pe7", 0, "e7-e8", 3, "choosePromotion white", "N", 0, ""},
    {"chooser closed without a choice gives the queen", 0, "Pe7", 0, "e7-e8", -1,
     "choosePromotion white", "Q", 0, ""},
    {"an answer the chooser cannot give counts as the queen", 0, "Pe7", 0, "e7-e8", 9,
     "choosePromotion white", "Q", 0, ""},
    {"black pawn d2-d1 chooses the knight", 0, "pd2", 1, "d2-d1", 3, "choosePromotion black", "n",
     1, ""},
    {"black chooser closed gives the black queen", 0, "pd2", 1, "d2-d1", -1,
     "choosePromotion black", "q", 1, ""},
    {"promotion by capture", 0, "Pe7 rf8", 0, "e7-f8", 1, "choosePromotion white", "R", 0, "r"},
    {"turned board: white promotes on the bottom row", 1, "Pe7", 0, "e7-e8", 1,
     "choosePromotion white", "R", 0, ""},
    {"turned board: black promotes on the top row", 1, "pb2", 1, "b2-b1", 2,
     "choosePromotion black", "b", 1, ""},
};

TEST(LivePromotion, TheChoiceLandsOnTheCellAndInTheRecord) {
    for (const auto& row : LiveCases) {
        SCOPED_TRACE(row.name);
        CoreBoard b(row.flipped);
        b.clearSquares();
        b.place(row.pieces);
        b.g.SideToMove = static_cast<std::int16_t>(row.side);
        b.view.promotionAnswers = {row.answer};
        const std::string move = row.move;
        const int from = b.cell(move.substr(0, 2));
        const int to = b.cell(move.substr(3, 2));
        b.view.clearCalls();

        ASSERT_TRUE(b.play(from, to));

        EXPECT_EQ(b.letter(to), row.letter);
        EXPECT_EQ(b.view.shown[static_cast<std::size_t>(to)], row.letter);
        EXPECT_EQ(b.letter(from), "");
        EXPECT_EQ(b.g.PromotionChoice, row.letter);
        ASSERT_EQ(b.recorder.added.size(), 1u);
        EXPECT_EQ(b.recorder.added[0].captured, row.captured);
        const std::vector<std::pair<int, std::string>> stored = {{row.half, row.letter}};
        EXPECT_EQ(b.recorder.stored, stored);
        // The target goes from its old picture straight to the promoted piece.
        const std::string t = "showPiece " + std::to_string(to) + " ";
        EXPECT_THAT(b.view.callsStartingWith(t), ElementsAre(t + row.letter));
        const std::vector<std::string> tail = {
            "addmove " + std::to_string(from) + " " + std::to_string(to), row.chooser,
            t + row.letter, "storePromotion " + std::to_string(row.half) + " " + row.letter};
        ASSERT_GE(b.view.calls.size(), tail.size());
        EXPECT_EQ(std::vector<std::string>(b.view.calls.end() - 4, b.view.calls.end()), tail);
    }
}

TEST(LivePromotion, TheLetterIsSetBeforeThePictureShows) {
    // The picture shown must already be that of the cell's letter.
    class CheckingView : public testing::RecordingView {
      public:
        GameCore* g = nullptr;
        std::vector<std::string> lettersAtShow;
        void showPiece(int cell, const std::string& letter) override {
            if (cell == 4) {
                lettersAtShow.push_back(g->Cells[4].Piece);
            }
            RecordingView::showPiece(cell, letter);
        }
    };
    CheckingView view;
    GameCore g(view);
    view.g = &g;
    new_board(g);
    for (int i = 0; i < SquareCount; ++i) {
        g.Cells[static_cast<std::size_t>(i)].Piece.clear();
    }
    g.Cells[12].Piece = "P";
    view.lettersAtShow.clear();
    view.promotionAnswers = {3};
    glbMouseDown(g, 12);
    glbDragDrop(g, 4);
    EXPECT_THAT(view.lettersAtShow, ElementsAre("N"));
}

TEST(LivePromotion, PromotionChoiceKeepsTheLastLetter) {
    CoreBoard b;
    b.clearSquares();
    b.place("Pe7 pd2");
    b.view.promotionAnswers = {2, 1};
    ASSERT_TRUE(b.play("e7-e8"));
    EXPECT_EQ(b.g.PromotionChoice, "B");
    ASSERT_TRUE(b.play("d2-d1"));
    EXPECT_EQ(b.g.PromotionChoice, "r");
    ASSERT_FALSE(b.play("e8-e4"));  // the new bishop cannot go straight
    EXPECT_EQ(b.g.PromotionChoice, "r");
}

TEST(LivePromotion, APawnFromTheSpareCellIsPromotedWithoutTurnChange) {
    // White is to move, so the chooser shows Black's pieces whatever the pawn: the letter of
    // the other colour lands on the cell, the picture stays, and it goes into White's half.
    CoreBoard b;
    b.clearSquares();
    b.put(SpareCell, "P");
    b.view.promotionAnswers = {1};
    b.view.clearCalls();
    EXPECT_FALSE(b.play(SpareCell, 4));
    EXPECT_EQ(b.letter(4), "r");
    EXPECT_EQ(b.view.shown[4], "");
    EXPECT_THAT(b.view.callsStartingWith("choosePromotion"), ElementsAre("choosePromotion black"));
    EXPECT_THAT(b.view.callsStartingWith("showPiece 4 "), IsEmpty());
    const std::vector<std::pair<int, std::string>> stored = {{0, "r"}};
    EXPECT_EQ(b.recorder.stored, stored);
    EXPECT_THAT(b.recorder.added, IsEmpty());
    EXPECT_EQ(b.g.SideToMove, 0);
}

TEST(LivePromotion, ARefusedPawnMoveOnItsLastRowIsNoPromotion) {
    CoreBoard b;
    b.clearSquares();
    b.place("Pe7 ne8");
    ASSERT_FALSE(b.play("e7-e8"));
    EXPECT_EQ(b.at("e7"), "P");
    EXPECT_EQ(b.at("e8"), "n");
    EXPECT_THAT(b.view.callsStartingWith("choosePromotion"), IsEmpty());
}

// A replayed promotion: the recorded text as it stands in the history.
struct ReplayCase {
    const char* name;
    const char* pieces;
    int side;
    const char* move;
    int half;
    const char* recorded;  // nullptr: no such record
    const char* letter;    // on the cell afterwards
    const char* shown;     // on the square afterwards
};

const ReplayCase ReplayCases[] = {
    {"white knight as recorded", "Pe7", 0, "e7-e8", 0, "N", "N", "N"},
    {"black queen as recorded", "pd2", 1, "d2-d1", 1, "q", "q", "q"},
    {"a damaged text lands on the cell, the picture stays", "Pe7", 0, "e7-e8", 0, "False", "False",
     ""},
    {"a letter of the other colour, the picture stays", "Pe7", 0, "e7-e8", 0, "q", "q", ""},
    {"a damaged text on a capture keeps the captured picture", "Pe7 rf8", 0, "e7-f8", 0, "False",
     "False", "r"},
    {"no record gives the empty text", "Pe7", 0, "e7-e8", 0, nullptr, "", ""},
};

TEST(ReplayedPromotion, TakesTheRecordedTextAsWritten) {
    for (const auto& row : ReplayCases) {
        SCOPED_TRACE(row.name);
        CoreBoard b;
        b.clearSquares();
        b.place(row.pieces);
        b.g.SideToMove = static_cast<std::int16_t>(row.side);
        b.g.ReplayMode = TrueValue;
        b.g.ReplayIndex = 7;
        if (row.recorded != nullptr) {
            b.recorder.recorded[{7, row.half}] = row.recorded;
        }
        b.view.clearCalls();

        ASSERT_TRUE(b.play(row.move));

        const int to = b.cell(std::string(row.move).substr(3, 2));
        EXPECT_EQ(b.letter(to), row.letter);
        EXPECT_EQ(b.view.shown[static_cast<std::size_t>(to)], row.shown);
        EXPECT_EQ(b.g.PromotionChoice, row.letter);
        EXPECT_THAT(b.view.callsStartingWith("choosePromotion"), IsEmpty());
        EXPECT_THAT(b.view.callsStartingWith("recordedPromotion"),
                    ElementsAre("recordedPromotion 7 " + std::to_string(row.half)));
        EXPECT_THAT(b.recorder.stored, IsEmpty());
        EXPECT_THAT(b.recorder.added, IsEmpty());
    }
}

TEST(ReplayedPromotion, ADamagedLetterMovesOnWithoutATest) {
    // What a damaged file leaves on a cell is no piece letter; it belongs to White (it is not
    // black) and later moves anywhere untested, as stored games expect.
    CoreBoard b;
    b.clearSquares();
    b.place("Pe7 kh8");
    b.g.ReplayMode = TrueValue;
    b.g.ReplayIndex = 1;
    b.recorder.recorded[{1, 0}] = "False";
    ASSERT_TRUE(b.play("e7-e8"));
    b.g.ReplayMode = FalseValue;
    ASSERT_TRUE(b.play("h8-h7"));
    EXPECT_TRUE(b.play("e8-a1"));
    EXPECT_EQ(b.at("a1"), "False");
}

class FailingChooserView : public testing::RecordingView {
  public:
    int choosePromotion(bool whitePieces) override {
        RecordingView::choosePromotion(whitePieces);
        throw std::runtime_error("Form not found");
    }
};

TEST(LivePromotion, AFailingChooserIsReportedAndTheLastChoiceStands) {
    FailingChooserView view;
    GameCore g(view);
    new_board(g);
    for (int i = 0; i < SquareCount; ++i) {
        g.Cells[static_cast<std::size_t>(i)].Piece.clear();
    }
    g.Cells[12].Piece = "P";
    g.PromotionChoice = "N";
    glbMouseDown(g, 12);
    glbDragDrop(g, 4);
    EXPECT_THAT(view.errors, ElementsAre("Form not found/glbDragDrop"));
    EXPECT_EQ(g.Cells[4].Piece, "N");
    EXPECT_EQ(view.shown[4], "N");
}

}  // namespace
}  // namespace varnel

// The compact text of a half-move record gives back exactly the bytes it was given, whatever
// a game file can hold in a half-move's field, through copies, moves and assignments.
#include "record/recordtext.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "record/halfmove.h"

namespace varnel {
namespace {

struct TextRow {
    const char* name;
    // A std::string and not a char pointer, because the row with a zero byte needs its length of
    // 3; read as a C string it would end after the a.
    std::string text;
};

const std::vector<TextRow>& textRows() {
    static const std::vector<TextRow> rows = {
        {"nothing", ""},
        {"a piece letter", "N"},
        {"no promotion", "False"},
        {"a move", "e2-e4"},
        {"the most that stands inside", std::string(RecordText::InlineCapacity, 'x')},
        {"one byte more", std::string(RecordText::InlineCapacity + 1, 'y')},
        {"a stranger", "Dragon"},
        {"a promotion text a take back left", "queen of the night"},
        {"the longest a half-move keeps", std::string(256, 'z')},
        {"a zero byte inside", std::string("a\0b", 3)},
        {"UTF-8", "\xC3\xA9\xE2\x82\xAC"},
        {"Windows bytes", "\xE9\x80\xFF"},
        {"a double quote and a comma", "\",\""},
    };
    return rows;
}

TEST(RecordText, GivesBackEveryTextAsGiven) {
    for (const TextRow& row : textRows()) {
        SCOPED_TRACE(row.name);
        const RecordText text(row.text);
        EXPECT_EQ(text.view(), row.text);
        EXPECT_EQ(text.size(), row.text.size());
        EXPECT_EQ(text.isInline(), row.text.size() <= RecordText::InlineCapacity);

        // The copy must own its bytes: it is emptied by the move below, while text is still read
        // in the loop after that.
        RecordText copy = text;
        EXPECT_EQ(copy.view(), row.text);
        RecordText moved = std::move(copy);
        EXPECT_EQ(moved.view(), row.text);
        EXPECT_TRUE(copy.empty());  // NOLINT: a moved-from text is empty

        // Every assignment between the two forms, both ways.
        for (const TextRow& other : textRows()) {
            SCOPED_TRACE(other.name);
            // Starting from other's text takes the target through short to long, long to short and
            // same to same. The second assignment puts other's text back, so the third, from a
            // temporary, meets the same starting form as the first.
            RecordText target(other.text);
            target = text;
            EXPECT_EQ(target.view(), row.text);
            target = other.text;
            EXPECT_EQ(target.view(), other.text);
            target = RecordText(row.text);
            EXPECT_EQ(target.view(), row.text);
        }
    }
}

TEST(RecordText, TakesPartsOfItself) {
    RecordText shortText("e2-e4");
    // The view points into the text being assigned to, so its bytes must be read before they are
    // overwritten.
    shortText = shortText.view().substr(3);
    EXPECT_EQ(shortText, "e4");
    RecordText longText(std::string(40, 'a') + "bc");
    // The source is the last two of 42 bytes in the text's own heap block. That block may be freed
    // only after they are copied, and the short result then goes back inside.
    longText = longText.view().substr(40);
    EXPECT_EQ(longText, "bc");
    EXPECT_TRUE(longText.isInline());
    RecordText self("Dragon of old");
    self = self;
    EXPECT_EQ(self, "Dragon of old");
}

TEST(RecordText, AnOrdinaryRecordKeepsNoHeapBlock) {
    const HalfMove h{52, 36, "P", "", "False", "e2-e4"};
    EXPECT_TRUE(h.MovedPiece.isInline());
    EXPECT_TRUE(h.TakenPiece.isInline());
    EXPECT_TRUE(h.Promotion.isInline());
    EXPECT_TRUE(h.MoveText.isInline());
    // A record has two halves with four texts each, so 72 bytes leave at most 9 for a text, even
    // before the cell indexes are counted. A larger InlineCapacity would soon break this bound.
    EXPECT_LE(sizeof(MoveRecord), 72u);
}

}  // namespace
}  // namespace varnel

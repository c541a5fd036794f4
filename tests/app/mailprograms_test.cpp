// Replies as real mail programs make them (tests/data/mail-programs, made by make-fixtures.py
// there with mutt, neomutt, s-nail and Python's email package): Ann's game after 2. Nf3 (after
// 20. Bg5 for the long one) receives each and takes Bob's next half-move, or refuses it saying
// which line could not be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/mailreceive.h"
#include "recordfixture.h"
#include "tempsettings.h"

namespace varnel {
namespace {

using mailtesting::readBytes;
using mailtesting::TempSettings;
using testing::Drag;
using testing::TestGame;

// club-game.pgn in coordinates.
const std::vector<Drag> ClubGame = {
    {"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}, {"b8", "c6"}, {"f1", "b5"}, {"a7", "a6"},
    {"b5", "a4"}, {"g8", "f6"}, {"e1", "g1"}, {"f8", "e7"}, {"f1", "e1"}, {"b7", "b5"},
    {"a4", "b3"}, {"d7", "d6"}, {"c2", "c3"}, {"e8", "g8"}, {"h2", "h3"}, {"c6", "b8"},
    {"d2", "d4"}, {"b8", "d7"}, {"b1", "d2"}, {"c8", "b7"}, {"b3", "c2"}, {"f8", "e8"},
    {"d2", "f1"}, {"e7", "f8"}, {"f1", "g3"}, {"g7", "g6"}, {"a2", "a4"}, {"c7", "c5"},
    {"d4", "d5"}, {"c5", "c4"}, {"c1", "g5"}, {"h7", "h6"}, {"g5", "e3"}, {"d7", "c5"},
    {"d1", "d2"}, {"h6", "h5"}, {"e3", "g5"}, {"f8", "e7"}};

class RecordingUi : public MailReceiveUi {
  public:
    bool confirm(const std::string&) override { return true; }
    void showInformation(const std::string& text) override { shown = text; }
    void showWarning(const std::string& text) override { shown = text; }
    std::string shown;
};

TEST(MailPrograms, EveryReplyTheProgramsMakeIsRead) {
    struct Row {
        const char* file;
        std::size_t halfMoves;  // of Ann's game before the mail
        std::vector<std::string> added;
        // A part of the message shown: the passed-over block, or why the mail was refused.
        std::string says;
    };
    const std::vector<Row> rows = {
        // A top-posted reply whose quoted older block was trimmed, damaged or spoilt.
        {"mutt-reply-quoted-block-cut-after-its-m-line.eml",
         3,
         {"b8-c6"},
         "Passed over: game data in the mail (the second of its 3 blocks of game data, in a "
         "quoted part) is cut short: its end is missing"},
        {"neomutt-reply-remark-on-the-quoted-m-line.eml",
         3,
         {"b8-c6"},
         "Passed over: game data in the mail (the second of its 3 blocks of game data, in a "
         "quoted part) is damaged: its checksum does not match"},
        {"s-nail-reply-quoted-printable-cr-as-symbol.eml", 3, {"b8-c6"}, ""},
        {"s-nail-reply-quote-fold-five-deep-40-half-moves.eml", 39, {"f8-e7"}, ""},
        // Every text part, attached messages too.
        {"mutt-mime-forward.eml", 3, {"b8-c6"}, ""},
        {"neomutt-mime-forward.eml", 3, {"b8-c6"}, ""},
        {"s-nail-forward-as-attachment.eml", 3, {"b8-c6"}, ""},
        {"python-reply-with-the-game-mail-attached.eml", 3, {"b8-c6"}, ""},
        // HTML alone.
        {"python-html-only.eml", 3, {"b8-c6"}, ""},
        {"python-alternative-of-html-alone.eml", 3, {"b8-c6"}, ""},
        // Moves typed by hand.
        {"mutt-reply-typed-black-half-in-coordinates.eml", 3, {"b8-c6"}, ""},
        {"neomutt-reply-typed-san-under-the-quote.eml", 3, {"b8-c6"}, ""},
        {"s-nail-reply-typed-whole-move-in-coordinates.eml", 3, {"b8-c6"}, ""},
        {"mutt-reply-typed-move-that-is-not-legal.eml",
         3,
         {},
         "The line \"2... Nc5\" of the mail could not be read as moves of this game: 2... Nc5 is "
         "not a legal move here. Nothing was changed."},
        // An mbox saved newest first: the newest mail is taken, for a game before either mail
        // too.
        {"mutt-mbox-newest-first.mbox", 3, {"b8-c6"}, ""},
        {"mutt-mbox-newest-first.mbox", 1, {"e7-e5", "g1-f3", "b8-c6"}, ""},
    };
    const std::filesystem::path folder =
        std::filesystem::path(VARNEL_TEST_DATA_DIR) / "mail-programs";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        TempSettings temp;
        SettingsFile settings((temp.folder / "varnel.ini").string());
        TestGame ann;
        // Titled as the mails' blocks are, so that the title is compared too.
        ann.game.title = "Club game";
        ann.game.GamePath = "club.vrn";
        ann.playAll(std::vector<Drag>(ClubGame.begin(),
                                      ClubGame.begin() + static_cast<long>(row.halfMoves)));
        RecordingUi ui;
        ReceiveContext context{ann.game, ann.files, settings, std::nullopt};
        const ReceiveResult result = receiveMail(context, ui, readBytes(folder / row.file));
        EXPECT_EQ(result.outcome,
                  row.added.empty() ? ReceiveOutcome::Refused : ReceiveOutcome::Added)
            << result.message;
        EXPECT_EQ(result.added, row.added);
        if (!row.says.empty()) {
            EXPECT_NE(result.message.find(row.says), std::string::npos) << result.message;
        } else {
            EXPECT_EQ(result.message.find("Passed over"), std::string::npos) << result.message;
        }
        EXPECT_EQ(ui.shown, result.message);
    }
}

}  // namespace
}  // namespace varnel

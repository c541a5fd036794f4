// A game file from anyone: read at once and block by block (the same reading either way), and,
// when the reader takes it, opened, replayed and saved by the program's own LoadGame and
// SaveGame, then opened and saved once more: the second save holds the same bytes as the first.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "blocksource.h"
#include "fuzzcheck.h"
#include "record/game.h"
#include "record/gamefile.h"
#include "record/gamefileformat.h"
#include "recordingviews.h"
#include "scratchfolder.h"
#include "scriptedfileview.h"

namespace {

using namespace varnel;
using varnel::fuzzing::BlockSource;
using varnel::fuzzing::check;

constexpr std::size_t MaxRoundTripRecords = 1000;

bool sameHalf(const HalfMove& a, const HalfMove& b) {
    return a.FromSquare == b.FromSquare && a.ToSquare == b.ToSquare &&
           a.MovedPiece == b.MovedPiece && a.TakenPiece == b.TakenPiece &&
           a.Promotion == b.Promotion && a.MoveText == b.MoveText;
}

bool sameReading(const GameFileReading& a, const GameFileReading& b) {
    return a.valid == b.valid && a.title == b.title && a.boardFlipped == b.boardFlipped &&
           a.mail == b.mail && a.missingLines == b.missingLines &&
           std::equal(a.records.begin(), a.records.end(), b.records.begin(), b.records.end(),
                      [](const MoveRecord& x, const MoveRecord& y) {
                          return sameHalf(x.Half[0], y.Half[0]) && sameHalf(x.Half[1], y.Half[1]);
                      });
}

// The scratch folder of the whole run; the game files of one input are written over.
const testing::ScratchFolder& folder() {
    static const testing::ScratchFolder scratch;
    return scratch;
}

// Opens path in a new game, as the program opens a file, and saves it to savePath. Returns the
// saved bytes.
std::string openAndSave(const std::string& path, const std::string& savePath) {
    testing::RecordingErrors errors;
    testing::RecordingBoardView board;
    testing::RecordingList list;
    testing::ScriptedFileView files;
    Game game(errors);
    game.board.setView(&board);
    list.follow(game.history);
    check(LoadGame(game, files, path).ok, "a file the reader takes opens");
    check(SaveGame(game, files, savePath).ok, "an opened game saves");
    return testing::readBytes(savePath);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzzing::bytesOf(data, size);
    const MailOptions before;

    BlockSource whole(input, input.size() + 1);
    const GameFileReading reading = readGameFile(whole, before);
    BlockSource pieces(input, 1 + size % 7);
    check(sameReading(reading, readGameFile(pieces, before)),
          "the reading does not depend on the blocks the bytes come in");
    // A short input can still name 32767 records, which the reader fills as blank records for
    // the lines the file lacks. Replaying and saving those takes a second under the sanitizers
    // and shows nothing new after the first thousand; the record tests save and open the
    // longest game a file can hold.
    if (!reading.valid || reading.records.size() > MaxRoundTripRecords + 1) {
        return 0;
    }

    const std::string inputPath = folder().file("input.vrn");
    testing::writeBytes(inputPath, std::string(input));
    const std::string first = openAndSave(inputPath, folder().file("first.vrn"));
    const std::string second = openAndSave(folder().file("first.vrn"), folder().file("second.vrn"));
    check(first == second, "a saved game opens and saves to the same bytes");
    return 0;
}

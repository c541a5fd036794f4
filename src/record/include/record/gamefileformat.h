// The game file's format, apart from any file: title, orientation, every half-move and the mail
// options between two marker lines, as comma-separated fields with CR LF line ends. Texts stand
// in double quotes and can hold none; numbers are decimal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "record/halfmove.h"
#include "record/mailoptions.h"

namespace varnel {

// What a game file holds.
struct GameFileContent {
    std::string title;
    std::int16_t boardFlipped = 0;
    std::vector<MoveRecord> records = std::vector<MoveRecord>(1);  // record 0 is not written
    MailOptions mail;
};

// The most records a file can hold: N is read back as a 16-bit number.
inline constexpr int MaxRecordNumber = 32767;

// The bytes of a game file. Double quotes inside texts are left out: the format has no escape.
std::string gameFileText(const GameFileContent& content);

// Where the reader takes its bytes from, block by block.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Up to size bytes into buffer; 0 at the end of the input and after a failure.
    virtual std::size_t read(char* buffer, std::size_t size) = 0;
    // Why reading failed; empty while it has not.
    virtual std::string error() const = 0;
};

// What a reader found. A file is read tolerantly: what stands before the start marker is
// skipped, a field may go on on the next line, and lines missing at the end keep what the game
// held before (counted in missingLines).
struct GameFileReading {
    // False for a file that is not a game file: no start marker, nothing after it, or a number
    // of records outside 0 to 32767. Nothing else is then filled.
    bool valid = false;
    std::optional<std::string> title;  // without double quotes, in UTF-8
    std::optional<std::int16_t> boardFlipped;
    std::vector<MoveRecord> records = std::vector<MoveRecord>(1);
    MailOptions mail;  // the fields the file lacks keep the values handed in
    // Layout lines after the start marker (the end marker not counted) not read in full.
    long long missingLines = 0;
    // Some text was longer than the game keeps it and was cut.
    bool textsCut = false;
};

// Told of a file's records while the reader makes them, so that they can be worked on before the
// file is read to its end: where the board lies, then each record from record 1 on once its two
// lines are read, then, once the file is read and judged a game file, the end. The squares are
// told as the reading keeps them; the texts as they stand in the file, before the reader judges
// their character set and their length: at the end, textsAsTold says whether the reading keeps
// every text of the records as told (none was converted or cut). Nothing is told of a file whose
// records are never read (no start marker, a number of records outside its range).
class RecordStream {
  public:
    virtual ~RecordStream() = default;
    virtual void recordsBegin(std::optional<std::int16_t> boardFlipped) = 0;
    virtual void recordRead(const MoveRecord& record) = 0;
    virtual void recordsEnded(bool textsAsTold) = 0;
};

// Reads a game file in one pass and bounded memory, however large the input: every text keeps
// at most 256 bytes (a half-move's) or 64 KiB (the title and mail texts) and the rest is read
// past. Files written before the program spoke UTF-8 hold Windows text: one byte that is not
// UTF-8 marks the whole file as such and its texts are converted. The limits apply to the texts
// as they are kept, in UTF-8, so that a file saved from the reading reads back the same. A byte
// order mark before the start marker is skipped; control characters in the title become
// blanks, as the title box has them.
GameFileReading readGameFile(ByteSource& in, const MailOptions& mailBefore,
                             RecordStream* stream = nullptr);

}  // namespace varnel

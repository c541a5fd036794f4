// Portable Game Notation in: the games of a PGN file one after the other, each with its tags and
// the moves of its main line. Comments, variations, numeric annotation glyphs, move numbers,
// annotation marks, the dots that stand for a half-move left out and escaped lines are read past;
// text before a game's tags that holds no whole game (a heading comment) is no game, and a
// Ctrl+Z ends the file. The file is outside input: it is read in
// one pass, block by block, and every game keeps a bounded amount of it, however large the file
// or a game in it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "record/gamefileformat.h"

namespace varnel {

struct PgnTag {
    std::string name;
    std::string value;  // UTF-8, escapes undone
};

struct PgnGame {
    // In the order of the file; at most MaxTags, each value at most MaxTagValue bytes.
    std::vector<PgnTag> tags;
    // The main line's moves as written, signs included; at most MaxHalfMoves (the next one
    // makes the game too long: see problem).
    std::vector<std::string> moves;
    // The main line's half-moves, counted also when they are not kept.
    std::size_t moveCount = 0;
    // The game's termination marker: "1-0", "0-1", "1/2-1/2" or "*". A game that ends without
    // one, followed by the next game's tags or by the end of a file whose last line is whole,
    // has "*"; empty when the file stops inside a line before it (a file cut short).
    std::string result;
    // Why the game cannot be read in full, empty when it can: the file ends inside it or before
    // its result, or it is longer than a game file can hold.
    std::string problem;
    // The line of the file on which the game begins, counted from 1.
    long long line = 0;

    // The value of the first tag of that name, or nullptr.
    const std::string* tag(std::string_view name) const;
};

class PgnReader {
  public:
    static constexpr std::size_t MaxTags = 256;
    static constexpr std::size_t MaxTagValue = 8 * 1024;
    // 32,767 records of two half-moves each, the most a game file holds.
    static constexpr std::size_t MaxHalfMoves = 65534;
    // A move longer than this is kept cut short (it is no move anyway).
    static constexpr std::size_t MaxMoveText = 32;

    // Reads from in, which must outlive the reader.
    explicit PgnReader(ByteSource& in);

    // Reads the next game. False at the end of the file, when no game is left (nothing but
    // comments or space after the last one). Without moves,
    // the moves are read past and not kept: for listing the games of a file.
    bool next(PgnGame& game, bool keepMoves = true);

  private:
    // The next byte without taking it; -1 at the end.
    int peek();
    int get();
    void fill();
    // Ends the text at a Ctrl+Z in the block, the end-of-file mark of DOS.
    void endAtDosEndOfFile();
    // Reads the string of a tag after its opening double quote. False when the file ends.
    bool readString(std::string& value);
    // Reads the rest of a tag after "[". False when it is not a tag as PGN writes one.
    bool readTag(PgnGame& game);
    // Reads a word of the move text: everything up to white space or a character that begins
    // something else.
    void readWord(std::string& word);
    // Skips to the end of the line.
    void skipLine();
    // Reads past a comment after "{". False when the file ends inside it.
    bool skipComment();
    // A word of the move text that is a move; its move number, if one is stuck to it, taken off.
    static std::string_view moveOf(std::string_view word);

    ByteSource& m_in;
    std::vector<char> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    long long m_line = 1;
    bool m_atLineStart = true;
    bool m_started = false;
    // The last byte taken, -1 before the first.
    int m_last = -1;
    // The text ended at a Ctrl+Z.
    bool m_endMarked = false;
};

}  // namespace varnel

/*
 * Writes the lines of the move list in coordinates, SAN or figurines. SAN depends on the position
 * before each move, so the texts are kept in m_san and worked out only as far as a line asks for
 * them. For each SAN line, follow first drops what a change of the history has made stale, then
 * sanOf extends the list from m_next, the position after the last text kept. Checkpoints of
 * earlier positions spare a replay from the first move after a cut.
 */
#include "record/sanmovelist.h"

#include <algorithm>

#include "core/chessnotation.h"

namespace varnel {

namespace {

// The white figurines, which stand for the pieces of either side, as books print them.
std::string_view figurineOf(char letter) {
    switch (letter) {
        case 'K':
            return "\u2654";
        case 'Q':
            return "\u2655";
        case 'R':
            return "\u2656";
        case 'B':
            return "\u2657";
        case 'N':
            return "\u2658";
        default:
            return {};
    }
}

std::string lineText(int n, std::string_view white, std::string_view black) {
    // As the history's own lines: the blank before the number, the tab before Black's half.
    std::string line = " " + std::to_string(n) + ". ";
    line += white;
    // Written even when Black's half is empty: " 12. e4, \t".
    line += ", \t";
    line += black;
    return line;
}

}  // namespace

std::string moveNotationName(MoveNotation notation) {
    switch (notation) {
        case MoveNotation::San:
            return "san";
        case MoveNotation::FigurineSan:
            return "figurines";
        case MoveNotation::Coordinates:
            break;
    }
    return "coordinates";
}

MoveNotation moveNotationNamed(std::string_view name) {
    if (name == "san") {
        return MoveNotation::San;
    }
    if (name == "figurines") {
        return MoveNotation::FigurineSan;
    }
    // An unknown name falls back to coordinates.
    return MoveNotation::Coordinates;
}

std::string figurineSan(std::string_view san) {
    std::string out;
    // A figurine takes three bytes in UTF-8 for the letter's one: "Nf3" grows from 3 bytes to 5,
    // within the spare 4. Capitals alone are replaced, so the b of a file stays.
    out.reserve(san.size() + 4);
    for (const char c : san) {
        const std::string_view figurine = figurineOf(c);
        if (figurine.empty()) {
            out += c;
        } else {
            out += figurine;
        }
    }
    return out;
}

void SanMoveList::follow(const MoveHistory& history, const ChessReading& reading,
                         Orientation orientation) {
    std::size_t keep = std::min(m_san.size(), reading.moves.size());
    if (!m_followed || !(orientation == m_orientation)) {
        keep = 0;
    } else {
        // A record changed changes its two half-moves and every one after them.
        const auto unchanged = static_cast<std::size_t>(history.unchangedRecordsSince(m_revision));
        keep = std::min(keep, 2 * unchanged);
    }
    m_followed = true;
    m_orientation = orientation;
    m_revision = history.revision();
    // Nothing kept is stale, so m_next still stands after the last text.
    if (keep == m_san.size()) {
        return;
    }
    m_san.resize(keep);
    // More than keep texts existed, so this checkpoint was stored and the resize only cuts. If
    // CheckpointEvery were 16, a keep of 37 would leave checkpoints 0 to 2; the last stands before
    // move index 32, and 32 to 36 are played again.
    m_checkpoints.resize(keep / CheckpointEvery + 1);
    m_next = m_checkpoints.back();
    for (std::size_t i = (keep / CheckpointEvery) * CheckpointEvery; i < keep; ++i) {
        m_next.play(reading.moves[i]);
    }
}

// The index must be below reading.moves.size(), and follow must have run for this reading. The
// reference holds only until the list next grows or is cut.
const std::string& SanMoveList::sanOf(const ChessReading& reading, std::size_t index) {
    while (m_san.size() <= index) {
        const std::size_t i = m_san.size();
        // After a cut at a multiple of CheckpointEvery the checkpoint for i is already there; the
        // size test keeps it from being stored twice.
        if (i % CheckpointEvery == 0 && m_checkpoints.size() == i / CheckpointEvery) {
            m_checkpoints.push_back(m_next);
        }
        const ChessMove move = reading.moves[i];
        m_san.push_back(varnel::sanOf(m_next, move));
        m_next.play(move);
    }
    return m_san[index];
}

std::string SanMoveList::line(const MoveHistory& history, Orientation orientation,
                              ChessReader& chess, int n, MoveNotation notation) {
    if (n < 1 || n > history.lastIndex()) {
        return {};
    }
    const MoveRecord& record = history.records()[static_cast<std::size_t>(n)];
    if (notation == MoveNotation::Coordinates) {
        return moveListLine(n, record);
    }
    const ChessReading& reading = chess.read(history, orientation);
    follow(history, reading, orientation);
    std::string halves[2];
    for (std::size_t half = 0; half < 2; ++half) {
        const HalfMove& h = record.Half[half];
        // Half-moves count from 0 here: Black's half of record 3 is 2 * 2 + 1 = 5.
        const auto index = static_cast<std::size_t>(2 * (n - 1)) + half;
        if (h.isEmpty()) {
            continue;
        }
        if (index < reading.moves.size()) {
            const std::string& san = sanOf(reading, index);
            halves[half] = notation == MoveNotation::FigurineSan ? figurineSan(san) : san;
        } else {
            // Past the moves that read as chess there is no SAN, so the recorded text stands in.
            halves[half] = h.MoveText.str();
        }
    }
    return lineText(n, halves[0], halves[1]);
}

std::vector<std::string> SanMoveList::lines(const MoveHistory& history, Orientation orientation,
                                            ChessReader& chess, MoveNotation notation) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(history.lineCount()));
    // Starts at 1 because record 0 holds no move; going upwards, each line adds only its own moves
    // to the kept texts.
    for (int n = 1; n <= history.lastIndex(); ++n) {
        out.push_back(line(history, orientation, chess, n, notation));
    }
    return out;
}

}  // namespace varnel

/*
 * Reads a game file and condenses its moves into what a row shows. readGameSummary deals with the
 * file and its failures, then passes the records to summarizeGame, which needs no file. There the
 * records are split into the moves that read as chess and the rest, and the last move, side and
 * number come from the rest when it has any.
 */
#include "desk/gamesummary.h"

#include <utility>

#include "core/chessnotation.h"
#include "record/chessreading.h"
#include "record/filesource.h"
#include "record/gamefileformat.h"

namespace varnel {

GameSummary summarizeGame(const std::vector<MoveRecord>& records, Orientation orientation,
                          std::string title, std::string opponentAddress) {
    GameSummary summary;
    summary.title = std::move(title);
    summary.opponentAddress = std::move(opponentAddress);
    summary.colour = orientation.isFlipped() ? Side::Black : Side::White;

    const ChessReading reading = readAsChess(records, orientation);
    const int chessHalves = static_cast<int>(reading.moves.size());
    summary.halfMoves = chessHalves + static_cast<int>(reading.rest.size());
    if (!reading.rest.empty()) {
        // Past the departure the move rules alone go on; the record says who moved.
        const RecordedHalfMove& last = reading.rest.back();
        summary.lastMove = last.coordinates;
        summary.toMove = opposite(last.side);
        // After White's half of move 12 Black still plays number 12; after Black's half the number
        // is 13.
        summary.moveNumber = last.side == Side::White ? last.number : last.number + 1;
        return summary;
    }
    const ChessPosition& position = reading.position;
    summary.toMove = position.sideToMove();
    summary.moveNumber = position.fullmoveNumber();
    summary.outcome = position.outcome();
    // Without moves there is no last one, and size() - 1 would wrap around.
    if (chessHalves > 0) {
        const std::size_t last = reading.moves.size() - 1;
        summary.lastMove = sanOf(reading.positionAfter(last), reading.moves[last]);
        // The position counts up after Black's move: a mate by Black on move 2 leaves White to
        // move at number 3, and 2 is reported. After a mate by White the number has not moved on.
        if (summary.outcome != ChessOutcome::Ongoing && summary.toMove == Side::White) {
            // The game ended with Black's half of the move before.
            summary.moveNumber -= 1;
        }
    }
    return summary;
}

GameSummaryReading readGameSummary(const std::string& path) {
    GameSummaryReading out;
    FileByteSource source(path);
    if (!source.ok()) {
        out.problem = source.error();
        return out;
    }
    GameFileReading file = readGameFile(source, MailOptions{});
    // Asked before validity, so that a failed read is reported as such and not as a file of the
    // wrong kind.
    if (!source.error().empty()) {
        out.problem = source.error();
        return out;
    }
    if (!file.valid) {
        out.problem = "\"" + path + "\" is not a game file";
        return out;
    }
    out.summary =
        summarizeGame(file.records, Orientation::fromFileValue(file.boardFlipped.value_or(0)),
                      file.title.value_or(""), file.mail.Recipient);
    return out;
}

}  // namespace varnel

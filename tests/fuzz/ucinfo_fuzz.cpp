// An engine's info line, from whatever program the settings name: reading it never fails but by
// calling it nonsense; a line of play it reads is legal chess move after move, and written again
// as UCI writes it, it reads back as the same line. The input's first line is the position (a
// FEN; the starting position when it is none), the rest the engine's line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/uciengine.h"
#include "core/chessnotation.h"
#include "core/fen.h"
#include "fuzzcheck.h"

namespace {

using namespace varnel;
using varnel::fuzzing::check;

std::string uciText(const EngineLine& line, bool bound) {
    std::string text = "info depth " + std::to_string(line.depth) + " multipv " +
                       std::to_string(line.rank) + " score " +
                       (line.score.kind == EngineScore::Kind::Mate ? "mate " : "cp ") +
                       std::to_string(line.score.value) + (bound ? " lowerbound" : "") + " pv";
    for (const ChessMove& move : line.moves) {
        text += " " + longAlgebraicOf(move);
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzzing::bytesOf(data, size);
    const std::size_t end = input.find('\n');
    ChessPosition position = ChessPosition::initial();
    std::string_view text = input;
    if (end != std::string_view::npos) {
        if (const std::optional<ChessPosition> given = positionOfFen(input.substr(0, end))) {
            position = *given;
        }
        text = input.substr(end + 1);
    }
    const UciInfo info = readUciInfo(std::string(text), position);
    check((info.kind == UciInfo::Kind::Nonsense) == !info.problem.empty(),
          "nonsense, and only nonsense, says why");
    if (info.kind != UciInfo::Kind::Line) {
        check(info.line.moves.empty(), "no moves without a line");
        return 0;
    }
    check(!info.line.moves.empty(), "a line has a move");
    check(info.line.rank >= 1 && info.line.depth >= 0, "rank from 1, depth from 0");
    ChessPosition now = position;
    for (const ChessMove& move : info.line.moves) {
        check(now.isLegal(move), "every move is legal in turn");
        now.play(move);
    }
    check(sanMoves(position, info.line.moves).size() == info.line.moves.size(),
          "every move has its SAN");
    const UciInfo again = readUciInfo(uciText(info.line, info.bound), position);
    check(again.kind == UciInfo::Kind::Line && again.bound == info.bound &&
              again.line.rank == info.line.rank && again.line.depth == info.line.depth &&
              again.line.score == info.line.score && again.line.moves == info.line.moves,
          "the line written again reads back the same");
    return 0;
}

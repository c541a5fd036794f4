/*
 * Turns a PGN game into history records by playing it twice in step: on a chess position, which
 * gives each move text its meaning, and on a scratch game under Varnel's own rules, which writes
 * the records. The start and the problem the game already carries are checked first; then each
 * half-move must be readable, be accepted and leave both boards alike. The first failure ends the
 * import with a problem text and no title, date or records filled in.
 */
#include "record/pgnimport.h"

#include <cctype>

#include "core/chessnotation.h"
#include "core/fen.h"
#include "core/newboard.h"
#include "core/textencoding.h"
#include "record/chessreading.h"
#include "record/game.h"
#include "record/play.h"

namespace varnel {

namespace {

// Keeps the first report of the board the game is played on: only a fault gives one.
class FirstError : public ErrorSink {
  public:
    void ReportError(const std::string& description, const std::string&) override {
        if (first.empty()) {
            first = description;
        }
    }
    std::string first;
};

std::string titleOf(const PgnGame& game) {
    const std::string* event = game.tag("Event");
    if (event == nullptr) {
        return {};
    }
    std::string title;
    for (const char c : *event) {
        const auto u = static_cast<unsigned char>(c);
        // Compared as unsigned: bytes from 0x80 on, as in UTF-8 letters, can be negative as char
        // and would be dropped as control characters.
        if (c != '"' && u >= 0x20 && u != 0x7f) {
            title += c;
        }
    }
    // "?" is PGN's unknown event, also when it was left once the rest was taken out: a title
    // of "?" would be exported as no title at all.
    return title == "?" ? std::string() : title;
}

std::string dateOf(const PgnGame& game) {
    const std::string* date = game.tag("Date");
    if (date == nullptr || date->size() != 10 || (*date)[4] != '.' || (*date)[7] != '.') {
        return {};
    }
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!std::isdigit(static_cast<unsigned char>((*date)[i]))) {
            return {};
        }
    }
    return *date;
}

// Why the game cannot start from Varnel's starting position, or "".
std::string startProblem(const PgnGame& game) {
    if (const std::string* variant = game.tag("Variant")) {
        std::string v;
        for (const char c : *variant) {
            v += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (v != "standard" && v != "chess" && v != "normal" && !v.empty()) {
            return "the game is of another kind of chess (Variant \"" + printableText(*variant) +
                   "\"); Varnel plays standard chess only";
        }
    }
    const std::string* fen = game.tag("FEN");
    const std::string* setUp = game.tag("SetUp");
    // A FEN tag decides alone, so one that spells out the usual start is accepted whatever SetUp
    // says; without it, a SetUp of "1" is enough to refuse.
    const bool ownStart = fen != nullptr ? positionOfFen(*fen) != ChessPosition::initial()
                                         : setUp != nullptr && *setUp == "1";
    if (ownStart) {
        return "the game starts from a position of its own (a FEN tag); a Varnel game always "
               "starts from the starting position";
    }
    return {};
}

}  // namespace

PgnImport importPgnGame(const PgnGame& game, Orientation orientation) {
    PgnImport out;
    if (out.problem = startProblem(game); !out.problem.empty()) {
        return out;
    }
    if (!game.problem.empty()) {
        out.problem = game.problem;
        if (!game.moves.empty() && game.moves.size() < PgnReader::MaxHalfMoves) {
            // k counts from 0: three moves give k = 2, shown as "2. " for White, and four give k =
            // 3, shown as "2... " for Black.
            const std::size_t k = game.moves.size() - 1;
            out.problem += " (after " + std::to_string(k / 2 + 1) + (k % 2 == 0 ? ". " : "... ") +
                           printableText(game.moves.back()) + ")";
        }
        return out;
    }

    // Declared before scratch, which reports to it, so that it is destroyed after it.
    FirstError errors;
    Game scratch(errors);
    GameBoard& board = scratch.board;
    startReplay(board, orientation);
    scratch.history.reset();

    ChessPosition chess = ChessPosition::initial();
    for (const std::string& text : game.moves) {
        // Built before chess.play moves the number and side on, so that the messages below name
        // the half-move at hand.
        const std::string named =
            moveNumberText(chess.fullmoveNumber(), chess.sideToMove()) + " " + printableText(text);
        const MoveReading reading = readMove(chess, text);
        if (!reading.move) {
            out.problem = named + " " + reading.problem;
            return out;
        }
        const ChessMove& move = *reading.move;
        const MoveOutcome played = play(scratch, cellOfChessSquare(move.from, orientation),
                                        cellOfChessSquare(move.to, orientation), move.promotion);
        // A reported fault is looked at before the outcome, so that its own text is shown rather
        // than a plain refusal.
        if (!errors.first.empty()) {
            out.problem = named + " fails: " + errors.first;
            return out;
        }
        if (!played.accepted()) {
            out.problem = named + " is refused by Varnel's move rules";
            return out;
        }
        chess.play(move);
        // Compared after each half-move, so that the message names the first one where the boards
        // part and the next text is read from a position both share.
        if (!boardShowsChess(board.position(), chess, orientation)) {
            out.problem = named + " is played otherwise by Varnel's move rules than in chess";
            return out;
        }
    }
    out.title = titleOf(game);
    out.date = dateOf(game);
    out.records = scratch.history.records();
    return out;
}

}  // namespace varnel

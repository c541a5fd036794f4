#include "mail/typedmoves.h"

#include <charconv>

#include "core/chessnotation.h"
#include "core/chessposition.h"
#include "core/types.h"
#include "mail/quotedtext.h"

namespace varnel {

namespace {

// A line of a message names no more of the list than this.
constexpr std::size_t ShownLineLength = 80;
// No move number in a game file goes beyond this; a larger one is no move number.
constexpr int LargestNumber = 99999;

// The words of a line: runs between blanks, tabs, no-break spaces and commas.
std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t start = std::string_view::npos;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        std::size_t gap = 0;
        if (i == line.size() || line[i] == ' ' || line[i] == '\t' || line[i] == ',') {
            gap = 1;
        } else if (line[i] == '\xC2' && i + 1 < line.size() && line[i + 1] == '\xA0') {
            gap = 2;
        }
        if (gap == 0) {
            if (start == std::string_view::npos) {
                start = i;
            }
            continue;
        }
        if (start != std::string_view::npos) {
            words.push_back(line.substr(start, i - start));
            start = std::string_view::npos;
        }
        i += gap - 1;
    }
    return words;
}

// A move number at the start of word: "2." (White's half) or "2..." / "2…" (Black's), with
// what follows it in the same word (a move written without a blank: "2.Nf3").
struct MoveNumber {
    int number = 0;
    bool black = false;
    std::string_view rest;
};

std::optional<MoveNumber> moveNumberOf(std::string_view word) {
    std::size_t digits = 0;
    while (digits < word.size() && word[digits] >= '0' && word[digits] <= '9') {
        ++digits;
    }
    if (digits == 0 || digits > 5 || digits == word.size()) {
        return std::nullopt;
    }
    MoveNumber out;
    std::from_chars(word.data(), word.data() + digits, out.number);
    if (out.number < 1 || out.number > LargestNumber) {
        return std::nullopt;
    }
    std::string_view rest = word.substr(digits);
    if (rest.substr(0, 3) == "..." || rest.substr(0, 3) == "\xE2\x80\xA6") {
        out.black = true;
        rest.remove_prefix(3);
    } else if (rest.substr(0, 2) == "..") {
        out.black = true;
        rest.remove_prefix(2);
    } else if (rest.front() == '.') {
        rest.remove_prefix(1);
    } else {
        return std::nullopt;
    }
    out.rest = rest;
    return out;
}

bool isFile(char c) {
    return c >= 'a' && c <= 'h';
}
bool isRank(char c) {
    return c >= '1' && c <= '8';
}
bool isPieceLetter(char c) {
    return c == 'K' || c == 'Q' || c == 'R' || c == 'B' || c == 'N';
}
bool isPromotionPiece(char c) {
    return c == 'Q' || c == 'R' || c == 'B' || c == 'N' || c == 'q' || c == 'r' || c == 'b' ||
           c == 'n';
}

// The move without what a writer puts after it: check and annotation signs.
std::string_view withoutSigns(std::string_view word) {
    while (!word.empty() &&
           (word.back() == '+' || word.back() == '#' || word.back() == '!' || word.back() == '?')) {
        word.remove_suffix(1);
    }
    return word;
}

// A promotion after the target square: "", "Q", "=Q", "(Q)", "/q".
bool isPromotionSuffix(std::string_view rest) {
    if (rest.empty()) {
        return true;
    }
    if (rest.size() == 3 && rest[0] == '(' && rest[2] == ')') {
        rest = rest.substr(1, 1);
    } else if (rest.size() == 2 && (rest[0] == '=' || rest[0] == '/')) {
        rest = rest.substr(1);
    }
    return rest.size() == 1 && isPromotionPiece(rest[0]);
}

// "g1-f3", "g1f3", "e7-e8=Q": two squares, with or without a dash, and a promotion.
std::optional<MailMove> coordinatesOf(std::string_view word) {
    word = withoutSigns(word);
    if (word.size() < 4 || !isFile(word[0]) || !isRank(word[1])) {
        return std::nullopt;
    }
    std::size_t to = 2;
    if (word[2] == '-' || word[2] == 'x' || word[2] == ':') {
        to = 3;
    }
    if (word.size() < to + 2 || !isFile(word[to]) || !isRank(word[to + 1]) ||
        !isPromotionSuffix(word.substr(to + 2))) {
        return std::nullopt;
    }
    MailMove move{cellOfSquareName(word.substr(0, 2), Orientation::normal())->index(),
                  cellOfSquareName(word.substr(to, 2), Orientation::normal())->index(), 0};
    if (word.size() > to + 2) {
        const char letter = word.back() == ')' ? word[word.size() - 2] : word.back();
        move.promotion = static_cast<char>(letter & ~0x20);
    }
    return move;
}

// "Nf3", "exd5", "Nbd2", "R1e1", "e8=Q", "O-O", "0-0-0": what SAN looks like, judged against
// no position. The target square, then a promotion; before it at most a piece letter and what
// tells pieces apart (a file, a rank or both) with a capture sign.
bool looksLikeSan(std::string_view word) {
    word = withoutSigns(word);
    if (word == "O-O" || word == "O-O-O" || word == "0-0" || word == "0-0-0") {
        return true;
    }
    if (!word.empty() && isPieceLetter(word.front())) {
        word.remove_prefix(1);
    }
    for (std::size_t k = 0; k + 1 < word.size() && k <= 3; ++k) {
        if (!isFile(word[k]) || !isRank(word[k + 1]) || !isPromotionSuffix(word.substr(k + 2))) {
            continue;
        }
        bool tells = true;
        for (std::size_t j = 0; j < k; ++j) {
            tells =
                tells && (isFile(word[j]) || isRank(word[j]) || word[j] == 'x' || word[j] == ':');
        }
        if (tells) {
            return true;
        }
    }
    return false;
}

bool isMoveWord(std::string_view word) {
    return coordinatesOf(word) || looksLikeSan(word);
}

bool endsList(std::string_view word) {
    return word == "1-0" || word == "0-1" || word == "1/2-1/2" || word == "*";
}

// The length of a character that changes the direction of the text shown after it (U+200E,
// U+200F, U+202A to U+202E, U+2066 to U+2069) at line[i], or 0.
std::size_t directionControlLength(std::string_view line, std::size_t i) {
    if (i + 2 >= line.size() || line[i] != '\xE2') {
        return 0;
    }
    const auto b = static_cast<unsigned char>(line[i + 1]);
    const auto c = static_cast<unsigned char>(line[i + 2]);
    const bool control = (b == 0x80 && (c == 0x8E || c == 0x8F || (c >= 0xAA && c <= 0xAE))) ||
                         (b == 0x81 && c >= 0xA6 && c <= 0xA9);
    return control ? 3 : 0;
}

// The line as a message shows it: without the blanks around it (a quote takes those after
// its marks) and direction controls, cut to ShownLineLength bytes (never inside a UTF-8
// sequence).
std::string shown(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        line.remove_prefix(1);
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
        line.remove_suffix(1);
    }
    std::string out;
    std::size_t i = 0;
    while (i < line.size() && out.size() < ShownLineLength) {
        if (const std::size_t skip = directionControlLength(line, i); skip > 0) {
            i += skip;
            continue;
        }
        out += line[i++];
    }
    while (i < line.size() && (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) {
        out += line[i++];
    }
    return i < line.size() ? out + "..." : out;
}

std::string placeOf(std::size_t half) {
    return "move " + std::to_string(half / 2 + 1) + (half % 2 == 0 ? ", White" : ", Black");
}

std::string moveNamed(std::size_t half, std::string_view word) {
    return std::to_string(half / 2 + 1) + (half % 2 == 0 ? ". " : "... ") + std::string(word);
}

char letterOf(PieceKind kind) {
    switch (kind) {
        case PieceKind::Rook:
            return 'R';
        case PieceKind::Bishop:
            return 'B';
        case PieceKind::Knight:
            return 'N';
        default:
            return 'Q';
    }
}

int chessSquareOf(int cell) {
    return chessSquareOfCell(Cell::square(cell), Orientation::normal());
}

// The legal chess move a half-move of the mail names, or nothing (a move onto or from the
// SpareCell, or one chess does not allow there).
std::optional<ChessMove> chessMoveOf(const ChessPosition& position, const MailMove& move) {
    if (move.from < 0 || move.from >= SquareCount || move.to < 0 || move.to >= SquareCount) {
        return std::nullopt;
    }
    const int from = chessSquareOf(move.from);
    const int to = chessSquareOf(move.to);
    for (const ChessMove& legal : position.legalMoves()) {
        if (legal.from == from && legal.to == to &&
            (!legal.promotion ||
             letterOf(*legal.promotion) == (move.promotion ? move.promotion : 'Q'))) {
            return legal;
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<TypedMoveList> findTypedMoveLists(std::string_view text) {
    std::vector<TypedMoveList> lists;
    // The list that may go on onto the next line: the half-move its next word is.
    bool open = false;
    std::size_t next = 0;
    for (const QuotedLine& line : quotedLines(text)) {
        const std::vector<std::string_view> words = wordsOf(line.text);
        std::size_t w = 0;
        std::optional<MoveNumber> number =
            words.empty() ? std::nullopt : moveNumberOf(words.front());
        const bool goesOn =
            open && number && line.depth == lists.back().quoteDepth &&
            static_cast<std::size_t>(number->number - 1) * 2 + (number->black ? 1 : 0) == next;
        if (!goesOn) {
            open = false;
            if (!number || lists.size() >= MaxTypedLists) {
                continue;
            }
            const std::string_view firstWord =
                !number->rest.empty() ? number->rest : (words.size() > 1 ? words[1] : "");
            if (!isMoveWord(firstWord)) {
                continue;
            }
            TypedMoveList list;
            list.line = shown(line.text);
            list.first = static_cast<std::size_t>(number->number - 1) * 2 + (number->black ? 1 : 0);
            list.quoteDepth = line.depth;
            lists.push_back(std::move(list));
            next = lists.back().first;
        }
        TypedMoveList& list = lists.back();
        open = false;
        // The words, a number where one is due: before White's half, or Black's own "N...".
        bool numbered = false;
        while (w < words.size()) {
            std::string_view word = words[w];
            if (const std::optional<MoveNumber> n = moveNumberOf(word)) {
                const std::size_t at =
                    static_cast<std::size_t>(n->number - 1) * 2 + (n->black ? 1 : 0);
                if (at != next) {
                    break;
                }
                numbered = true;
                if (n->rest.empty()) {
                    ++w;
                    continue;
                }
                word = n->rest;
            } else if (next % 2 == 0 && !numbered) {
                break;  // White's half without its number: the list has ended
            }
            if (word == "e.p." || word == "ep") {
                ++w;
                continue;
            }
            if (endsList(word) || !isMoveWord(word)) {
                break;
            }
            list.words.emplace_back(word);
            ++next;
            numbered = false;
            ++w;
        }
        open = w == words.size();
        if (list.words.empty()) {
            lists.pop_back();
            open = false;
        }
    }
    return lists;
}

TypedMovesReading readTypedMoves(const TypedMoveList& list, const std::vector<MailMove>& game) {
    TypedMovesReading out;
    if (list.first > game.size()) {
        out.problem = "it starts at " + placeOf(list.first) + ", but the game has only " +
                      std::to_string(game.size()) + " half-move" + (game.size() == 1 ? "" : "s");
        return out;
    }
    std::vector<MailMove> moves(game.begin(), game.begin() + static_cast<long>(list.first));
    // The chess position after the half-moves so far, made when SAN first needs it: a list in
    // coordinates needs none.
    std::optional<ChessPosition> chess;
    std::size_t notChessAt = 0;
    auto chessNow = [&]() -> bool {
        if (chess) {
            return true;
        }
        ChessPosition position = ChessPosition::initial();
        for (std::size_t i = 0; i < moves.size(); ++i) {
            const std::optional<ChessMove> move = chessMoveOf(position, moves[i]);
            if (!move) {
                notChessAt = i;
                return false;
            }
            position.play(*move);
        }
        chess = position;
        return true;
    };
    for (const std::string& word : list.words) {
        const std::size_t half = moves.size();
        MailMove move;
        if (const std::optional<MailMove> coordinates = coordinatesOf(word)) {
            move = *coordinates;
            if (chess) {
                // A later word in SAN is read on the position after this one.
                const std::optional<ChessMove> played = chessMoveOf(*chess, move);
                if (played) {
                    chess->play(*played);
                } else {
                    chess.reset();
                }
            }
        } else {
            if (!chessNow()) {
                out.problem = moveNamed(half, word) +
                              " cannot be read as chess: the game is no chess game from " +
                              placeOf(notChessAt) + " on";
                return out;
            }
            const MoveReading reading = readMove(*chess, word);
            if (!reading.move) {
                out.problem = moveNamed(half, word) + " " + reading.problem;
                return out;
            }
            move.from = cellOfChessSquare(reading.move->from, Orientation::normal()).index();
            move.to = cellOfChessSquare(reading.move->to, Orientation::normal()).index();
            if (reading.move->promotion) {
                move.promotion = letterOf(*reading.move->promotion);
            }
            chess->play(*reading.move);
        }
        if (half < game.size() && !sameSquares(game[half], move)) {
            out.problem = "at " + placeOf(half) + " the game has " + mailMoveText(game[half]) +
                          " and the line has " + mailMoveText(move);
            return out;
        }
        moves.push_back(move);
    }
    out.moves = std::move(moves);
    return out;
}

}  // namespace varnel

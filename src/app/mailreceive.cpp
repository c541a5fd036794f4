#include "app/mailreceive.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "app/filecommands.h"
#include "app/gamemoves.h"
#include "app/mailoptionsform.h"
#include "core/moveinput.h"
#include "core/newboard.h"
#include "core/orientation.h"
#include "core/textencoding.h"
#include "mail/receivedmail.h"
#include "record/gamefileformat.h"
#include "record/play.h"
#include "record/replay.h"

namespace varnel {

namespace {

constexpr const char* ReceiveName = "receiveMail";
constexpr const char* NothingChanged = " Nothing was changed.";
// A game file holds at most this many records of two halves.
constexpr std::size_t MaxHalfMoves = 2 * static_cast<std::size_t>(MaxRecordNumber);
// A title from a mail is cut to a length a title box shows; anything longer is no title.
constexpr std::size_t MaxTitleBytes = 1024;
// Half-moves listed by name in the question; the rest are counted.
constexpr std::size_t ListedInQuestion = 12;

// Text from a mail as one line of a message: control characters as blanks.
std::string oneLineText(std::string text) {
    for (char& c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            c = ' ';
        }
    }
    return text;
}

// "move 3, White": the place of half-move i (counted from 0) in the move list.
std::string placeOf(std::size_t i) {
    // Two half-moves make one move: i = 4 gives 4 / 2 + 1 = 3 with no remainder, hence "move 3,
    // White", and i = 5 gives "move 3, Black".
    return "move " + std::to_string(i / 2 + 1) + (i % 2 == 0 ? ", White" : ", Black");
}

std::string ordinal(std::size_t n) {
    static constexpr std::array<const char*, 10> Words = {"first", "second", "third",   "fourth",
                                                          "fifth", "sixth",  "seventh", "eighth",
                                                          "ninth", "tenth"};
    if (n >= 1 && n <= Words.size()) {
        return Words[n - 1];
    }
    const std::size_t last = n % 10;
    const bool teen = n % 100 >= 11 && n % 100 <= 13;
    return std::to_string(n) + (teen || last > 3 || last == 0 ? "th"
                                : last == 1                   ? "st"
                                : last == 2                   ? "nd"
                                                              : "rd");
}

// "the second of its 3 blocks of game data, in a quoted part": which block it is, where there
// is more than one or it is not in the sender's own text; "" otherwise.
std::string whereStands(const DamagedGameBlock& block, std::size_t blocks) {
    std::vector<std::string> parts;
    if (blocks > 1) {
        parts.push_back("the " + ordinal(block.place.block) + " of its " + std::to_string(blocks) +
                        " blocks of game data");
    }
    if (block.place.attached > 0) {
        parts.push_back("in an attached mail");
    }
    if (block.place.quoteDepth > 0) {
        parts.push_back("in a quoted part");
    }
    std::string out;
    for (const std::string& part : parts) {
        out += (out.empty() ? "" : ", ") + part;
    }
    return out;
}

// "is cut short: its end is missing": what is wrong with the block.
std::string damageOf(const DamagedGameBlock& block) {
    switch (block.state) {
        case GameBlockState::Cut:
            return "is cut short: its end is missing";
        case GameBlockState::NewerFormat:
            return "was written by a newer version of Varnel, which this one cannot read";
        case GameBlockState::Damaged:
        case GameBlockState::Read:
            break;
    }
    switch (block.damage) {
        case GameBlockDamage::Checksum:
            return "is damaged: its checksum does not match what it holds, so it was changed on "
                   "its way";
        case GameBlockDamage::CapitalHex:
            return "is damaged: its hexadecimal digits are written in capitals, which Varnel "
                   "never writes, so a program on its way changed them";
        case GameBlockDamage::OddHex:
            return "is damaged: its title or address has an odd number of hexadecimal digits, so "
                   "a digit was lost on its way";
        case GameBlockDamage::Unreadable:
            break;
    }
    return "is damaged: its letters and digits do not make Varnel's game data, so it was "
           "changed on its way";
}

std::string damagedText(const ReceivedGame& game) {
    const std::string where = whereStands(game.damaged, game.blockCount);
    std::string text = "The game data in the mail" + (where.empty() ? "" : " (" + where + ")") +
                       " " + damageOf(game.damaged) + ".";
    if (game.damaged.state != GameBlockState::NewerFormat) {
        text += " Ask the other player to send the mail again.";
    }
    return text;
}

// The note about a damaged block that was passed over for the game that was read.
std::string passedOverText(const DamagedGameBlock& block, std::size_t blocks) {
    const std::string where = whereStands(block, blocks);
    return "Passed over: game data in the mail" + (where.empty() ? "" : " (" + where + ")") + " " +
           damageOf(block) + "; the whole game data that continues the game was read.";
}

std::string refusalText(const ReceivedMail& mail) {
    const ReceivedGame& game = mail.game;
    if (mail.tooLarge) {
        return "The mail is larger than 10 MB, and Varnel reads no mail that large.";
    }
    switch (game.kind) {
        case ReceivedGameKind::NoGame:
            return "No game was found in the mail: it holds neither the game data of Varnel nor "
                   "a move list.";
        case ReceivedGameKind::CutBlock:
        case ReceivedGameKind::DamagedBlock:
        case ReceivedGameKind::NewerBlock:
            return damagedText(game);
        case ReceivedGameKind::TwoGames:
            return "The mail holds two different games: at " + placeOf(game.partsAt) + " one has " +
                   mailMoveText(game.one) + " and the other " + mailMoveText(game.other) + ".";
        case ReceivedGameKind::UnreadMoveLine:
            return "The line \"" + oneLineText(game.line) +
                   "\" of the mail could not be read as moves of this game: " +
                   oneLineText(game.problem) + ".";
        case ReceivedGameKind::Game:
            break;
    }
    return {};
}

// The piece a mail's promotion letter names; nothing for none (the move takes the queen).
std::optional<PieceKind> promotionKindOf(char letter) {
    switch (letter) {
        case 'Q':
            return PieceKind::Queen;
        case 'R':
            return PieceKind::Rook;
        case 'B':
            return PieceKind::Bishop;
        case 'N':
            return PieceKind::Knight;
        default:
            return std::nullopt;
    }
}

// A half-move tried on the copy: where it went in the history.
struct Tried {
    int from = 0;
    int to = 0;
    // Index into the history's records. It stays valid for the open game because continueGame
    // takes over the copy's records as a whole before using it.
    std::size_t record = 0;
};

// The length of the terminal escape sequence at text[i] (an ESC, or the one-character CSI of
// C1), so that none of it reaches a title: a CSI runs to its final byte, an OSC, DCS, SOS, PM or
// APC string to its BEL or string terminator, any other escape to the byte after its
// intermediates. A sequence cut off by the end of the text runs to that end.
std::size_t escapeLength(std::string_view text, std::size_t i) {
    std::size_t j = i;
    char kind = 0;
    if (text[j] == '\x1B') {
        ++j;
        if (j == text.size()) {
            return j - i;
        }
        kind = text[j];
        ++j;
    } else {
        // U+009B, the CSI of C1, in UTF-8.
        kind = '[';
        j += 2;
    }
    if (kind == '[') {
        while (j < text.size()) {
            const auto u = static_cast<unsigned char>(text[j++]);
            if (u >= 0x40 && u <= 0x7E) {
                break;
            }
            if (u < 0x20 || u > 0x3F) {
                // No CSI goes on through this: the sequence was broken off before it.
                --j;
                break;
            }
        }
        return j - i;
    }
    if (kind == ']' || kind == 'P' || kind == 'X' || kind == '^' || kind == '_') {
        while (j < text.size()) {
            if (text[j] == '\a') {
                return j + 1 - i;
            }
            if (text[j] == '\x1B' && j + 1 < text.size() && text[j + 1] == '\\') {
                return j + 2 - i;
            }
            ++j;
        }
        return j - i;
    }
    // An escape of its own: intermediates (0x20 to 0x2F) and one final byte.
    --j;
    while (j < text.size() && static_cast<unsigned char>(text[j]) >= 0x20 &&
           static_cast<unsigned char>(text[j]) <= 0x2F) {
        ++j;
    }
    if (j < text.size() && static_cast<unsigned char>(text[j]) >= 0x30 &&
        static_cast<unsigned char>(text[j]) <= 0x7E) {
        ++j;
    }
    return j - i;
}

// The length of the mark at text[i] that turns the direction of what follows (U+061C, U+200E,
// U+200F, U+202A to U+202E, U+2066 to U+2069) or of a C1 control, in UTF-8; 0 for anything
// else. Shown in a title, they make it read otherwise than its bytes, or move the terminal.
std::size_t hiddenMarkLength(std::string_view text, std::size_t i) {
    const auto at = [&](std::size_t k) {
        return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
    };
    if (at(0) == 0xD8 && at(1) == 0x9C) {
        return 2;
    }
    if (at(0) == 0xC2 && at(1) >= 0x80 && at(1) <= 0x9F) {
        return 2;
    }
    if (at(0) == 0xE2 && at(1) == 0x80 &&
        (at(2) == 0x8E || at(2) == 0x8F || (at(2) >= 0xAA && at(2) <= 0xAE))) {
        return 3;
    }
    if (at(0) == 0xE2 && at(1) == 0x81 && at(2) >= 0xA6 && at(2) <= 0xA9) {
        return 3;
    }
    return 0;
}

std::string oneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto u = static_cast<unsigned char>(text[i]);
        if (u == 0x1B ||
            (u == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x9B)) {
            i += escapeLength(text, i);
            continue;
        }
        if (const std::size_t mark = hiddenMarkLength(text, i); mark > 0) {
            i += mark;
            continue;
        }
        out += (u < 0x20 || u == 0x7F) ? ' ' : text[i];
        ++i;
    }
    return FileCommands::withoutDoubleQuotes(out);
}

// The title the mail's game must have, as the game file keeps it; "" for an untitled game.
std::string ownTitle(const ReceiveContext& context) {
    return receivedTitle(context.title ? *context.title : context.game.title);
}

std::string otherTitleText(const std::string& theirs, const std::string& ours) {
    return "The game data in the mail is of the game \"" + theirs + "\", and this game is \"" +
           ours + "\"";
}

// An address a mail may set as the recipient: one word with an "@", nothing that could split
// or add a header.
bool usableAddress(const std::string& address) {
    if (address.empty() || address.size() > 254 || address.find('@') == std::string::npos) {
        return false;
    }
    // The bound 0x20 takes in the blank as well as CR and LF; bytes above 0x7F are let through.
    return std::none_of(address.begin(), address.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F || c == '"' || c == '<' || c == '>' || c == ',';
    });
}

// The address given with the game comes first, then Reply-To, then From; an unusable one is passed
// over rather than ending the search. Empty when none will do, and makeNewGame then leaves the
// game without mail options.
std::string answerAddress(const ReceivedMail& mail) {
    for (const std::string* candidate :
         {mail.game.answerTo ? &*mail.game.answerTo : nullptr, &mail.replyTo, &mail.from}) {
        if (candidate != nullptr && usableAddress(*candidate)) {
            return *candidate;
        }
    }
    return {};
}

// With 15 texts the first 12 are named and " and 3 more" follows; with exactly 12 nothing is
// added.
std::string listed(const std::vector<std::string>& texts) {
    std::string out;
    for (std::size_t i = 0; i < texts.size() && i < ListedInQuestion; ++i) {
        out += (i == 0 ? "" : ", ") + texts[i];
    }
    if (texts.size() > ListedInQuestion) {
        out += " and " + std::to_string(texts.size() - ListedInQuestion) + " more";
    }
    return out;
}

// Shows the warning itself and returns the same text in the result, so a caller need not show it
// again.
ReceiveResult refused(MailReceiveUi& ui, const std::string& why) {
    ReceiveResult result;
    result.outcome = ReceiveOutcome::Refused;
    result.message = why + NothingChanged;
    ui.showWarning(result.message);
    return result;
}

// Sets up the copy the moves are tried on: the open game as it stands (a piece in the hand put
// back), or a new game in the given orientation.
void setUpCopy(Game& copy, const Game& game, bool newGame, Orientation orientation) {
    if (newGame) {
        startReplay(copy.board, orientation);
        return;
    }
    Position position = game.board.position();
    if (const std::optional<Hold>& hold = game.board.hold()) {
        position[hold->from] = hold->piece;
    }
    copy.board.setPosition(position);
    copy.history.replace(game.history.records());
}

void makeNewGame(ReceiveContext& context, const ReceivedMail& mail, const Game& copy,
                 Orientation orientation) {
    Game& game = context.game;
    game.board.setOrientation(orientation);
    game.history.replace(copy.history.records());
    ReplayGame(game);
    game.board.setDirty(true);

    game.title = mail.game.title ? receivedTitle(*mail.game.title) : subjectTitle(mail.subject);
    context.view.setTitleText(game.title);

    // The user's own defaults for what goes into the mail; nothing of a program or a file.
    const MailOptionsForm defaults = MailOptionsForm::Load(copy, context.settings);
    MailOptions options;
    options.SendMethod = MailMethod::Smtp;
    options.Recipient = mailOptionText(answerAddress(mail));
    options.IncludeMoveList = defaults.values.IncludeMoveList;
    options.IncludeBoard = defaults.values.IncludeBoard;
    options.IncludeData = defaults.values.IncludeData;
    game.MailOptions = options;
    game.MailOptionsSet = !options.Recipient.empty();
}

void continueGame(Game& game, const Game& copy, const std::vector<Tried>& tried) {
    GameBoard& board = game.board;
    if (board.hold()) {
        DragTimeout(board);
    }
    game.history.replace(copy.history.records());
    {
        GameBoard::ChangeGroup oneChange(board, ReceiveName);
        const std::vector<MoveRecord>& records = game.history.records();
        for (const Tried& t : tried) {
            const MoveRecord& record = records[t.record];
            replayHalfMove(board, t.from, t.to,
                           RecordedPromotions{record.Half[0].Promotion, record.Half[1].Promotion});
        }
    }
    game.history.drawMoveList();
    board.setDirty(true);
}

// A mail's half-moves tried on a copy of the game, as the mouse would play them, so that a
// refused one leaves the game untouched.
struct Trial {
    QuietErrors quiet;
    Game copy{quiet};
    bool newGame = false;
    Orientation orientation = Orientation::normal();
    // The mail with its game chosen for the open game.
    ReceivedMail mail;
    std::vector<Tried> tried;
    std::vector<std::string> added;
    std::vector<std::string> notes;
    // The mail's block names another title than the game's, and that alone refuses it.
    bool onlyTitleDiffers = false;
    std::string theirTitle;
    std::string ourTitle;
};

std::string tryMoves(const ReceiveContext& context, const ReceivedMail& mail,
                     const std::vector<MailMove>& own, Trial& trial, bool newGame);

// Tries the mail's new half-moves on the trial's copy; the reason of a refusal, or "" when
// every one of them was played.
std::string tryMail(const ReceiveContext& context, const ReceivedMail& read, Trial& trial) {
    const Game& game = context.game;
    const bool newGame = game.history.lastIndex() == 0 && game.GamePath.empty();
    const std::vector<MailMove> own = newGame ? std::vector<MailMove>() : mailMovesOf(game);
    trial.mail = receivedMailFor(read, own);
    const ReceivedMail& mail = trial.mail;
    if (mail.tooLarge || mail.game.kind != ReceivedGameKind::Game) {
        return refusalText(mail);
    }
    const std::vector<MailMove>& moves = mail.game.moves;
    if (moves.size() > MaxHalfMoves) {
        return "The mail holds more half-moves than a game can keep (" +
               std::to_string(MaxHalfMoves) + ").";
    }

    // Another game's mail may well fit this one's moves (the same opening against the same
    // player), so the titles are compared first and told before the moves are.
    std::string otherTitle;
    if (!newGame && mail.game.title) {
        trial.ourTitle = ownTitle(context);
        trial.theirTitle = receivedTitle(*mail.game.title);
        if (!trial.ourTitle.empty() && trial.theirTitle != trial.ourTitle) {
            otherTitle =
                otherTitleText(trial.theirTitle, trial.ourTitle) + ": it is no reply in this game.";
        }
    }
    const std::string movesRefusal = tryMoves(context, mail, own, trial, newGame);
    if (!otherTitle.empty()) {
        trial.onlyTitleDiffers = movesRefusal.empty();
        return otherTitle;
    }
    return movesRefusal;
}

// Tries the mail's half-moves on the copy (see tryMail); own: the game's half-moves.
std::string tryMoves(const ReceiveContext& context, const ReceivedMail& mail,
                     const std::vector<MailMove>& own, Trial& trial, bool newGame) {
    const std::vector<MailMove>& moves = mail.game.moves;
    const Game& game = context.game;
    std::size_t known = 0;
    Orientation orientation = game.board.position().orientation;
    if (newGame) {
        if (moves.empty()) {
            return "The mail holds no half-move: there is no game in it to go on.";
        }
        // The receiver plays the side to move.
        orientation = context.newGameOrientation.value_or(
            moves.size() % 2 == 1 ? Orientation::flipped() : Orientation::normal());
    } else {
        const std::size_t shared = std::min(own.size(), moves.size());
        for (std::size_t i = 0; i < shared; ++i) {
            if (!sameSquares(own[i], moves[i])) {
                return "The mail does not continue this game: at " + placeOf(i) + " the game has " +
                       mailMoveText(own[i]) + " and the mail has " + mailMoveText(moves[i]) + ".";
            }
        }
        if (moves.size() <= own.size()) {
            return "The mail holds no half-move that this game does not have already: it is an "
                   "older mail, or your own.";
        }
        known = own.size();
    }
    for (const DamagedGameBlock& block : mail.game.passedOver) {
        trial.notes.push_back(passedOverText(block, mail.game.blockCount));
    }

    trial.newGame = newGame;
    trial.orientation = orientation;
    Game& copy = trial.copy;
    setUpCopy(copy, game, newGame, orientation);
    for (std::size_t i = known; i < moves.size(); ++i) {
        const MailMove& move = moves[i];
        const std::optional<Cell> from = Cell::fromIndex(gameCellOf(move.from, orientation));
        const std::optional<Cell> to = Cell::fromIndex(gameCellOf(move.to, orientation));
        MoveOutcome played;
        if (from && to) {
            played = play(copy, *from, *to, promotionKindOf(move.promotion));
        } else if (from && canPickUp(copy.board.position(), *from)) {
            played.verdict = MoveVerdict::Refused;  // picked up, and no cell to drop it on
        }
        if (played.verdict == MoveVerdict::NothingToPickUp) {
            return "The move rules refuse the mail's half-move at " + placeOf(i) + ", " +
                   mailMoveText(move) + ": nothing there that the side to move can pick up.";
        }
        if (!played.accepted()) {
            return "The move rules refuse the mail's half-move at " + placeOf(i) + ", " +
                   mailMoveText(move) + ".";
        }
        trial.tried.push_back(
            {from->index(), to->index(), static_cast<std::size_t>(played.recordNumber)});
        trial.added.push_back(played.half.MoveText.str());
        if (played.drop.promoted && move.promotion == 0) {
            trial.notes.push_back("The mail does not say which piece the pawn of " +
                                  mailMoveText(move) + " became: it became a queen.");
        }
    }
    return std::string();
}

}  // namespace

// Tries the mail and throws the copy away, so neither the open game nor the user is involved. A
// refusal reports 0 added even when some half-moves were played, and newGame stays false when the
// mail was refused before the trial was set up.
MailJudgement judgeMail(const ReceiveContext& context, const ReceivedMail& mail) {
    const auto trial = std::make_unique<Trial>();
    MailJudgement judgement;
    judgement.refusal = tryMail(context, mail, *trial);
    judgement.takes = judgement.refusal.empty();
    judgement.newGame = trial->newGame;
    judgement.added = judgement.takes ? trial->tried.size() : 0;
    if (!judgement.takes) {
        judgement.refusal += NothingChanged;
    }
    return judgement;
}

ReceiveResult receiveMail(ReceiveContext& context, MailReceiveUi& ui, std::string_view bytes) {
    const auto trial = std::make_unique<Trial>();
    if (const std::string why = tryMail(context, readReceivedMail(bytes), *trial); !why.empty()) {
        if (!trial->onlyTitleDiffers || !context.askAboutOtherTitle) {
            return refused(ui, why);
        }
        const std::string question = otherTitleText(trial->theirTitle, trial->ourTitle) +
                                     ", so it may be another game's mail. Apply its half-moves "
                                     "to this game anyway?";
        if (!ui.confirm(question)) {
            ReceiveResult result;
            result.outcome = ReceiveOutcome::Declined;
            return result;
        }
    }
    const ReceivedMail& mail = trial->mail;
    Game& game = context.game;
    const Game& copy = trial->copy;
    const bool newGame = trial->newGame;
    const Orientation orientation = trial->orientation;
    const std::vector<Tried>& tried = trial->tried;
    ReceiveResult result;
    result.added = trial->added;
    result.notes = trial->notes;

    if (tried.size() > 1) {
        const std::string question =
            "The mail holds " + std::to_string(tried.size()) +
            " half-moves that this game does not have yet: " + listed(result.added) +
            (newGame ? ". Make a new game of them?" : ". Add them to the game?");
        if (!ui.confirm(question)) {
            result.outcome = ReceiveOutcome::Declined;
            result.added.clear();
            result.notes.clear();
            return result;
        }
    }

    if (newGame) {
        makeNewGame(context, mail, copy, orientation);
    } else {
        continueGame(game, copy, tried);
    }
    result.outcome = ReceiveOutcome::Added;
    result.newGame = newGame;
    result.message =
        (newGame ? "A new game was made from the mail with " + std::to_string(result.added.size()) +
                       " half-move" + (result.added.size() == 1 ? "" : "s") + ": "
                 : std::string("Added from the mail: ")) +
        listed(result.added) + ".";
    for (const std::string& note : result.notes) {
        result.message += "\n" + note;
    }
    ui.showInformation(result.message);
    return result;
}

std::string receivedTitle(std::string_view bytes) {
    std::string text = oneLine(isValidUtf8(bytes) ? std::string(bytes) : windows1252ToUtf8(bytes));
    if (text.size() > MaxTitleBytes) {
        text = std::string(withoutCutSequence(std::string_view(text).substr(0, MaxTitleBytes)));
    }
    return text;
}

std::string subjectTitle(std::string_view subject) {
    std::string_view s = subject;
    for (bool more = true; more;) {
        more = false;
        while (!s.empty() && s.front() == ' ') {
            s.remove_prefix(1);
        }
        for (const std::string_view mark : {"re:", "fw:", "fwd:", "aw:", "wg:", "sv:", "vs:"}) {
            if (s.size() >= mark.size() &&
                std::equal(mark.begin(), mark.end(), s.begin(), [](char a, char b) {
                    return a == static_cast<char>(b | (b >= 'A' && b <= 'Z' ? 0x20 : 0));
                })) {
                s.remove_prefix(mark.size());
                more = true;
                break;
            }
        }
    }
    return receivedTitle(s);
}

// Returns the file's bytes, or nothing with the reason in error. An empty file is no failure and
// gives an empty string.
std::optional<std::string> readMailFile(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    auto fail = [&](int err) {
        error = "The mail file \"" + path + "\" could not be read: " + std::strerror(err) + ".";
        return std::nullopt;
    };
    if (fd < 0) {
        return fail(errno);
    }
    std::string bytes;
    char buffer[65536];
    // Reading goes on until the limit is passed, not just reached, and so stops at most one buffer
    // beyond it however long the file is.
    while (bytes.size() <= MaxMailBytes) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A signal interrupted the read before it delivered anything, so it is simply tried
            // again.
            if (errno == EINTR) {
                continue;
            }
            // Kept before close, which may overwrite errno and with it the reason to report.
            const int err = errno;
            ::close(fd);
            return fail(err);
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // One byte over the limit is kept on purpose: it still shows that the mail is too large, where
    // cutting to the limit itself would make it look like a mail that just fits.
    if (bytes.size() > MaxMailBytes + 1) {
        bytes.resize(MaxMailBytes + 1);
    }
    return bytes;
}

}  // namespace varnel

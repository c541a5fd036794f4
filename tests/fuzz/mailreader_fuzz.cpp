// A received mail from anyone: a saved mail, an mbox file or a pasted text, read by
// readReceivedMail as Paste Mail, Open Mail and varnel-cli receive read it. Whatever it gives
// is well-formed (cells that name cells, promotion letters among Q R B N, a kind that fits what
// it holds); every game block it finds, written again by gameBlockText, reads back to the same
// content, in lines the writer keeps short and plain; the answer is the same with CR LF or with
// LF line ends, wherever those bytes are line ends; and the game of each message's text is the
// same once a reply has quoted it.
#include <gmime/gmime.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"
#include "fuzzcheck.h"
#include "mail/gameblock.h"
#include "mail/mailreader.h"
#include "mail/receivedgame.h"
#include "mail/receivedmail.h"

namespace {

using namespace varnel;
using varnel::fuzzing::check;

bool isCell(int cell) {
    return (cell >= 0 && cell < SquareCount) || cell == SpareIndex;
}

bool wellFormed(const MailMove& move) {
    const char p = move.promotion;
    return isCell(move.from) && isCell(move.to) &&
           (p == 0 || p == 'Q' || p == 'R' || p == 'B' || p == 'N');
}

void checkWellFormed(const ReceivedGame& game) {
    for (const MailMove& move : game.moves) {
        check(wellFormed(move), "every half-move names two cells and a known promotion");
    }
    switch (game.kind) {
        case ReceivedGameKind::Game:
            if (game.fromBlock) {
                check(game.blockMoves <= game.moves.size(), "the block's half-moves are moves");
                check(game.title.has_value() && game.answerTo.has_value(),
                      "a game from a block has its title and address");
            } else {
                check(game.blockMoves == 0 && !game.title && !game.answerTo,
                      "a game from a move list has no block's parts");
                check(!game.moves.empty(), "a move list holds a half-move");
            }
            break;
        case ReceivedGameKind::TwoGames:
            check(wellFormed(game.one) && wellFormed(game.other), "the two versions name cells");
            check(!sameSquares(game.one, game.other), "the two games part where they differ");
            break;
        case ReceivedGameKind::CutBlock:
        case ReceivedGameKind::DamagedBlock:
        case ReceivedGameKind::NewerBlock:
            check(game.damaged.place.block >= 1 && game.damaged.place.block <= game.blockCount,
                  "the block that refuses a mail is one of its blocks");
            [[fallthrough]];
        case ReceivedGameKind::NoGame:
        case ReceivedGameKind::UnreadMoveLine:
            check(game.moves.empty() && !game.fromBlock && !game.title && !game.answerTo,
                  "a mail without a game gives no moves");
            break;
    }
    for (const DamagedGameBlock& block : game.passedOver) {
        check(game.kind == ReceivedGameKind::Game && block.place.block >= 1 &&
                  block.place.block <= game.blockCount,
              "a block passed over is one of the mail's blocks, beside a game");
    }
}

bool sameGame(const ReceivedGame& a, const ReceivedGame& b) {
    return a.kind == b.kind && a.moves == b.moves && a.fromBlock == b.fromBlock &&
           a.blockMoves == b.blockMoves && a.title == b.title && a.answerTo == b.answerTo &&
           a.partsAt == b.partsAt && a.one == b.one && a.other == b.other &&
           a.continues == b.continues && a.passedOver.size() == b.passedOver.size() &&
           a.line == b.line && a.problem == b.problem;
}

bool sameMail(const ReceivedMail& a, const ReceivedMail& b) {
    return a.tooLarge == b.tooLarge && sameGame(a.game, b.game) && a.subject == b.subject &&
           a.from == b.from && a.replyTo == b.replyTo;
}

// The block written again and read again, by itself and as the text of a mail.
void checkRewritten(const GameBlockContent& content) {
    const std::string text = gameBlockText(content);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        check(end != std::string::npos, "every line of a block ends in CR LF");
        const std::string_view line(text.data() + start, end - start);
        check(!line.empty() && line.size() <= 64, "a block's lines hold 1 to 64 characters");
        check(line.rfind("From ", 0) != 0 && line.front() != '.',
              "no line of a block starts as mail transport would change it");
        for (const char c : line) {
            const auto u = static_cast<unsigned char>(c);
            check(u >= 32 && u < 127 && c != '=' && c != '>',
                  "a block holds printable ASCII without = and >");
        }
        start = end + 2;
    }
    const std::vector<GameBlockReading> blocks = findGameBlocks(text);
    check(blocks.size() == 1 && blocks[0].state == GameBlockState::Read &&
              blocks[0].version == GameBlockVersion && blocks[0].content == content,
          "a block written again reads back to the same content");
    const ReceivedMail again = readReceivedMail(text);
    check(again.game.kind == ReceivedGameKind::Game && again.game.fromBlock &&
              again.game.moves == content.moves && again.game.blockMoves == content.moves.size() &&
              again.game.title == content.title && again.game.answerTo == content.answerTo,
          "a block written again is the game of a mail again");
}

// Every line (ended as unquotedLines ends them: LF, CR LF or a lone CR) quoted as a reply
// quotes it.
std::string quoted(std::string_view text) {
    std::string out = "> ";
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        const bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        if (crlf) {
            out += text[++i];
        }
        if ((text[i] == '\n' || text[i] == '\r') && i + 1 < text.size()) {
            out += "> ";
        }
    }
    return out;
}

// Whether text in the charset has its line ends in the bytes CR and LF, as ASCII has them.
// UTF-16 and UTF-32, which a mail may carry unencoded against MIME's rules, do not: there a
// change of those bytes changes the characters, not the line ends.
bool lineEndsAreBytes(const char* charset) {
    using namespace std::string_view_literals;
    for (const std::string_view probe : {"\n\0\0\0"sv, "\0\0\0\n"sv}) {
        if (mailTextToUtf8(probe, charset) != probe) {
            return false;
        }
    }
    return true;
}

// Whether a part of a message in the bytes names such a charset. GMime, the reader's own
// parser, reads the parameter however it is written (quoted, split, encoded).
bool namesCharsetOfOtherLineEnds(std::string_view bytes) {
    // GMime counts its set-ups: the reader's and this one.
    static const bool once = (g_mime_init(), true);
    static_cast<void>(once);
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    g_mime_parser_set_format(
        parser, bytes.substr(0, 5) == "From " ? GMIME_FORMAT_MBOX : GMIME_FORMAT_MESSAGE);
    bool found = false;
    while (!found && !g_mime_parser_eos(parser)) {
        GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
        if (message == nullptr) {
            break;
        }
        std::vector<GMimeObject*> parts = {g_mime_message_get_mime_part(message)};
        while (!found && !parts.empty()) {
            GMimeObject* object = parts.back();
            parts.pop_back();
            if (object == nullptr) {
                continue;
            }
            if (GMIME_IS_MULTIPART(object)) {
                GMimeMultipart* multipart = GMIME_MULTIPART(object);
                for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i) {
                    parts.push_back(g_mime_multipart_get_part(multipart, i));
                }
            } else if (GMIME_IS_MESSAGE_PART(object)) {
                GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
                if (inner != nullptr) {
                    parts.push_back(g_mime_message_get_mime_part(inner));
                }
            } else {
                const char* charset = g_mime_object_get_content_type_parameter(object, "charset");
                found = charset != nullptr && !lineEndsAreBytes(charset);
            }
        }
        g_object_unref(message);
    }
    g_object_unref(parser);
    g_object_unref(stream);
    return found;
}

// The bytes without the carriage returns that stand alone (the readers take one for a line end
// of its own), then with every line ended by LF alone, and by CR LF.
std::string withoutLoneCr(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' || (i + 1 < bytes.size() && bytes[i + 1] == '\n')) {
            out += bytes[i];
        }
    }
    return out;
}

std::string lfOnly(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        if (c != '\r') {
            out += c;
        }
    }
    return out;
}

std::string crlfOnly(std::string_view lf) {
    std::string out;
    for (const char c : lf) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzzing::bytesOf(data, size);
    const ReceivedMail mail = readReceivedMail(input);
    check(mail.tooLarge == (size > MaxMailBytes), "only a mail over the limit is refused unread");
    checkWellFormed(mail.game);
    // Chosen again for a game of the mail's first half-moves: typed lines are read against it.
    if (mail.game.kind == ReceivedGameKind::Game) {
        const std::vector<MailMove> half(
            mail.game.moves.begin(),
            mail.game.moves.begin() + static_cast<long>(mail.game.moves.size() / 2));
        const ReceivedMail again = receivedMailFor(mail, half);
        checkWellFormed(again.game);
        check(again.game.kind != ReceivedGameKind::Game ||
                  again.game.continues ==
                      (again.game.moves.size() > half.size() &&
                       std::equal(half.begin(), half.end(), again.game.moves.begin(), sameSquares)),
              "a game chosen for half-moves says whether it continues them");
    }
    if (mail.game.kind == ReceivedGameKind::Game && mail.game.fromBlock) {
        GameBlockContent block;
        block.title = *mail.game.title;
        block.answerTo = *mail.game.answerTo;
        block.moves.assign(mail.game.moves.begin(),
                           mail.game.moves.begin() + static_cast<long>(mail.game.blockMoves));
        checkRewritten(block);
    }

    for (const MailMessageText& message : readMailMessages(input)) {
        for (const MailTextPart& part : message.parts) {
            for (const GameBlockReading& reading : findGameBlocks(part.text)) {
                if (reading.state == GameBlockState::Read) {
                    checkRewritten(reading.content);
                }
            }
            const ReceivedGame game = findReceivedGame(part.text);
            checkWellFormed(game);
            check(sameGame(game, findReceivedGame(quoted(part.text))),
                  "a reply's quote marks leave the game as it is");
        }
    }

    const std::string kept = withoutLoneCr(input);
    const std::string lf = lfOnly(kept);
    const std::string crlf = crlfOnly(lf);
    if (crlf.size() <= MaxMailBytes && !namesCharsetOfOtherLineEnds(lf) &&
        !namesCharsetOfOtherLineEnds(crlf)) {
        const ReceivedMail withLf = readReceivedMail(lf);
        check(sameMail(withLf, readReceivedMail(crlf)),
              "the mail reads the same with CR LF as with LF line ends");
        if (kept.size() == input.size()) {
            check(sameMail(mail, withLf), "the mail reads the same whatever its line ends");
        }
    }
    return 0;
}

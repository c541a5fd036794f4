#include "mail/receivedgame.h"

#include <algorithm>

#include "mail/movelisttext.h"
#include "mail/quotedtext.h"

namespace varnel {

namespace {

// The kinds of block (blocks of the same half-moves) that lists may go on from.
constexpr std::size_t MaxExtendedBlocks = 8;

// The first index where a and b name other squares, within the shorter of the two; the size
// of the shorter when one begins the other.
std::size_t firstDifference(const std::vector<MailMove>& a, const std::vector<MailMove>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (!sameSquares(a[i], b[i])) {
            return i;
        }
    }
    return n;
}

// Equal lists begin each other, and an empty list begins any other.
bool begins(const std::vector<MailMove>& beginning, const std::vector<MailMove>& whole) {
    return beginning.size() <= whole.size() &&
           firstDifference(beginning, whole) == beginning.size();
}

bool continues(const std::vector<MailMove>& moves, const std::vector<MailMove>& game) {
    return moves.size() > game.size() && begins(game, moves);
}

// Where two games part, when they are not beginnings of one another.
struct Parting {
    std::size_t at = 0;
    MailMove one;
    MailMove other;
};

// A game the mail may hold: a whole block with what goes on from it, or a list.
struct Candidate {
    std::vector<MailMove> moves;
    const MailGames::Block* block = nullptr;
    MailPlace place;
    std::optional<Parting> parting;  // lists that go on from the block in two ways
};

// The index of the candidate with the most half-moves (the first of equals), and where another
// parts from it, if one does.
std::size_t longestOf(const std::vector<const std::vector<MailMove>*>& candidates,
                      std::optional<Parting>& parting) {
    std::size_t longest = 0;
    for (std::size_t k = 1; k < candidates.size(); ++k) {
        if (candidates[k]->size() > candidates[longest]->size()) {
            longest = k;
        }
    }
    for (const std::vector<MailMove>* candidate : candidates) {
        if (!begins(*candidate, *candidates[longest])) {
            const std::size_t at = firstDifference(*candidate, *candidates[longest]);
            parting = Parting{at, (*candidates[longest])[at], (*candidate)[at]};
            break;
        }
    }
    return longest;
}

// The candidate with the most half-moves of those given, and where another parts from it.
const Candidate* longestCandidate(const std::vector<const Candidate*>& candidates,
                                  std::optional<Parting>& parting) {
    if (candidates.empty()) {
        return nullptr;
    }
    std::vector<const std::vector<MailMove>*> moves;
    for (const Candidate* candidate : candidates) {
        moves.push_back(&candidate->moves);
    }
    const Candidate* longest = candidates[longestOf(moves, parting)];
    if (!parting && longest->parting) {
        parting = longest->parting;
    }
    return longest;
}

bool deeper(const MailPlace& a, const MailPlace& b) {
    return a.attached != b.attached ? a.attached > b.attached : a.quoteDepth > b.quoteDepth;
}

// A damaged block is passed over for a game when it stands deeper than the game, or when the
// game is a whole block's beside it (no deeper) and extends what the damaged one shows (a
// trimmed copy). A block above the game in the quotes is newer text than the game and is never
// passed over; a list never vouches for a block beside it.
bool passedOver(const DamagedGameBlock& damaged, const Candidate& game) {
    return deeper(damaged.place, game.place) ||
           (game.block != nullptr && !deeper(game.place, damaged.place) &&
            !damaged.legibleMoves.empty() && begins(damaged.legibleMoves, game.moves));
}

// The least quote depth of the lines of text that hold anything but blanks; 0 for none.
int leastDepth(const std::vector<QuotedLine>& lines) {
    int least = -1;
    for (const QuotedLine& line : lines) {
        const bool blank = std::all_of(line.text.begin(), line.text.end(),
                                       [](char c) { return c == ' ' || c == '\t'; });
        if (!blank && (least < 0 || line.depth < least)) {
            least = line.depth;
        }
    }
    return least < 0 ? 0 : least;
}

ReceivedGame refusedFor(ReceivedGameKind kind, const MailGames& games) {
    ReceivedGame out;
    out.kind = kind;
    out.blockCount = games.blockCount;
    return out;
}

ReceivedGame refusedFor(const DamagedGameBlock& damaged, const MailGames& games) {
    ReceivedGame out =
        refusedFor(damaged.state == GameBlockState::Cut           ? ReceivedGameKind::CutBlock
                   : damaged.state == GameBlockState::NewerFormat ? ReceivedGameKind::NewerBlock
                                                                  : ReceivedGameKind::DamagedBlock,
                   games);
    out.damaged = damaged;
    return out;
}

ReceivedGame twoGames(const Parting& parting, const MailGames& games) {
    ReceivedGame out = refusedFor(ReceivedGameKind::TwoGames, games);
    out.partsAt = parting.at;
    out.one = parting.one;
    out.other = parting.other;
    return out;
}

ReceivedGame gameOf(const Candidate& chosen, const MailGames& games,
                    const std::vector<MailMove>& game) {
    ReceivedGame out = refusedFor(ReceivedGameKind::Game, games);
    out.moves = chosen.moves;
    out.continues = continues(chosen.moves, game);
    if (chosen.block != nullptr) {
        const GameBlockContent& content = chosen.block->content;
        out.fromBlock = true;
        out.blockMoves = content.moves.size();
        out.title = content.title;
        out.answerTo = content.answerTo;
    }
    for (const DamagedGameBlock& damaged : games.damaged) {
        out.passedOver.push_back(damaged);
    }
    return out;
}

}  // namespace

void addMailGames(MailGames& games, std::string_view text, int attached) {
    const std::vector<QuotedLine> lines = quotedLines(text);
    const int least = leastDepth(lines);
    for (GameBlockReading& reading : findGameBlocks(text)) {
        ++games.blockCount;
        const MailPlace place{games.blockCount, reading.quoteDepth, attached};
        if (reading.state == GameBlockState::Read) {
            games.blocks.push_back({std::move(reading.content), place});
        } else {
            games.damaged.push_back(
                {reading.state, reading.damage, place, std::move(reading.legibleMoves)});
        }
    }
    for (std::vector<MailMove>& list : findMoveLists(text)) {
        games.moveLists.push_back({std::move(list), MailPlace{0, least, attached}});
    }
    for (TypedMoveList& list : findTypedMoveLists(text)) {
        const MailPlace place{0, list.quoteDepth, attached};
        const bool own = list.quoteDepth == least;
        games.typed.push_back({std::move(list), place, own});
    }
}

ReceivedGame chooseReceivedGame(const MailGames& games, const std::vector<MailMove>& game) {
    // The lists: those of the move list lines, and those typed, read against the game.
    std::vector<Candidate> lists;
    for (const MailGames::MoveList& list : games.moveLists) {
        lists.push_back({list.moves, nullptr, list.place, std::nullopt});
    }
    const MailGames::Typed* unread = nullptr;
    std::string unreadProblem;
    for (const MailGames::Typed& typed : games.typed) {
        // A list from the first move is a game of its own, whatever game it is read for.
        TypedMovesReading reading =
            readTypedMoves(typed.list, typed.list.first == 0 ? std::vector<MailMove>() : game);
        if (reading.moves) {
            lists.push_back({std::move(*reading.moves), nullptr, typed.place, std::nullopt});
        } else if (typed.ownWords && unread == nullptr) {
            unread = &typed;
            unreadProblem = reading.problem;
        }
    }

    // The blocks, each with the longest list that goes on from it. Typed lists are also read
    // against the longest block, so that a list typed under an older mail's quoted block goes
    // on from that block even where the game has fewer half-moves.
    const MailGames::Block* longestBlock = nullptr;
    for (const MailGames::Block& block : games.blocks) {
        if (longestBlock == nullptr ||
            block.content.moves.size() > longestBlock->content.moves.size()) {
            longestBlock = &block;
        }
    }
    std::vector<std::vector<MailMove>> typedOnBlock;
    if (longestBlock != nullptr && longestBlock->content.moves != game) {
        for (const MailGames::Typed& typed : games.typed) {
            if (typed.list.first == 0) {
                continue;  // read above already
            }
            if (std::optional<std::vector<MailMove>> moves =
                    readTypedMoves(typed.list, longestBlock->content.moves).moves) {
                typedOnBlock.push_back(std::move(*moves));
            }
        }
    }
    // Lists go on from the longest few kinds of block that agree with the game, each kind
    // extended once, so that a mail of many blocks and many lists is read in time in
    // proportion to its size; a block of any other kind stands as it is.
    std::vector<const MailGames::Block*> byLength;
    for (const MailGames::Block& block : games.blocks) {
        const std::vector<MailMove>& moves = block.content.moves;
        if (begins(moves, game) || begins(game, moves)) {
            byLength.push_back(&block);
        }
    }
    std::stable_sort(byLength.begin(), byLength.end(),
                     [](const MailGames::Block* a, const MailGames::Block* b) {
                         return a->content.moves.size() > b->content.moves.size();
                     });
    struct Extension {
        const std::vector<MailMove>* moves;
        std::vector<MailMove> extended;
        std::optional<Parting> parting;
    };
    std::vector<Extension> extensions;
    for (const MailGames::Block* block : byLength) {
        const std::vector<MailMove>& moves = block->content.moves;
        if (extensions.size() >= MaxExtendedBlocks) {
            break;
        }
        if (std::any_of(extensions.begin(), extensions.end(),
                        [&](const Extension& e) { return *e.moves == moves; })) {
            continue;
        }
        std::vector<const std::vector<MailMove>*> further = {&moves};
        for (const Candidate& list : lists) {
            if (list.moves.size() > moves.size() && begins(moves, list.moves)) {
                further.push_back(&list.moves);
            }
        }
        if (longestBlock != nullptr && moves == longestBlock->content.moves) {
            for (const std::vector<MailMove>& list : typedOnBlock) {
                if (list.size() > moves.size() && begins(moves, list)) {
                    further.push_back(&list);
                }
            }
        }
        Extension extension{&moves, moves, std::nullopt};
        const std::size_t longest = longestOf(further, extension.parting);
        if (longest != 0) {
            const std::vector<MailMove>& list = *further[longest];
            extension.extended.insert(extension.extended.end(),
                                      list.begin() + static_cast<long>(moves.size()), list.end());
        }
        extensions.push_back(std::move(extension));
    }
    std::vector<Candidate> blocks;
    for (const MailGames::Block& block : games.blocks) {
        Candidate candidate{block.content.moves, &block, block.place, std::nullopt};
        for (const Extension& extension : extensions) {
            if (*extension.moves == block.content.moves) {
                candidate.moves = extension.extended;
                candidate.parting = extension.parting;
                break;
            }
        }
        blocks.push_back(std::move(candidate));
    }

    // What continues the game: a block, else a list.
    for (const std::vector<Candidate>* tier : {&blocks, &lists}) {
        std::vector<const Candidate*> going;
        for (const Candidate& candidate : *tier) {
            if (continues(candidate.moves, game)) {
                going.push_back(&candidate);
            }
        }
        std::optional<Parting> parting;
        const Candidate* chosen = longestCandidate(going, parting);
        if (chosen == nullptr) {
            continue;
        }
        if (parting) {
            return twoGames(*parting, games);
        }
        for (const DamagedGameBlock& damaged : games.damaged) {
            if (!passedOver(damaged, *chosen)) {
                return refusedFor(damaged, games);
            }
        }
        return gameOf(*chosen, games, game);
    }

    // Nothing continues it: the refusal that tells the most.
    std::vector<const Candidate*> all;
    for (const Candidate& candidate : blocks.empty() ? lists : blocks) {
        all.push_back(&candidate);
    }
    std::optional<Parting> parting;
    const Candidate* reference = longestCandidate(all, parting);
    for (const DamagedGameBlock& damaged : games.damaged) {
        if (reference == nullptr || !passedOver(damaged, *reference)) {
            return refusedFor(damaged, games);
        }
    }
    if (unread != nullptr) {
        ReceivedGame out = refusedFor(ReceivedGameKind::UnreadMoveLine, games);
        out.line = unread->list.line;
        out.problem = unreadProblem;
        return out;
    }
    if (parting) {
        return twoGames(*parting, games);
    }
    if (reference != nullptr) {
        return gameOf(*reference, games, game);
    }
    return refusedFor(ReceivedGameKind::NoGame, games);
}

ReceivedGame findReceivedGame(std::string_view text) {
    MailGames games;
    addMailGames(games, text, 0);
    return chooseReceivedGame(games, {});
}

}  // namespace varnel

/*
 * Decides which game, if any, the text of a mail holds. Game blocks go first: a cut, damaged or
 * newer one ends the search at once, otherwise the longest block is the game and a move list may
 * carry it further. Without blocks the longest move list is taken. longestOf compares the
 * candidates and marks the game as TwoGames when they part, so its callers look at game.kind
 * before they go on.
 */
#include "mail/receivedgame.h"

#include <algorithm>

#include "mail/gameblock.h"
#include "mail/movelisttext.h"

namespace varnel {

namespace {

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

// The index of the candidate with the most half-moves (the first of equals), or the report of
// two that are not beginnings of it.
std::size_t longestOf(const std::vector<const std::vector<MailMove>*>& candidates,
                      ReceivedGame& game) {
    // Callers pass at least one candidate, since the index is used to look one up.
    std::size_t longest = 0;
    for (std::size_t k = 1; k < candidates.size(); ++k) {
        if (candidates[k]->size() > candidates[longest]->size()) {
            longest = k;
        }
    }
    for (const std::vector<MailMove>* candidate : candidates) {
        if (!begins(*candidate, *candidates[longest])) {
            // This index lies inside both lists: the candidate is no longer than the longest, so
            // failing to begin it means a move differs before the candidate's end.
            const std::size_t at = firstDifference(*candidate, *candidates[longest]);
            game.kind = ReceivedGameKind::TwoGames;
            game.partsAt = at;
            game.one = (*candidates[longest])[at];
            game.other = (*candidate)[at];
            break;
        }
    }
    return longest;
}

}  // namespace

ReceivedGame findReceivedGame(std::string_view text) {
    ReceivedGame game;
    const std::vector<GameBlockReading> blocks = findGameBlocks(text);
    // Points into blocks, which must stay unchanged while these pointers are in use.
    std::vector<const GameBlockContent*> read;
    for (const GameBlockReading& block : blocks) {
        switch (block.state) {
            case GameBlockState::Read:
                read.push_back(&block.content);
                break;
            case GameBlockState::Cut:
                game.kind = ReceivedGameKind::CutBlock;
                return game;
            case GameBlockState::Damaged:
                game.kind = ReceivedGameKind::DamagedBlock;
                return game;
            case GameBlockState::NewerFormat:
                game.kind = ReceivedGameKind::NewerBlock;
                return game;
        }
    }
    const std::vector<std::vector<MailMove>> lists = findMoveLists(text);

    if (!read.empty()) {
        std::vector<const std::vector<MailMove>*> moves;
        for (const GameBlockContent* content : read) {
            moves.push_back(&content->moves);
        }
        const GameBlockContent& block = *read[longestOf(moves, game)];
        if (game.kind == ReceivedGameKind::TwoGames) {
            return game;
        }
        game.kind = ReceivedGameKind::Game;
        game.moves = block.moves;
        game.fromBlock = true;
        game.blockMoves = block.moves.size();
        game.title = block.title;
        game.answerTo = block.answerTo;

        // The block stands at index 0, so a longest of 0 below means that no list goes further.
        // Lists that are shorter or do not begin with the block's moves are left out and raise no
        // conflict.
        std::vector<const std::vector<MailMove>*> further = {&block.moves};
        for (const std::vector<MailMove>& list : lists) {
            if (list.size() > block.moves.size() && begins(block.moves, list)) {
                further.push_back(&list);
            }
        }
        const std::size_t longest = longestOf(further, game);
        // Two longer lists may agree with the block and still part after it. The game is then
        // TwoGames, though its moves already hold those of the block.
        if (game.kind == ReceivedGameKind::TwoGames || longest == 0) {
            return game;
        }
        const std::vector<MailMove>& list = *further[longest];
        // Only the moves after the block are added: a block of 10 half-moves and a list of 12 give
        // 12 moves, while blockMoves stays 10.
        game.moves.insert(game.moves.end(), list.begin() + static_cast<long>(block.moves.size()),
                          list.end());
        return game;
    }

    if (lists.empty()) {
        return game;
    }
    std::vector<const std::vector<MailMove>*> moves;
    for (const std::vector<MailMove>& list : lists) {
        moves.push_back(&list);
    }
    const std::size_t longest = longestOf(moves, game);
    if (game.kind == ReceivedGameKind::TwoGames) {
        return game;
    }
    game.kind = ReceivedGameKind::Game;
    game.moves = lists[longest];
    return game;
}

}  // namespace varnel

/*
 * Turns mail bytes into messages, gathers the games in each, and copies one message's game and
 * header fields to the top of the result. readReceivedMail parses and chooses with no game given;
 * receivedMailFor chooses again for a given game from messages already gathered, without parsing.
 */
#include "mail/receivedmail.h"

#include <limits>

#include "mail/mailreader.h"

namespace varnel {

namespace {

// best points into mail.messages, so the messages must stay unchanged until the fields are copied.
void chooseFor(ReceivedMail& mail, const std::vector<MailMove>& game) {
    const ReceivedMessage* best = nullptr;
    ReceivedGame bestGame;
    // Newer by the date, then (of equal dates, or none) the one with more half-moves, then
    // the later in the bytes.
    auto better = [](const ReceivedMessage& a, const ReceivedGame& aGame, const ReceivedMessage& b,
                     const ReceivedGame& bGame) {
        constexpr std::int64_t Oldest = std::numeric_limits<std::int64_t>::min();
        // An undated message sorts as the oldest possible.
        const std::int64_t aDate = a.date.value_or(Oldest);
        const std::int64_t bDate = b.date.value_or(Oldest);
        if (aDate != bDate) {
            // A message dated 200 with 12 half-moves beats one dated 100 with 30.
            return aDate > bDate;
        }
        return aGame.moves.size() >= bGame.moves.size();
    };
    std::vector<ReceivedGame> games;
    games.reserve(mail.messages.size());
    for (const ReceivedMessage& message : mail.messages) {
        games.push_back(chooseReceivedGame(message.games, game));
    }
    // The messages in order, so that of equals the later one wins.
    std::size_t bestIndex = 0;
    // A game that goes on from the given one wins over a newer message without one; only if there
    // is none are other games and refusals weighed.
    for (const bool continuing : {true, false}) {
        for (std::size_t i = 0; i < games.size(); ++i) {
            const ReceivedGame& chosen = games[i];
            const bool counts = continuing
                                    ? chosen.kind == ReceivedGameKind::Game && chosen.continues
                                    : chosen.kind != ReceivedGameKind::NoGame;
            if (counts &&
                (best == nullptr || better(mail.messages[i], chosen, *best, games[bestIndex]))) {
                best = &mail.messages[i];
                bestIndex = i;
            }
        }
        if (best != nullptr) {
            bestGame = std::move(games[bestIndex]);
            break;
        }
    }
    // No message holds a game or a refusal: the header fields come from the last one and the game
    // stays as constructed.
    if (best == nullptr && !mail.messages.empty()) {
        best = &mail.messages.back();
    }
    mail.game = std::move(bestGame);
    if (best != nullptr) {
        mail.subject = best->subject;
        mail.from = best->from;
        mail.replyTo = best->replyTo;
        mail.date = best->date;
    }
}

}  // namespace

ReceivedMail readReceivedMail(std::string_view bytes) {
    ReceivedMail mail;
    if (bytes.size() > MaxMailBytes) {
        mail.tooLarge = true;
        return mail;
    }
    for (MailMessageText& text : readMailMessages(bytes)) {
        ReceivedMessage message;
        // The parts share one MailGames, so block numbers run on from part to part.
        for (const MailTextPart& part : text.parts) {
            addMailGames(message.games, part.text, part.attached);
        }
        message.subject = std::move(text.subject);
        message.from = std::move(text.from);
        message.replyTo = std::move(text.replyTo);
        message.date = text.date;
        mail.messages.push_back(std::move(message));
    }
    // Against an empty game, any game of at least one half-move counts as continuing.
    chooseFor(mail, {});
    return mail;
}

ReceivedMail receivedMailFor(const ReceivedMail& mail, const std::vector<MailMove>& game) {
    ReceivedMail chosen;
    chosen.tooLarge = mail.tooLarge;
    chosen.messages = mail.messages;
    chooseFor(chosen, game);
    return chosen;
}

}  // namespace varnel

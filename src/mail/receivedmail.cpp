/*
 * Reads the messages of a mail from last to first and returns the first game found that way, with
 * the headers of its message. Only NoGame is passed over, so a damaged block or two games in a
 * later message hide a good game in an earlier one.
 */
#include "mail/receivedmail.h"

#include <vector>

#include "mail/mailreader.h"

namespace varnel {

ReceivedMail readReceivedMail(std::string_view bytes) {
    ReceivedMail mail;
    // Checked before parsing, so an oversized mail is never read.
    if (bytes.size() > MaxMailBytes) {
        mail.tooLarge = true;
        return mail;
    }
    std::vector<MailMessageText> messages = readMailMessages(bytes);
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        ReceivedGame game = findReceivedGame(it->text);
        if (game.kind == ReceivedGameKind::NoGame) {
            continue;
        }
        mail.game = std::move(game);
        mail.subject = std::move(it->subject);
        mail.from = std::move(it->from);
        mail.replyTo = std::move(it->replyTo);
        mail.date = it->date;
        return mail;
    }
    // No message holds a game: the headers of the last one still say who wrote.
    if (!messages.empty()) {
        mail.subject = std::move(messages.back().subject);
        mail.from = std::move(messages.back().from);
        mail.replyTo = std::move(messages.back().replyTo);
        mail.date = messages.back().date;
    }
    return mail;
}

}  // namespace varnel

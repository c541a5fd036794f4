/*
 * Turns raw mail bytes, one mail or a whole mbox, into subject, sender, reply address, date and
 * readable text. The parser loop hands each message to textOf, which walks its part tree with
 * textParts; decodedPart turns each readable leaf into UTF-8 and then flattens HTML or rejoins
 * flowed lines. Pointers into GMime's tree are borrowed and hold only while the message does, so
 * everything kept is copied into the result first. The only state shared between calls is the flag
 * that guards GMime's initialisation.
 */
#include "mime/gmimemessages.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <utility>
#include <vector>

#include "mail/htmltext.h"
#include "mail/mailreader.h"

namespace varnel {

namespace {

// Parts nest no deeper than this in any mail a person sends; deeper ones are not searched.
constexpr int MaxPartDepth = 32;

void initGMime() {
    // Every parse comes through here; the flag lets the first one initialise GMime while
    // concurrent callers wait for it to finish.
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Holds a reference of a GObject and gives it up at the end of its life.
template <typename T>
class Ref {
  public:
    // Takes over the caller's reference without adding one, so it suits objects that come from a
    // "new" or "construct" call. A borrowed pointer from a getter must stay raw, or it would be
    // released twice.
    explicit Ref(T* object = nullptr) : m_object(object) {}
    ~Ref() {
        if (m_object != nullptr) {
            g_object_unref(m_object);
        }
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* get() const { return m_object; }

  private:
    T* m_object;
};

std::string lowerCase(std::string_view text) {
    std::string out(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 can be as plain char.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// RFC 3676: a line that ends in a blank goes on on the next line of the same quote depth; one
// blank at the start of a line was put there to stuff it. The result keeps the quote marks.
std::string unflowed(const std::string& text, bool deleteSpace) {
    std::string out;
    std::string paragraph;
    // -1 means that no paragraph is open; 0 is an open paragraph without quote marks.
    int paragraphDepth = -1;
    auto endParagraph = [&] {
        if (paragraphDepth >= 0) {
            out += std::string(static_cast<std::size_t>(paragraphDepth), '>');
            out += paragraphDepth > 0 ? " " : "";
            out += paragraph;
            out += '\n';
        }
        paragraph.clear();
        paragraphDepth = -1;
    };
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Only adjacent marks count: ">> x" has depth 2, while "> > x" has depth 1 and keeps "> x"
        // as its text. The stuffing blank goes after the marks, so a stuffed " >x" stays unquoted
        // text.
        int depth = 0;
        while (!line.empty() && line.front() == '>') {
            ++depth;
            line.remove_prefix(1);
        }
        if (!line.empty() && line.front() == ' ') {
            line.remove_prefix(1);
        }
        // A change of depth closes the paragraph even after a soft line, so a quote never runs
        // into the reply below it.
        if (paragraphDepth >= 0 && depth != paragraphDepth) {
            endParagraph();
        }
        paragraphDepth = depth;
        // The signature separator "-- " ends in a blank but counts as a hard line, or the
        // signature would be joined to it. Otherwise "> a " and "> b" give "> a b", or "> ab" with
        // deleteSpace.
        const bool soft = !line.empty() && line.back() == ' ' && line != "-- ";
        if (soft && deleteSpace) {
            line.remove_suffix(1);
        }
        paragraph += line;
        if (!soft) {
            endParagraph();
        }
        start = end + 1;
    }
    // A text whose last line is soft leaves its paragraph open; it is written here, with a line
    // end like the others.
    if (!paragraph.empty()) {
        endParagraph();
    }
    return out;
}

std::string firstMailbox(InternetAddressList* list) {
    if (list == nullptr) {
        return {};
    }
    const int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        // The first mailbox ends the search even when it has no address; a group without a usable
        // address is passed over.
        if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
            const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
            return addr != nullptr ? addr : "";
        }
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            const std::string inGroup =
                firstMailbox(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)));
            if (!inGroup.empty()) {
                return inGroup;
            }
        }
    }
    return {};
}

bool isHtml(GMimeObject* object) {
    GMimeContentType* type = g_mime_object_get_content_type(object);
    return type != nullptr && g_mime_content_type_is_type(type, "text", "html");
}

// A part a person reads: text/plain (also a part without a type, which is plain text) and
// text/html.
bool isReadText(GMimeObject* object) {
    GMimeContentType* type = g_mime_object_get_content_type(object);
    return type == nullptr || g_mime_content_type_is_type(type, "text", "plain") || isHtml(object);
}

std::string decodedPart(GMimePart* part) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (content == nullptr) {
        return {};
    }
    const Ref<GMimeStream> memory(g_mime_stream_mem_new());
    // Writing the content out undoes the transfer encoding (base64, quoted-printable), leaving
    // bytes still in the part's own charset. These must become UTF-8 before HTML or flowed text is
    // handled below.
    if (g_mime_data_wrapper_write_to_stream(content, memory.get()) < 0) {
        return {};
    }
    const GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory.get()));
    std::string raw(reinterpret_cast<const char*>(bytes->data), bytes->len);

    GMimeObject* object = GMIME_OBJECT(part);
    const char* charset = g_mime_object_get_content_type_parameter(object, "charset");
    std::string text = mailTextToUtf8(raw, charset != nullptr ? charset : "");
    if (isHtml(object)) {
        return htmlText(text);
    }
    const char* format = g_mime_object_get_content_type_parameter(object, "format");
    if (format != nullptr && lowerCase(format) == "flowed") {
        const char* delsp = g_mime_object_get_content_type_parameter(object, "delsp");
        text = unflowed(text, delsp != nullptr && lowerCase(delsp) == "yes");
    }
    return text;
}

// Of a multipart/alternative, the children to read: its text/plain part when it has one (the
// game block and the move list stand in it as written), else all of them.
std::vector<GMimeObject*> alternativesToRead(GMimeMultipart* multipart) {
    std::vector<GMimeObject*> children;
    for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i) {
        GMimeObject* child = g_mime_multipart_get_part(multipart, i);
        // The first plain or untyped child wins wherever it stands. Only direct children are
        // tested, so plain text inside a nested multipart does not displace its siblings.
        if (GMIME_IS_PART(child) && isReadText(child) && !isHtml(child)) {
            return {child};
        }
        children.push_back(child);
    }
    return children;
}

// Every part a person reads, depth first, without recursion (a hostile mail may nest deeply).
std::vector<MailTextPart> textParts(GMimeObject* top) {
    // depth counts every container passed and bounds the search; attached counts only the enclosed
    // messages. Plain text in a multipart of a forwarded mail can thus have depth 2 but attached
    // 1.
    struct Pending {
        GMimeObject* object;
        int depth;
        int attached;
    };
    std::vector<MailTextPart> parts;
    std::vector<Pending> stack;
    if (top != nullptr) {
        stack.push_back({top, 0, 0});
    }
    while (!stack.empty()) {
        const Pending pending = stack.back();
        stack.pop_back();
        GMimeObject* object = pending.object;
        if (GMIME_IS_MULTIPART(object)) {
            // A multipart at the limit is dropped with its children, but the rest of the stack is
            // still read.
            if (pending.depth >= MaxPartDepth) {
                continue;
            }
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            GMimeContentType* type = g_mime_object_get_content_type(object);
            std::vector<GMimeObject*> children;
            if (type != nullptr && g_mime_content_type_is_type(type, "multipart", "alternative")) {
                children = alternativesToRead(multipart);
            } else {
                for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i) {
                    children.push_back(g_mime_multipart_get_part(multipart, i));
                }
            }
            // Pushed in reverse because the stack yields the last one first: children A, B, C come
            // off as A, B, C, with all of A's subtree read before B.
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                stack.push_back({*it, pending.depth + 1, pending.attached});
            }
        } else if (GMIME_IS_MESSAGE_PART(object)) {
            GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
            if (inner != nullptr && pending.depth < MaxPartDepth) {
                // An enclosed message without a body pushes null, which fails the type checks and
                // is skipped.
                stack.push_back(
                    {g_mime_message_get_mime_part(inner), pending.depth + 1, pending.attached + 1});
            }
        } else if (GMIME_IS_PART(object) && isReadText(object)) {
            parts.push_back({decodedPart(GMIME_PART(object)), pending.attached, isHtml(object)});
        }
    }
    return parts;
}

MailMessageText textOf(GMimeMessage* message) {
    MailMessageText out;
    if (const char* subject = g_mime_message_get_subject(message)) {
        out.subject = subject;
    }
    out.from = firstMailbox(g_mime_message_get_from(message));
    out.replyTo = firstMailbox(g_mime_message_get_reply_to(message));
    // GMime reads the field by RFC 5322 and gives nothing for a date it cannot read.
    if (GDateTime* date = g_mime_message_get_date(message)) {
        out.date = static_cast<std::int64_t>(g_date_time_to_unix(date));
    }
    out.parts = textParts(g_mime_message_get_mime_part(message));
    // The first part that is not HTML wins, even from an enclosed message: an HTML mail forwarding
    // a plain one yields the forwarded text. With HTML alone, the first part serves.
    const auto plain = std::find_if(out.parts.begin(), out.parts.end(),
                                    [](const MailTextPart& part) { return !part.html; });
    if (plain != out.parts.end()) {
        out.text = plain->text;
    } else if (!out.parts.empty()) {
        out.text = out.parts.front().text;
    }
    return out;
}

std::vector<MailMessageText> parsed(std::string_view bytes, GMimeFormat format) {
    initGMime();
    std::vector<MailMessageText> messages;
    const Ref<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
    const Ref<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), format);
    GMimeParserOptions* options = g_mime_parser_options_new();
    // Headers in raw 8-bit text: UTF-8 when they are, else the Windows charset of old mailers.
    const char* fallback[] = {"UTF-8", "WINDOWS-1252", nullptr};
    g_mime_parser_options_set_fallback_charsets(options, fallback);
    while (!g_mime_parser_eos(parser.get())) {
        const Ref<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), options));
        // Messages read before a failure are kept. If there are none, the empty result makes
        // readMailMessages treat the bytes as plain text.
        if (message.get() == nullptr) {
            break;
        }
        messages.push_back(textOf(message.get()));
        // A single mail stops after one message; an mbox goes on to the end of the stream.
        if (format == GMIME_FORMAT_MESSAGE) {
            break;
        }
    }
    // The options are not a GObject, so Ref cannot hold them and they are freed by hand after the
    // loop.
    g_mime_parser_options_free(options);
    return messages;
}

}  // namespace

std::vector<MailMessageText> gmimeMessages(std::string_view bytes, bool mbox) {
    return parsed(bytes, mbox ? GMIME_FORMAT_MBOX : GMIME_FORMAT_MESSAGE);
}

}  // namespace varnel

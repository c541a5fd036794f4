// The text of an HTML part as a person reads it, for a reply that holds only HTML.
#include "mail/htmltext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnel {
namespace {

// Each row must match to the last byte. A text that is not empty ends in one line break even where
// the HTML has no block, and empty HTML gives an empty text.
TEST(HtmlText, ReadsWhatAPersonSees) {
    struct Row {
        const char* name;
        std::string html;
        std::string text;
    };
    // &#8364; is U+20AC, the bytes e2 82 ac. &nbsp; stays c2 a0 and is not folded like a plain
    // blank. Zero, the surrogate D800 and 1114112 (0x110000, one past the last code point) each
    // become U+FFFD, while an unknown name such as &bogus; stays as written.
    const std::vector<Row> rows = {
        {"paragraphs and line breaks", "<p>Your move.</p><p>1. e2-e4<br>2. g1-f3</p>",
         "Your move.\n1. e2-e4\n2. g1-f3\n"},
        {"blanks and source line breaks are one blank", "<div>1.\n   e2-e4,\t e7-e5 </div>",
         "1. e2-e4, e7-e5\n"},
        {"character references",
         "a &amp; b &lt;c&gt; &quot;d&quot; &#8364; &#x41;&nbsp;x &bogus; &amp",
         "a & b <c> \"d\" \xe2\x82\xac A\xc2\xa0x &bogus; &amp\n"},
        {"a reference that names no character", "&#0;&#xD800;&#1114112;",
         "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\n"},
        {"quotes nest", "New<blockquote>old<blockquote>older</blockquote>old again</blockquote>",
         "New\n> old\n>> older\n> old again\n"},
        {"script, style, head and comments are not read",
         "<head><title>T</title><style>p{}</style></head><script>x<y</script><!-- a -->b", "b\n"},
        {"pre keeps its lines", "<pre>VARNEL-GAME-BEGIN\nV1\n  M e2e4</pre>",
         "VARNEL-GAME-BEGIN\nV1\n  M e2e4\n"},
        {"a > inside a quoted attribute", "<a title=\"1>2\">x</a>", "x\n"},
        {"a tag without its end", "x<p class=", "x\n"},
        {"a comment without its end", "x<!-- y", "x\n"},
        {"upper-case tags", "<P>a<BR>b</P>", "a\nb\n"},
        {"nothing", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(htmlText(row.html), row.text);
    }
}

TEST(HtmlText, ManyOpenTagsAreReadInOnePass) {
    // Each "<" without its ">" would be looked at to the end of the text again.
    const std::string html = std::string(200000, '<') + "x";
    // The first "<" opens a tag that never ends, so nothing after it is text, not even the x.
    EXPECT_EQ(htmlText(html), "");
    const std::string quotes = std::string(200000, '"') + "<a";
    // Outside a tag quotes are plain text: 200000 of them and the closing line break make 200001,
    // and the unfinished "<a" adds nothing.
    EXPECT_EQ(htmlText(quotes).size(), 200001u);
}

}  // namespace
}  // namespace varnel

// The text a person reads in an HTML mail part, for the readers of a received game.
#pragma once

#include <string>
#include <string_view>

namespace varnel {

// The text of HTML (UTF-8): tags and comments dropped, the contents of script and style
// dropped, character references decoded (the named ones a mail program writes, and numeric
// ones), <br> and the ends of paragraphs, divisions, table rows, list items and headings as line
// ends, blanks and line breaks of the source as one blank (inside <pre> as they stand), and the
// lines of each <blockquote> quoted with "> ", one more for each level, as a plain reply quotes
// them. Lines end in LF. Reads any input in time in proportion to its size.
std::string htmlText(std::string_view html);

}  // namespace varnel

// The move lists of a received mail, read back from the lines the mail's move list shows:
// " 1. e2-e4, <tab>e7-e5", one line per move number.
#pragma once

#include <string_view>
#include <vector>

#include "mail/mailmove.h"

namespace varnel {

// Every move list in a decoded mail text, in the order they stand, each as its half-moves.
// A list starts at move number 1 and runs while the numbers follow one another; it ends after a
// number whose Black half is empty, and before a half-move it cannot read. The words may be
// separated by any blanks, tabs or line breaks (a mail program may turn the tab into blanks or
// join and re-wrap the lines) and stand behind reply quote marks. A move text is "e2-e4"; a
// promotion letter after it ("e7-e8=N", "e7-e8N", "e7-e8(N)", "e7-e8/n") is kept, since the list
// itself never shows one.
std::vector<std::vector<MailMove>> findMoveLists(std::string_view text);

}  // namespace varnel

/*
 * Puts the tool's name before a warning and flushes it at once.
 */
#include "headlessview.h"

#include <ostream>

namespace varnel::cli {

void StreamWarningDisplay::showWarning(const std::string& text) {
    m_stream << "varnel-cli: " << text << '\n';
    m_stream.flush();
}

}  // namespace varnel::cli

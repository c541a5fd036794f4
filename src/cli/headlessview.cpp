#include "headlessview.h"

#include <cstddef>
#include <ostream>

#include "core/types.h"

namespace varnel::cli {

void StreamWarningDisplay::showWarning(const std::string& text) {
    m_stream << "varnel-cli: " << text << '\n';
    m_stream.flush();
}

HeadlessView::HeadlessView(ErrorReporter& reporter, int promotionAnswer)
    : m_reporter(reporter), m_promotionAnswer(promotionAnswer), m_fileLabel(NormalFileLabel) {
    // The labels of a window that has just opened: the normal orientation. SwitchSides reads
    // them to tell which way to turn.
    for (int row = 0; row < 8; ++row) {
        m_rankLabels[static_cast<std::size_t>(row)] = {' ', static_cast<char>('0' + 8 - row)};
    }
}

std::string HeadlessView::rankLabelText(int row) const {
    if (row < 0 || row >= 8) {
        return {};
    }
    return m_rankLabels[static_cast<std::size_t>(row)];
}

void HeadlessView::setRankLabelText(int row, const std::string& text) {
    if (row >= 0 && row < 8) {
        m_rankLabels[static_cast<std::size_t>(row)] = text;
    }
}

void HeadlessView::reportError(const std::string& description, const std::string& procedure) {
    m_reporter.ReportError(description, procedure);
}

}  // namespace varnel::cli

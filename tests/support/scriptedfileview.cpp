/*
 * Stands in for the user and the windows: each method here that overrides the view first logs its
 * line in calls, then stores what it was given or takes the next scripted answer. The three
 * question methods share one pattern, popping the front of their own queue. With that queue empty
 * they copy the logged line to m_unscripted and return the cancelling answer, so the code under
 * test carries on.
 */
#include "scriptedfileview.h"

namespace varnel::testing {

std::vector<std::string> ScriptedFileView::callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& c : calls) {
        // Searching backwards from position 0 can match only at the start; an empty prefix matches
        // every call.
        if (c.rfind(prefix, 0) == 0) {
            out.push_back(c);
        }
    }
    return out;
}

void ScriptedFileView::setCaption(const std::string& text) {
    calls.push_back("setCaption " + text);
    caption = text;
}

void ScriptedFileView::setSaveEnabled(bool enabled) {
    calls.push_back(enabled ? "setSaveEnabled 1" : "setSaveEnabled 0");
    saveEnabled = enabled;
}

void ScriptedFileView::setTitleText(const std::string& text) {
    calls.push_back("setTitle " + text);
    title = text;
}

void ScriptedFileView::showWarning(const std::string& text) {
    calls.push_back("warning " + text);
    warnings.push_back(text);
}

SaveAnswer ScriptedFileView::askSave(const std::string& question) {
    calls.push_back("askSave " + question);
    if (saveAnswers.empty()) {
        m_unscripted.push_back(calls.back());
        return SaveAnswer::Cancel;
    }
    const SaveAnswer answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
}

std::optional<std::string> ScriptedFileView::chooseOpenFile() {
    calls.push_back("chooseOpenFile");
    if (openChoices.empty()) {
        m_unscripted.push_back(calls.back());
        return std::nullopt;
    }
    // A scripted nullopt is also a cancelled dialog, but one that leaves m_unscripted alone.
    auto choice = openChoices.front();
    openChoices.pop_front();
    return choice;
}

std::optional<std::string> ScriptedFileView::chooseSaveFile(const std::string& initialName) {
    calls.push_back("chooseSaveFile " + initialName);
    if (saveChoices.empty()) {
        m_unscripted.push_back(calls.back());
        return std::nullopt;
    }
    auto choice = saveChoices.front();
    saveChoices.pop_front();
    return choice;
}

}  // namespace varnel::testing

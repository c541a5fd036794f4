/*
 * Ties settings, error reporting and the game together; the game exists only after attachViews,
 * which must therefore run before game().
 */
#include "shell/application.h"

#include <cassert>

#include "app/supportcontacts.h"

namespace varnel {

Application::Application(std::string settingsPath)
    : m_reporter(m_warning, defaultSupportContacts()),
      m_settings(std::move(settingsPath),
                 [this](const std::string& description, const std::string& procedure) {
                     m_reporter.ReportError(description, procedure);
                 }) {
    // The reporter starts with default contacts because m_settings, which supplies these, needs it
    // for its own error callback.
    m_reporter.setContacts(supportContacts(m_settings));
}

Game& Application::attachViews(BoardView& board, MoveListView& list) {
    assert(!m_game.has_value());
    return m_game.emplace(board, list);
}

Game& Application::game() {
    assert(m_game.has_value());
    return *m_game;
}

}  // namespace varnel

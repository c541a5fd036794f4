#include "shell/application.h"

#include <cassert>

namespace varnel {

SupportContacts defaultSupportContacts() {
    return {"the Varnel issue tracker", "the Varnel developers",
            "the Varnel project's mailing list"};
}

Application::Application(std::string settingsPath)
    : m_reporter(m_warning, defaultSupportContacts()),
      m_settings(std::move(settingsPath),
                 [this](const std::string& description, const std::string& procedure) {
                     m_reporter.ReportError(description, procedure);
                 }) {
    SupportContacts contacts = defaultSupportContacts();
    const auto setting = [this](const char* key, std::string& field) {
        std::string value = m_settings.GetProfile("support", key);
        if (!value.empty()) {
            field = std::move(value);
        }
    };
    setting("telephone", contacts.telephone);
    setting("address", contacts.postalAddress);
    setting("email", contacts.email);
    m_reporter.setContacts(std::move(contacts));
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

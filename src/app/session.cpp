/*
 * Ties settings and game to one error reporter. It starts with default contacts because reading
 * the real ones from the settings may itself report an error.
 */
#include "app/session.h"

#include <utility>

#include "app/supportcontacts.h"

namespace varnel {

Session::Session(WarningDisplay& warnings, std::string settingsPath)
    : m_reporter(warnings, defaultSupportContacts()),
      m_settings(std::move(settingsPath),
                 [this](const std::string& description, const std::string& procedure) {
                     m_reporter.ReportError(description, procedure);
                 }),
      m_game(m_reporter) {
    m_reporter.setContacts(supportContacts(m_settings));
}

}  // namespace varnel

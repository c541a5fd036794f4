/*
 * Wires the settings and the game to one shared reporter.
 */
#include "app/session.h"

#include <utility>

#include "app/supportcontacts.h"

namespace varnel {

Session::Session(WarningDisplay& warnings, std::string settingsPath)
    : m_reporter(warnings, defaultSupportContacts()),
      m_settings(std::move(settingsPath), &m_reporter),
      m_game(m_reporter) {
    // Contacts are read through the settings, so the reporter starts with defaults.
    m_reporter.setContacts(supportContacts(m_settings));
}

}  // namespace varnel

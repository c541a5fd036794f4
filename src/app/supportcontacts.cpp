#include "app/supportcontacts.h"

#include <string>
#include <utility>

namespace varnel {

SupportContacts defaultSupportContacts() {
    return {"the Varnel issue tracker", "the Varnel developers",
            "the Varnel project's mailing list"};
}

SupportContacts supportContacts(const SettingsFile& settings) {
    SupportContacts contacts = defaultSupportContacts();
    // Read quietly: a settings file that cannot be read is told by the command that needs the
    // user's settings, once, and its warning then shows these defaults.
    const SettingsFile quiet(settings.path());
    const SettingsFile::Command oneReading(quiet);
    const auto setting = [&quiet](const char* key, std::string& field) {
        std::string value = quiet.GetProfile("support", key);
        if (!value.empty()) {
            field = std::move(value);
        }
    };
    setting("telephone", contacts.telephone);
    setting("address", contacts.postalAddress);
    setting("email", contacts.email);
    return contacts;
}

}  // namespace varnel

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
    const auto setting = [&settings](const char* key, std::string& field) {
        std::string value = settings.GetProfile("support", key);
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

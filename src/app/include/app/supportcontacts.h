#pragma once

#include "app/settingsfile.h"
#include "core/errorlog.h"

namespace varnel {

// The support contacts of the error message when the settings name none.
SupportContacts defaultSupportContacts();

// The contacts of section "support" of the settings (keys "telephone", "address", "email");
// each one the program's own default when the settings leave it empty. A file that cannot be
// read gives the defaults and is not reported here.
SupportContacts supportContacts(const SettingsFile& settings);

}  // namespace varnel

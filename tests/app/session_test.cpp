#include "app/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/mailsetup.h"
#include "app/supportcontacts.h"
#include "tempsettings.h"

namespace varnel {
namespace {

using mailtesting::TempSettings;

class RecordingWarnings : public WarningDisplay {
  public:
    std::vector<std::string> shown;
    void showWarning(const std::string& text) override { shown.push_back(text); }
};

// A run that starts with a settings file it cannot read (here a folder of that name) tells it
// once, with the support contacts the program names when the settings name none.
TEST(Session, AnUnreadableSettingsFileIsToldOnceAtTheStart) {
    TempSettings temp;
    std::filesystem::create_directories(temp.iniPath());
    RecordingWarnings warnings;
    Session session(warnings);
    {
        const SettingsFile::Command startUp(session.settings());
        session.MailAccount = loadMailAccount(session.settings());
    }
    ASSERT_EQ(warnings.shown.size(), 1u);
    const std::string& text = warnings.shown[0];
    EXPECT_NE(text.find(temp.iniPath().string()), std::string::npos) << text;
    EXPECT_NE(text.find(defaultSupportContacts().telephone), std::string::npos) << text;
    EXPECT_NE(text.find(defaultSupportContacts().email), std::string::npos) << text;
}

TEST(Session, TheSupportContactsComeFromTheSettings) {
    TempSettings temp;
    temp.setIni("[support]\ntelephone=555-0100\nemail=help@example.org\n");
    RecordingWarnings warnings;
    Session session(warnings);
    EXPECT_EQ(session.errors().contacts().telephone, "555-0100");
    EXPECT_EQ(session.errors().contacts().email, "help@example.org");
    EXPECT_EQ(session.errors().contacts().postalAddress, defaultSupportContacts().postalAddress);
    EXPECT_TRUE(warnings.shown.empty());
}

}  // namespace
}  // namespace varnel

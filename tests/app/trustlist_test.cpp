/*
 * Checks TrustList, which remembers commands and output files as numbered keys in the [trusted]
 * section of the settings file. trust() adds an entry under its TrustKind, isTrusted() asks for an
 * exact match within that kind, and entries() lists one kind. Since the entries live in the file,
 * a list made later on a new SettingsFile has to know them.
 */
#include "app/trustlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tempsettings.h"

namespace varnel {
namespace {

using mailtesting::TempSettings;

TEST(TrustList, RemembersEntriesExactly) {
    const std::vector<std::pair<const char*, std::string>> rows = {
        {"a plain command", "mutt -s Chess ann@example.org"},
        {"blanks at either end", "  padded command\t"},
        {"a percent sign", "notify --text=100%"},
        {"an escape that is text", "prog %41"},
        {"an equals sign and brackets", "a=b [c]"},
        {"UTF-8", "/home/jörg/Züge.txt"},
        {"a semicolon first", ";prog"},
    };
    for (const auto& [name, text] : rows) {
        SCOPED_TRACE(name);
        TempSettings temp;
        SettingsFile settings;
        {
            TrustList trust(settings);
            EXPECT_FALSE(trust.isTrusted(TrustKind::Program, text));
            trust.trust(TrustKind::Program, text);
        }
        // A fresh list on a fresh settings object: it lives in the file.
        SettingsFile again;
        TrustList trust(again);
        EXPECT_TRUE(trust.isTrusted(TrustKind::Program, text));
        EXPECT_EQ(trust.entries(TrustKind::Program), std::vector<std::string>{text});
        // The same text under the other kind must stay untrusted.
        EXPECT_FALSE(trust.isTrusted(TrustKind::OutputFile, text));
    }
}

TEST(TrustList, KeepsKindsApartAndListsEachOnce) {
    TempSettings temp;
    temp.setIni("[mail]\ntxtServer=s\n");
    SettingsFile settings;
    TrustList trust(settings);
    trust.trust(TrustKind::Program, "mutt");
    trust.trust(TrustKind::OutputFile, "/tmp/Mail.txt");
    trust.trust(TrustKind::Program, "xdg-open mail.txt");
    trust.trust(TrustKind::Program, "mutt");
    // An empty text is ignored and writes no key.
    trust.trust(TrustKind::OutputFile, "");
    EXPECT_EQ(trust.entries(TrustKind::Program),
              (std::vector<std::string>{"mutt", "xdg-open mail.txt"}));
    EXPECT_EQ(trust.entries(TrustKind::OutputFile), std::vector<std::string>{"/tmp/Mail.txt"});
    // Paths are told apart by case, as the file system tells them.
    EXPECT_FALSE(trust.isTrusted(TrustKind::OutputFile, "/tmp/mail.txt"));
    EXPECT_FALSE(trust.isTrusted(TrustKind::Program, ""));
    // Programs and files are numbered apart, and lines stand in the order they were added; the
    // second mutt uses up no number.
    EXPECT_EQ(temp.ini(),
              "[mail]\ntxtServer=s\n\n[trusted]\nprogram1=mutt\nfile1=/tmp/Mail.txt\n"
              "program2=xdg-open mail.txt\n");
}

TEST(TrustList, IgnoresKeysThatAreNotEntries) {
    TempSettings temp;
    temp.setIni("[trusted]\nprogram=x\nprogramme1=y\nprogram3=z\nfile2=\nPROGRAM9=w\n");
    SettingsFile settings;
    TrustList trust(settings);
    // program has no number, programme1 is another name and file2 has no value. PROGRAM9 counts,
    // because keys match without regard to case.
    EXPECT_EQ(trust.entries(TrustKind::Program), (std::vector<std::string>{"z", "w"}));
    EXPECT_TRUE(trust.entries(TrustKind::OutputFile).empty());
    trust.trust(TrustKind::Program, "new");
    // The new number is one above the highest in use, 9 + 1 = 10; the gaps below 9 are not filled.
    EXPECT_EQ(SettingsFile().GetProfile("trusted", "program10"), "new");
}

}  // namespace
}  // namespace varnel

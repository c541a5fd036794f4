#include "app/mailoptionsform.h"

#include <array>

#include "app/settingsfields.h"
#include "app/trustlist.h"

namespace varnel {

namespace {

constexpr const char* Section = "default";
constexpr const char* SanKey = "chkMoveListSan";

using DefaultField = SettingsField<MailOptions, MailMethod, std::string, bool>;

// The keys of section "default" in the order they are read and written; the recipient is the
// game's own and has no default.
const std::array<DefaultField, 7> DefaultFields{{
    {"optMail", &MailOptions::SendMethod},
    {"txtFile", &MailOptions::OutputFile},
    {"chkLaunch", &MailOptions::LaunchApp},
    {"txtApp", &MailOptions::AppPath},
    {"chkMoveList", &MailOptions::IncludeMoveList},
    {"chkCharBoard", &MailOptions::IncludeBoard},
    {"chkData", &MailOptions::IncludeData},
}};

// The texts of the options, which the form keeps as a mail option can hold them.
constexpr std::array<std::string MailOptions::*, 3> TextFields{
    &MailOptions::Recipient, &MailOptions::OutputFile, &MailOptions::AppPath};

MailOptions withOptionTexts(MailOptions options) {
    for (std::string MailOptions::*text : TextFields) {
        options.*text = mailOptionText(options.*text);
    }
    return options;
}

// A check box as the settings store it: " 1" checked, " 0" clear; read, any number but 0
// checks it. A stored method no button stands for selects SMTP.
void readDefault(const std::string& stored, MailMethod& method) {
    const auto number = static_cast<MailMethod>(profileNumber(stored));
    method = isKnownMethod(number) ? number : MailMethod::Smtp;
}
void readDefault(const std::string& stored, std::string& text) {
    text = mailOptionText(stored);
}
void readDefault(const std::string& stored, bool& checked) {
    checked = profileNumber(stored) != 0;
}

std::string defaultText(MailMethod method) {
    return profileNumberText(static_cast<int>(method));
}
std::string defaultText(const std::string& text) {
    return mailOptionText(text);
}
std::string defaultText(bool checked) {
    return profileNumberText(checked ? 1 : 0);
}

}  // namespace

// Drops double quotes and turns each CR and each LF into a blank, so CR LF gives two. Cleaning a
// cleaned text changes nothing, which lets OK compare its result with what Load noted.
std::string mailOptionText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '"') {
            continue;
        }
        out += (c == '\r' || c == '\n') ? ' ' : c;
    }
    return out;
}

bool mailMoveListInSan(const SettingsFile& settings) {
    return profileNumber(settings.GetProfile(Section, SanKey)) != 0;
}

MailOptionsForm MailOptionsForm::Load(const Game& game, const SettingsFile& settings) {
    MailOptionsForm form;
    form.moveListInSan = mailMoveListInSan(settings);
    if (game.MailOptionsSet) {
        form.values = withOptionTexts(game.MailOptions);
        form.loadedFromGame = true;
        form.loadedFile = form.values.OutputFile;
        form.loadedApp = form.values.AppPath;
        return form;
    }
    readSettingsFields(settings, Section, DefaultFields, form.values,
                       [](const std::string& stored, auto& value) { readDefault(stored, value); });
    return form;
}

void MailOptionsForm::OK(Game& game, SettingsFile& settings) const {
    game.MailOptions = withOptionTexts(values);
    game.MailOptionsSet = true;
    const MailOptions& o = game.MailOptions;

    // What the user typed here, or took from their own defaults, is theirs. A value left as a
    // game file brought it was only looked at, which is no confirmation.
    const SettingsFile::Command oneReading(settings);
    if (moveListInSan != mailMoveListInSan(settings)) {
        settings.WriteProfile(Section, SanKey, defaultText(moveListInSan));
    }
    TrustList trust(settings);
    if (!loadedFromGame || o.AppPath != loadedApp) {
        trust.trust(TrustKind::Program, o.AppPath);
    }
    if (!loadedFromGame || o.OutputFile != loadedFile) {
        trust.trust(TrustKind::OutputFile, o.OutputFile);
    }
}

void MailOptionsForm::MakeDefault(SettingsFile& settings) const {
    const SettingsFile::Command oneReading(settings);
    writeSettingsFields(settings, Section, DefaultFields, values,
                        [](const auto& value) { return defaultText(value); });
    settings.WriteProfile(Section, SanKey, defaultText(moveListInSan));
}

}  // namespace varnel

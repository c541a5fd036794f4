/*
 * Carries the mail options between the open game, section "default" of the settings and the fields
 * of a form. Load fills the form from the game when it has options of its own and from the user's
 * defaults otherwise; OK writes the fields to the game, and MakeDefault stores them as the new
 * defaults. Load also notes which program and file the game brought, and OK needs that note to
 * decide which of them the user has confirmed.
 */
#include "app/mailoptionsform.h"

#include <cstdint>

#include "app/trustlist.h"

namespace varnel {

namespace {

constexpr const char* Section = "default";

// A check box as the game file and the settings store it: 1 checked, 0 clear; read, any
// number but 0 checks it.
bool isChecked(int stored) {
    return stored != 0;
}
std::int16_t checkValue(bool checked) {
    return checked ? 1 : 0;
}

// A settings value outside 0 to 2, such as 7 or -1, becomes 0; unlike a game's odd number it is
// not kept.
int methodIndex(int stored) {
    return (stored >= 0 && stored <= 2) ? stored : 0;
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

MailOptionsForm MailOptionsForm::Load(const Game& game, const SettingsFile& settings) {
    MailOptionsForm form;
    if (game.MailOptionsSet) {
        const MailOptions& o = game.MailOptions;
        // A hand-edited file's method is shown as what it is, none of the three, rather than
        // as SMTP: OK without a choice keeps it.
        if (o.SendMethod >= 0 && o.SendMethod <= 2) {
            form.optMail = o.SendMethod;
        } else {
            form.optMail = NoMethod;
            form.unknownMethod = o.SendMethod;
        }
        form.txtInternet = mailOptionText(o.Recipient);
        form.txtFile = mailOptionText(o.OutputFile);
        form.chkLaunch = isChecked(o.LaunchApp);
        form.txtApp = mailOptionText(o.AppPath);
        form.chkMoveList = isChecked(o.IncludeMoveList);
        form.chkCharBoard = isChecked(o.IncludeBoard);
        form.chkData = isChecked(o.IncludeData);
        form.loadedFromGame = true;
        // Noted after cleaning, so that a quote removed while loading does not count as an edit by
        // the user in OK.
        form.loadedFile = form.txtFile;
        form.loadedApp = form.txtApp;
        return form;
    }
    // One reading serves the seven lookups. The recipient is not among the defaults, so
    // txtInternet keeps its initial value on this path.
    const SettingsFile::Command oneReading(settings);
    form.optMail = methodIndex(profileNumber(settings.GetProfile(Section, "optMail")));
    form.txtFile = mailOptionText(settings.GetProfile(Section, "txtFile"));
    form.chkLaunch = isChecked(profileNumber(settings.GetProfile(Section, "chkLaunch")));
    form.txtApp = mailOptionText(settings.GetProfile(Section, "txtApp"));
    form.chkMoveList = isChecked(profileNumber(settings.GetProfile(Section, "chkMoveList")));
    form.chkCharBoard = isChecked(profileNumber(settings.GetProfile(Section, "chkCharBoard")));
    form.chkData = isChecked(profileNumber(settings.GetProfile(Section, "chkData")));
    return form;
}

// The unknown number comes back only while nothing has been chosen: a game with method 5 loads as
// NoMethod, and OK writes 5 again. Choosing one of the three overrides it.
int MailOptionsForm::methodNumber() const {
    if (optMail == NoMethod && unknownMethod) {
        return *unknownMethod;
    }
    if (optMail == 0) {
        return 0;
    }
    if (optMail == 1) {
        return 1;
    }
    return 2;
}

void MailOptionsForm::OK(Game& game, SettingsFile& settings) const {
    MailOptions& o = game.MailOptions;
    o.SendMethod = static_cast<std::int16_t>(methodNumber());
    o.Recipient = mailOptionText(txtInternet);
    o.OutputFile = mailOptionText(txtFile);
    o.LaunchApp = checkValue(chkLaunch);
    o.AppPath = mailOptionText(txtApp);
    o.IncludeMoveList = checkValue(chkMoveList);
    o.IncludeBoard = checkValue(chkCharBoard);
    o.IncludeData = checkValue(chkData);
    game.MailOptionsSet = true;

    // What the user typed here, or took from their own defaults, is theirs. A value left as a
    // game file brought it was only looked at, which is no confirmation.
    const SettingsFile::Command oneReading(settings);
    TrustList trust(settings);
    if (!loadedFromGame || o.AppPath != loadedApp) {
        trust.trust(TrustKind::Program, o.AppPath);
    }
    if (!loadedFromGame || o.OutputFile != loadedFile) {
        trust.trust(TrustKind::OutputFile, o.OutputFile);
    }
}

// Stores no recipient. An unknown method number is written as it is, but Load turns it into 0 when
// it reads the defaults.
void MailOptionsForm::MakeDefault(SettingsFile& settings) const {
    const SettingsFile::Command oneReading(settings);
    settings.WriteProfile(Section, "optMail", profileNumberText(methodNumber()));
    settings.WriteProfile(Section, "txtFile", mailOptionText(txtFile));
    settings.WriteProfile(Section, "chkLaunch", profileNumberText(checkValue(chkLaunch)));
    settings.WriteProfile(Section, "txtApp", mailOptionText(txtApp));
    settings.WriteProfile(Section, "chkMoveList", profileNumberText(checkValue(chkMoveList)));
    settings.WriteProfile(Section, "chkCharBoard", profileNumberText(checkValue(chkCharBoard)));
    settings.WriteProfile(Section, "chkData", profileNumberText(checkValue(chkData)));
}

}  // namespace varnel

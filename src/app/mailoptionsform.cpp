#include "app/mailoptionsform.h"

#include <cstdint>

#include "core/types.h"
#include "app/trustlist.h"

namespace varnel {

namespace {

constexpr const char* Section = "default";

int checkValue(int stored) {
    return stored != 0 ? 1 : 0;
}

int methodIndex(int stored) {
    return (stored >= 0 && stored <= 2) ? stored : 0;
}

}  // namespace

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
    if (game.MailOptionsSet == TrueValue) {
        const MailOptions& o = game.MailOptions;
        form.optMail = methodIndex(o.SendMethod);
        form.txtInternet = mailOptionText(o.Recipient);
        form.txtFile = mailOptionText(o.OutputFile);
        form.chkLaunch = checkValue(o.LaunchApp);
        form.txtApp = mailOptionText(o.AppPath);
        form.chkMoveList = checkValue(o.IncludeMoveList);
        form.chkCharBoard = checkValue(o.IncludeBoard);
        form.chkData = checkValue(o.IncludeData);
        form.loadedFromGame = true;
        form.loadedFile = form.txtFile;
        form.loadedApp = form.txtApp;
        return form;
    }
    form.optMail = methodIndex(profileNumber(settings.GetProfile(Section, "optMail")));
    form.txtFile = mailOptionText(settings.GetProfile(Section, "txtFile"));
    form.chkLaunch = checkValue(profileNumber(settings.GetProfile(Section, "chkLaunch")));
    form.txtApp = mailOptionText(settings.GetProfile(Section, "txtApp"));
    form.chkMoveList = checkValue(profileNumber(settings.GetProfile(Section, "chkMoveList")));
    form.chkCharBoard = checkValue(profileNumber(settings.GetProfile(Section, "chkCharBoard")));
    form.chkData = checkValue(profileNumber(settings.GetProfile(Section, "chkData")));
    return form;
}

int MailOptionsForm::methodNumber() const {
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
    o.LaunchApp = static_cast<std::int16_t>(checkValue(chkLaunch));
    o.AppPath = mailOptionText(txtApp);
    o.IncludeMoveList = static_cast<std::int16_t>(checkValue(chkMoveList));
    o.IncludeBoard = static_cast<std::int16_t>(checkValue(chkCharBoard));
    o.IncludeData = static_cast<std::int16_t>(checkValue(chkData));
    game.MailOptionsSet = TrueValue;

    // What the user typed here, or took from their own defaults, is theirs. A value left as a
    // game file brought it was only looked at, which is no confirmation.
    TrustList trust(settings);
    if (!loadedFromGame || o.AppPath != loadedApp) {
        trust.trust(TrustKind::Program, o.AppPath);
    }
    if (!loadedFromGame || o.OutputFile != loadedFile) {
        trust.trust(TrustKind::OutputFile, o.OutputFile);
    }
}

void MailOptionsForm::MakeDefault(SettingsFile& settings) const {
    settings.WriteProfile(Section, "optMail", profileNumberText(methodNumber()));
    settings.WriteProfile(Section, "txtFile", mailOptionText(txtFile));
    settings.WriteProfile(Section, "chkLaunch", profileNumberText(checkValue(chkLaunch)));
    settings.WriteProfile(Section, "txtApp", mailOptionText(txtApp));
    settings.WriteProfile(Section, "chkMoveList", profileNumberText(checkValue(chkMoveList)));
    settings.WriteProfile(Section, "chkCharBoard", profileNumberText(checkValue(chkCharBoard)));
    settings.WriteProfile(Section, "chkData", profileNumberText(checkValue(chkData)));
}

}  // namespace varnel

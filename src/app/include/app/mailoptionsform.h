// The Mail Options window's logic on the values of its controls. The window fills a form with
// Load, lets the user edit it, and hands it back to OK or Make Default; Cancel simply drops it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/settingsfile.h"
#include "record/game.h"

namespace varnel {

struct MailOptionsForm {
    // The index of the selected option button optMail: 0 SMTP, 1 clipboard, 2 file; NoMethod
    // for none, when the game's options name a method no button stands for.
    static constexpr int NoMethod = -1;
    int optMail = 0;
    std::string txtInternet;
    std::string txtFile;
    bool chkLaunch = false;
    std::string txtApp;
    bool chkMoveList = false;
    bool chkCharBoard = false;
    bool chkData = false;  // the box that is never shown; carried through unchanged

    // The controls on opening: the game's options once they are set, else the user's defaults
    // from section "default" (read key by key in the order optMail, txtFile, chkLaunch, txtApp,
    // chkMoveList, chkCharBoard, chkData) with an empty recipient. A game's method outside 0 to 2
    // selects no button (NoMethod) and is kept in unknownMethod; a default outside 0 to 2
    // selects 0. A non-zero check value checks the box. Texts lose any double quote.
    static MailOptionsForm Load(const Game& game, const SettingsFile& settings);

    // OK: stores the controls into game.MailOptions and sets MailOptionsSet; GameDirty is left
    // alone. The program and the output file become ones this user has confirmed (see
    // TrustList), except a value that is still exactly what Load took from the game's options,
    // which keeps whatever standing it had.
    void OK(Game& game, SettingsFile& settings) const;

    // Make Default: the seven keys of section "default" in the order Load reads them, numbers
    // in the blank-led form (" 1"). Changes neither the game's options nor MailOptionsSet.
    void MakeDefault(SettingsFile& settings) const;

    // The send method that OK and Make Default store for optMail: 0, 1, the game's own unknown
    // method while no button is selected, or 2 for anything else.
    int methodNumber() const;

    // What Load took from the game's options; empty when it read the defaults or never ran.
    // OK uses these to tell a program or file typed here from one a game file brought.
    bool loadedFromGame = false;
    std::optional<std::int16_t> unknownMethod;
    std::string loadedFile;
    std::string loadedApp;
};

// text as a mail option can hold it: no double quote (the game file cannot carry one) and no
// line break (each option is one field of one line); a line break becomes a blank.
std::string mailOptionText(const std::string& text);

}  // namespace varnel

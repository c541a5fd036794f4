// The Mail Options window's logic on the values of its controls. The window fills a form with
// Load, lets the user edit it, and hands it back to OK or Make Default; Cancel simply drops it.
#pragma once

#include <string>

#include "app/settingsfile.h"
#include "record/game.h"

namespace varnel {

struct MailOptionsForm {
    // The controls' values. A method none of the three stands for (a hand-edited game file) is
    // shown with no button selected, and kept while none is chosen.
    MailOptions values;

    // The controls on opening: the game's options once they are set, else the user's defaults
    // from section "default" (read key by key in the order optMail, txtFile, chkLaunch, txtApp,
    // chkMoveList, chkCharBoard, chkData) with an empty recipient; a default method outside 0
    // to 2 is SMTP, and a non-zero check value checks the box. Texts lose any double quote.
    static MailOptionsForm Load(const Game& game, const SettingsFile& settings);

    // OK: stores the values into game.MailOptions and sets MailOptionsSet; GameDirty is left
    // alone. The program and the output file become ones this user has confirmed (see
    // TrustList), except a value that is still exactly what Load took from the game's options,
    // which keeps whatever standing it had.
    void OK(Game& game, SettingsFile& settings) const;

    // Make Default: the seven keys of section "default" in the order Load reads them, numbers
    // in the blank-led form (" 1"). Changes neither the game's options nor MailOptionsSet.
    void MakeDefault(SettingsFile& settings) const;

    // Mail Options' "Move list in SAN": the user's own setting, not the game's (a game file has
    // no field for it), kept in section "default" as chkMoveListSan by OK and Make Default
    // alike, and read by Load whatever the game.
    bool moveListInSan = false;

    // What Load took from the game's options; empty when it read the defaults or never ran.
    // OK uses these to tell a program or file typed here from one a game file brought.
    bool loadedFromGame = false;
    std::string loadedFile;
    std::string loadedApp;
};

// Whether the mail's move list is written in SAN (section "default", chkMoveListSan).
bool mailMoveListInSan(const SettingsFile& settings);

// text as a mail option can hold it: no double quote (the game file cannot carry one) and no
// line break (each option is one field of one line); a line break becomes a blank.
std::string mailOptionText(const std::string& text);

}  // namespace varnel

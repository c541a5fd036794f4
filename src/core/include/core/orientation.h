#pragma once

#include "core/gamecore.h"

namespace varnel {

// Turns the board by half a turn: letters and pictures of cell j and 63 - j are swapped through
// the HoldCell, the labels reversed, BoardFlipped taken from the file label, GameDirty set.
// A piece still held is put back on its origin first. While a pick-up is half done (a press
// is in its yields) the turn does nothing at all. Failures are reported under "SwitchSides".
void SwitchSides(GameCore& g);

}  // namespace varnel

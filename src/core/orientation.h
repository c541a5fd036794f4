#pragma once

#include "core/gamecore.h"

namespace varnel {

// Turns the board by half a turn: letters and pictures of cell j and 63 - j are swapped through
// the HoldCell, the labels reversed, BoardFlipped taken from the file label, GameDirty set.
// A piece still held is put back on its origin first.
void SwitchSides(GameCore& g);

}  // namespace varnel

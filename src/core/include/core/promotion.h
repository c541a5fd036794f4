#pragma once

#include <cstdint>
#include <string>

#include "core/gamecore.h"

namespace varnel {

// Places the pawn in the HoldCell that reached the top or bottom row on cell p as the piece
// chosen (live) or recorded (replay), and stores a live choice in the last record. A chooser
// closed without a choice counts as the queen; a recorded text is placed as it stands, and
// only one of the pawn's own four letters changes the square's picture. Called by
// glbDragDrop only, and reports under its name.
void promotePawn(GameCore& g, std::int16_t p);

// The letter of chooser image k (0 queen, 1 rook, 2 bishop, 3 knight): upper case when
// SideToMove is not 0 (White has just moved), else lower case. Empty for any other k.
std::string promotionLetter(int k, std::int16_t sideToMove);

}  // namespace varnel

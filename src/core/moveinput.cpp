#include "core/moveinput.h"

#include <cassert>
#include <cstddef>
#include <exception>
#include <string>

#include "core/moverules.h"
#include "core/promotion.h"
#include "core/squares.h"
#include "core/types.h"
#include "core/watchedstep.h"

namespace varnel {

namespace {

constexpr const char* MouseDownName = "glbMouseDown";
constexpr const char* DragDropName = "glbDragDrop";
constexpr const char* MouseUpName = "glbMouseUp";
constexpr const char* DragTimeoutName = "DragTimeout";

BoardCell& at(GameCore& g, int i) {
    return g.Cells.at(static_cast<std::size_t>(i));
}

// Indices reach the core from the window and from stored games; a bad one is told and refused
// before it can address anything.
bool acceptCellIndex(GameCore& g, int i, const char* procedure) {
    if (isPlayCell(i)) {
        return true;
    }
    reportFailure(g.view, CellIndexFault(i).what(), procedure);
    return false;
}

// Runs the move test that the letter in the hand calls for. A fault inside the test (a bad
// cell index, or any other failure) is reported under glbDragDrop and counts as a refusal;
// the tests change nothing before their last check, so a refusal leaves the board as it was.
bool judgeMove(GameCore& g, std::int16_t p) {
    try {
        const std::string& letter = at(g, HoldCell).Piece;
        if (letter == "R" || letter == "r") {
            return ValidRookMove(g, p) != FalseValue;
        }
        if (letter == "B" || letter == "b") {
            return ValidBishopMove(g, p) != FalseValue;
        }
        if (letter == "Q" || letter == "q") {
            return ValidQueenMove(g, p) != FalseValue;
        }
        if (letter == "N" || letter == "n") {
            return ValidKnightMove(g, p) != FalseValue;
        }
        if (letter == "K" || letter == "k") {
            return ValidKingMove(g, p) != FalseValue;
        }
        if (letter == "P" || letter == "p") {
            return ValidPawnMove(g, p) != FalseValue;
        }
        // A text that is no piece letter (a damaged promotion record put it on a cell) moves
        // without a test, as it always has.
        return true;
    } catch (const std::exception& e) {
        reportFailure(g.view, e.what(), DragDropName);
    } catch (...) {
        reportFailure(g.view, UnknownFailure, DragDropName);
    }
    return false;
}

// The en-passant record lives for exactly one move after the advance that made it: the move
// after the advance arms it, the move after that (or the next advance's own move) clears it.
void keepEnPassantRecord(GameCore& g) {
    if (g.EnPassantSquare != 0 && g.EnPassantLive == 0) {
        g.EnPassantLive = 1;
    } else if (g.EnPassantLive == 1) {
        g.EnPassantSquare = 0;
        g.EnPassantLive = 0;
    }
}

void restoreHeldPiece(GameCore& g, const char* procedure) {
    if (!g.holding) {
        return;
    }
    assert(!g.lifting);
    // The hold ends before the drag gesture does: ending the gesture may deliver a drop, and
    // that drop must find nothing in the hand, or the piece would land twice.
    g.holding = false;
    const std::int16_t origin = g.DragFrom;
    watchStep(g.view, procedure, [&] { g.view.endDrag(origin); });
    watchStep(g.view, procedure, [&] { g.view.showPiece(origin, at(g, HoldCell).Piece); });
    watchStep(g.view, procedure, [&] { at(g, origin).Piece = at(g, HoldCell).Piece; });
    watchStep(g.view, procedure, [&] { g.view.setDragTimer(false); });
}

}  // namespace

void putBackHeldPiece(GameCore& g) {
    restoreHeldPiece(g, DragTimeoutName);
}

void putBackHeldPiece(GameCore& g, const char* procedure) {
    restoreHeldPiece(g, procedure);
}

void abandonPickUp(GameCore& g, const char* procedure) {
    if (g.holding) {
        restoreHeldPiece(g, procedure);
        return;
    }
    if (!g.lifting) {
        return;
    }
    // The pick-up is suspended in one of its yields. It will see the new serial when it comes
    // back and stop there. Its origin has not lost its letter yet, only perhaps its picture.
    g.lifting = false;
    ++g.liftSerial;
    g.deferredDrop.reset();
    const std::int16_t origin = g.liftFrom;
    watchStep(g.view, procedure, [&] { g.view.endDrag(origin); });
    watchStep(g.view, procedure, [&] { g.view.showPiece(origin, at(g, origin).Piece); });
}

void glbMouseDown(GameCore& g, std::int16_t i) {
    if (!acceptCellIndex(g, i, MouseDownName)) {
        return;
    }
    // A press that arrives while a pick-up is half done (during its yields) would lift a second
    // piece before the first is in the hand; it is ignored.
    if (g.lifting) {
        return;
    }

    // Steps 1 and 2: is there a piece, and may the side to move take it? A piece on the
    // SpareCell belongs to either side. A failure while deciding ends the procedure.
    bool pickUp = false;
    const bool decided = watchStep(g.view, MouseDownName, [&] {
        const std::string& letter = at(g, i).Piece;
        pickUp = !letter.empty() && (i == SpareCell || IsBlackPiece(letter) == g.SideToMove);
    });
    if (!decided || !pickUp) {
        return;
    }

    // The hand holds one piece at a time: a piece still held (released off the grid a moment
    // ago) goes back to its origin rather than vanishing when the HoldCell is overwritten.
    restoreHeldPiece(g, MouseDownName);

    watchStep(g.view, MouseDownName, [&] { g.view.setDragIcon(i); });
    watchStep(g.view, MouseDownName, [&] {
        // A replay moves pieces without the mouse: there is no gesture to begin.
        if (g.ReplayMode != TrueValue) {
            g.view.beginDrag(i);
        }
    });
    watchStep(g.view, MouseDownName, [&] { g.view.showPiece(HoldCell, at(g, i).Piece); });

    g.lifting = true;
    g.liftFrom = i;
    g.deferredDrop.reset();
    const std::uint32_t serial = ++g.liftSerial;
    // A set-up that ran during a yield rebuilt the board under this pick-up and abandoned it.
    auto abandoned = [&] { return g.liftSerial != serial; };

    watchStep(g.view, MouseDownName, [&] { at(g, HoldCell) = at(g, i); });
    watchStep(g.view, MouseDownName, [&] { g.view.yield(); });
    if (abandoned()) {
        return;
    }
    watchStep(g.view, MouseDownName, [&] { g.view.showPiece(i, ""); });
    watchStep(g.view, MouseDownName, [&] { g.view.yield(); });
    if (abandoned()) {
        return;
    }
    watchStep(g.view, MouseDownName, [&] { at(g, i).Piece.clear(); });
    watchStep(g.view, MouseDownName, [&] { g.DragFrom = i; });
    watchStep(g.view, MouseDownName, [&] { g.view.setDragTimer(true); });

    g.lifting = false;
    g.holding = true;
    // A drop that the window delivered during the yields found the pick-up half done; it takes
    // effect now that the piece is really in the hand.
    if (g.deferredDrop) {
        const std::int16_t p = *g.deferredDrop;
        g.deferredDrop.reset();
        glbDragDrop(g, p);
    }
}

void glbDragDrop(GameCore& g, std::int16_t target) {
    if (!acceptCellIndex(g, target, DragDropName)) {
        return;
    }
    if (g.lifting) {
        // One drop per pick-up: a later one during the same yields is a stray.
        if (!g.deferredDrop) {
            g.deferredDrop = target;
        }
        return;
    }
    // Nothing in the hand: the time-out has already put the piece back, or this drop was
    // delivered for a gesture whose piece is gone. Either way there is nothing to place.
    if (!g.holding) {
        return;
    }
    // The drop ends the hold first, so a time-out arriving while it runs (the promotion chooser
    // lets the window handle events) finds nothing to put back.
    g.holding = false;

    std::int16_t p = target;
    watchStep(g.view, DragDropName, [&] { g.view.setSwitchVisible(false); });
    watchStep(g.view, DragDropName, [&] { g.view.setDragTimer(false); });

    // A drop on the origin and a drop of a piece from the SpareCell are no moves: not judged,
    // not recorded, and the turn stays.
    bool isMove = false;
    watchStep(g.view, DragDropName, [&] { isMove = g.DragFrom != SpareCell && g.DragFrom != p; });
    if (isMove) {
        if (judgeMove(g, p)) {
            watchStep(g.view, DragDropName, [&] { keepEnPassantRecord(g); });
            watchStep(g.view, DragDropName, [&] {
                if (g.ReplayMode != TrueValue && g.recorder != nullptr) {
                    g.recorder->addmove(g.DragFrom, p);
                }
            });
            watchStep(g.view, DragDropName,
                      [&] { g.SideToMove = static_cast<std::int16_t>(1 - g.SideToMove); });
            watchStep(g.view, DragDropName, [&] { g.GameDirty = TrueValue; });
        } else {
            watchStep(g.view, DragDropName, [&] { p = g.DragFrom; });
        }
    }

    // A pawn only ever reaches a last row by the tests, so the row alone calls for promotion,
    // whatever the colour and the orientation. A pawn from the SpareCell is promoted untested.
    bool promote = false;
    watchStep(g.view, DragDropName, [&] {
        const std::string& letter = at(g, HoldCell).Piece;
        promote = (letter == "P" || letter == "p") && ((p >= 0 && p <= 7) || (p >= 56 && p <= 63));
    });
    if (promote) {
        watchStep(g.view, DragDropName, [&] { promotePawn(g, p); });
        return;
    }
    watchStep(g.view, DragDropName, [&] { g.view.showPiece(p, at(g, HoldCell).Piece); });
    watchStep(g.view, DragDropName, [&] { at(g, p).Piece = at(g, HoldCell).Piece; });
}

void glbMouseUp(GameCore& g, std::int16_t i) {
    if (!acceptCellIndex(g, i, MouseUpName)) {
        return;
    }
    watchStep(g.view, MouseUpName, [&] { g.view.endDrag(i); });
}

void DragTimeout(GameCore& g) {
    // Whichever of drop and time-out comes first ends the hold; this one may come second (the
    // drop already placed the piece) or during a pick-up's yields (the timer of an earlier
    // hold), and then has nothing to do.
    if (g.lifting || !g.holding) {
        return;
    }
    restoreHeldPiece(g, DragTimeoutName);
}

}  // namespace varnel

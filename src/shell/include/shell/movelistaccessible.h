// The move list as assistive technology reads it: a list whose items are its lines, each named
// as the line reads ("1. e2-e4, e7-e5"), the line chosen while stepping through the game being
// the focused one. The factory is put in place by installMoveListAccessibility, which also tells
// the reader when lines come and go.
#pragma once

namespace varnel {

class MoveListWidget;

void installMoveListAccessibility(MoveListWidget& list);

}  // namespace varnel

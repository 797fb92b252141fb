// The pointer follows the mouse: pen over the sheet, hand over the table, the cards over the cup.
#include "core/yacht_window.h"

void TYachtWindow::EvMouseMove(UINT, POINT& point) {
  int x = point.x, y = point.y;
  if (ComputerTurnInProgress || Initialising) {
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
  } else if (y <= 6) {
    // The strip under the menu bar keeps the ordinary arrow.
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
  } else if (x >= 30 && x <= 120 && y >= 260 && y <= 424) {
    SetCursor(HandOverPending ? HandOverCursor : CupCursor);
  } else if (x >= 305) {
    SetCursor(SheetCursor);
  } else {
    SetCursor(TableCursor);
  }
}

// Which pointer shows where, at the bounds of its areas and in each state.
#include "game_fixture.h"

namespace {

class Pointer : public GameFixture {
protected:
  // Calls the mouse handler directly, so the answer depends only on the position and the window's
  // present state, with no message queue between.
  std::string At(int x, int y) {
    POINT p{x, y};
    W->EvMouseMove(0, p);
    HCURSOR c = SetCursor(nullptr); // read back what was set, then put it back
    SetCursor(c);
    return c ? c->Name : "null";
  }
};

TEST_F(Pointer, FollowsThePositionAtTheBoundsOfEachArea) {
  // The pairs straddle each edge: CURSOR_3 holds for x 30 to 120 and y 260 to 424, the arrow down
  // to y 6, and CURSOR_1 from x 305.
  struct Case {
    int X, Y;
    const char* Name;
  } const cases[] = {
      {30, 260, "CURSOR_3"},  {120, 424, "CURSOR_3"}, {121, 300, "CURSOR_2"}, {60, 259, "CURSOR_2"},
      {29, 300, "CURSOR_2"},  {60, 425, "CURSOR_2"},  {500, 6, "IDC_ARROW"},  {500, 7, "CURSOR_1"},
      {304, 100, "CURSOR_2"}, {305, 100, "CURSOR_1"}, {700, 450, "CURSOR_1"}, {10, 0, "IDC_ARROW"},
  };
  for (const Case& c : cases) EXPECT_EQ(At(c.X, c.Y), c.Name) << c.X << "," << c.Y;
}

TEST_F(Pointer, NextCardWhileAHandOverIsPendingAndHourglassWhileBusy) {
  NewGame(103);
  Click(80, 350);
  Click(400, RowTop(CatChoice) + 5);
  ASSERT_EQ(W->HandOverPending, 1);
  EXPECT_EQ(At(80, 300), "#4");
  EXPECT_EQ(At(400, 300), "CURSOR_1");
  // The flags are set by hand to hold a passing state still; busy wins over the pending hand-over
  // and over the arrow's strip at the top.
  W->ComputerTurnInProgress = 1;
  EXPECT_EQ(At(80, 300), "IDC_WAIT");
  EXPECT_EQ(At(400, 3), "IDC_WAIT");
  W->ComputerTurnInProgress = 0;
  W->Initialising = 1;
  EXPECT_EQ(At(200, 200), "IDC_WAIT");
}

} // namespace

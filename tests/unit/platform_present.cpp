// What the user sees when the program stops to wait is the platform's choice, not the host's:
// before a pause, a box or a dialog every pixel drawn so far has been handed to the backend.
#include "game_fixture.h"

namespace {

// Notes, at each wait, whether some window still held pixels the backend had not been given.
class WatchingBackend : public plat::HeadlessBackend {
public:
  using HeadlessBackend::HeadlessBackend;
  int Waits = 0, Unshown = 0;
  void WaitUntil(DWORD tick) override {
    Look();
    HeadlessBackend::WaitUntil(tick);
  }
  int MessageBox(plat::Window* owner, const std::string& text, const std::string& caption,
                 UINT type) override {
    Look();
    return HeadlessBackend::MessageBox(owner, text, caption, type);
  }
  void RunDialog(plat::Window* owner, plat::DialogModel& dialog) override {
    Look();
    HeadlessBackend::RunDialog(owner, dialog);
  }

private:
  void Look() {
    ++Waits;
    for (plat::Window* w : plat::AllWindows())
      if (!w->Destroyed && !IsRectEmpty(&w->Dirty)) ++Unshown;
  }
};

class Present : public GameFixture {
protected:
  std::unique_ptr<plat::HeadlessBackend> MakeBackend(int64_t seconds) override {
    return std::make_unique<WatchingBackend>(seconds);
  }
  WatchingBackend& Watching() { return *static_cast<WatchingBackend*>(Backend); }
};

TEST_F(Present, APauseABoxAndADialogComeAfterEverythingDrawnIsShown) {
  NewGame(101);   // dialogs over the board
  Click(80, 350); // a roll: drawing and pauses in turn
  Click(80, 350); // the empty cup's box
  EXPECT_TRUE(SawBox("There are no dice in the cup", ""));
  EXPECT_GT(Watching().Waits, 10);
  EXPECT_EQ(Watching().Unshown, 0);
}

} // namespace

// The coach's own window beside the board: best play after each roll, the cost of each
// decision, and a summary when the game ends. Drawn with the platform's windows and drawing, so
// the desktop, the page and dm-replay's pictures show the same pixels.
#pragma once

#include "coach/review.h"
#include "platform/platform.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace coach {

// The client area's size, and where the window goes: right of the board's window.
constexpr int WindowWidth = 360, WindowHeight = 434;
constexpr int WindowX = 650, WindowY = 0;

// The lettering of the window: small and plain, unlike the sheet's. (The web page's glyph table
// is made with it too.)
inline LOGFONT LetteringFont() {
  LOGFONT lf{};
  lf.lfHeight = -13;
  lf.lfWeight = FW_NORMAL;
  std::strncpy(lf.lfFaceName, "Liberation Sans", sizeof lf.lfFaceName - 1);
  return lf;
}

// Describes an action for a player: "keep 1 3 4", "throw all five", "score Full House (25)".
std::string Describe(const Action& a, const Faces& dice);
// A category's name as the sheet prints it, without its rule of underscores.
std::string CategoryName(int category);

class TCoachWindow : public TFrameWindow {
public:
  explicit TCoachWindow(const Review& review);
  ~TCoachWindow() override;

  const char* GetClassName() override { return "DicemereCoach"; }
  void Paint(HDC dc, bool erase, RECT& rect) override;
  // Draws the review as it is now, at once: the game tells its decisions inside handlers that
  // run long (the computer's whole turn), so waiting for a paint message would show nothing.
  void Redraw();
  // The client area's pixels (for pictures of the window).
  const plat::Framebuffer* Pixels() const;

private:
  void DrawAll(HDC dc);

  const Review& R;
  HFONT Font = nullptr;
};

// The coach as a program runs it: a solver, the review of the game, the window, and the
// game's decisions told to them. Start() makes the window (before the board's, so that the
// board has the keyboard); Stop() lets go of the window and the watching.
class Coach {
public:
  ~Coach() { Stop(); }
  // Each decision judged is also handed to onJudged, if given.
  void Start(std::function<void(const Judged&)> onJudged = {});
  void Stop();
  TCoachWindow* Window() { return Win.get(); }
  const Review* GetReview() const { return Rev.get(); }

private:
  std::unique_ptr<Solver> S;
  std::unique_ptr<Review> Rev;
  std::unique_ptr<TCoachWindow> Win;
};

} // namespace coach

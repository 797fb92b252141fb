// The game with a real audio output (into nothing, as fast as it can go): the piece's end
// is seen on the audio thread while the program's thread rolls the dice or holds a box open. The
// notice only waits in the queue: a roll's pauses handle no message, so the piece starts again
// once the roll is over; a box's own loop starts it while the box is up. Run under
// ThreadSanitizer too, where a drawing touched from the audio thread shows as a race.
#include "game_fixture.h"

#include "platform/sound/mmsystem.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

namespace {

// Holds the program's thread in its next pause or box until the audio thread has posted the
// piece's end. The hold watches the wakes the posting makes, counted without any ordering: a
// lock taken here would order the two threads and hide from the sanitizer a drawing touched from
// the audio thread.
class HoldingBackend : public plat::HeadlessBackend {
public:
  using HeadlessBackend::HeadlessBackend;
  void HoldUntilThePieceEnds() { Armed = Wakes.load(std::memory_order_relaxed); }
  bool Held = false; // the last hold saw the notice come
  void Wake() override { Wakes.fetch_add(1, std::memory_order_relaxed); }
  void WaitUntil(DWORD tick) override {
    Hold();
    HeadlessBackend::WaitUntil(tick);
  }
  int MessageBox(plat::Window* owner, const std::string& text, const std::string& caption,
                 UINT type) override {
    Hold();
    return HeadlessBackend::MessageBox(owner, text, caption, type);
  }

private:
  void Hold() {
    if (!Armed) return;
    // At most two minutes: the device takes blocks as fast as it can, so the game's piece of
    // ninety seconds passes in well under one even with the sanitizer on.
    for (int i = 0; i < 12000 && Wakes.load(std::memory_order_relaxed) == *Armed; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Held = Wakes.load(std::memory_order_relaxed) != *Armed;
    Armed.reset();
  }
  std::atomic<unsigned> Wakes{0};
  std::optional<unsigned> Armed;
};

class PieceEnds : public GameFixture {
protected:
  static void SetUpTestSuite() {
    ::setenv("DICEMERE_AUDIO", "1", 1);
    ::setenv("DICEMERE_AUDIO_OUTPUT", "null", 1);
    ::setenv("DICEMERE_AUDIO_BLOCK_MS", "0", 1);
  }
  std::unique_ptr<plat::HeadlessBackend> MakeBackend(int64_t seconds) override {
    return std::make_unique<HoldingBackend>(seconds);
  }
  HoldingBackend& Holding() { return *static_cast<HoldingBackend*>(Backend); }
  // Waits for an end of the piece, handling what comes meanwhile, and handles its notice: the
  // piece has just started again, so its next end is a whole piece away.
  void StartThePieceAfresh() {
    const uint64_t end = plat::MciEndOfPieceFrame();
    for (int i = 0; i < 12000 && plat::MciEndOfPieceFrame() == end; ++i) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(plat::MciEndOfPieceFrame(), end) << "the piece never ended";
    Pump(); // the notice is posted as the end is counted
  }
  int Plays() const { return CountRecords({{"mci", "play"}}); }
};

TEST_F(PieceEnds, DuringABoxOrARollTheNoticeWaitsForTheLoopThatMayHandleIt) {
  ASSERT_GE(Plays(), 1) << "the first paint starts the music";

  // A box: the game is not under way, so a click on the board says so. The box's loop starts
  // the piece again before the handler that opened it has returned.
  StartThePieceAfresh();
  Holding().HoldUntilThePieceEnds();
  int before = Plays();
  POINT p{80, 350};
  W->EvLButtonDown(1, p);
  ASSERT_TRUE(Holding().Held) << "the piece never ended";
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Plays(), before + 1);

  // A roll: its pauses handle nothing, so the piece starts again only after it.
  NewGame(101);
  StartThePieceAfresh();
  Holding().HoldUntilThePieceEnds();
  before = Plays();
  W->EvLButtonDown(1, p);
  ASSERT_TRUE(Holding().Held) << "the piece never ended";
  EXPECT_EQ(W->RollCount, 1);
  EXPECT_EQ(Plays(), before);
  Pump();
  EXPECT_EQ(Plays(), before + 1);
}

} // namespace

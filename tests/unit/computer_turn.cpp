// The computer's turns on the real window: whole games against it, checked against the plain
// rules decision by decision through its trace, and the guards that hold while its turn runs.
#include "computer/rules.h"
#include "computer/trace.h"
#include "core/invariants.h"
#include "game_fixture.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

// A headless backend that lets a test act while a message box is open, as a modal loop would
// deliver messages meanwhile.
class BoxHookBackend : public plat::HeadlessBackend {
public:
  using HeadlessBackend::HeadlessBackend;
  // Receives the caption of each box just before the base class handles it. While it is empty,
  // boxes behave as on the plain headless backend.
  std::function<void(const std::string&)> OnBox;
  int MessageBox(plat::Window* owner, const std::string& text, const std::string& caption,
                 UINT type) override {
    // The hook runs first, so whatever it does happens while the code that opened the box is still
    // waiting inside this call.
    if (OnBox) OnBox(caption);
    return HeadlessBackend::MessageBox(owner, text, caption, type);
  }
};

class ComputerTurn : public GameFixture {
protected:
  // Start calls this before the window exists and then moves the backend into the platform layer.
  // The raw pointer kept in Hook therefore owns nothing; it only lets a test set OnBox later.
  std::unique_ptr<plat::HeadlessBackend> MakeBackend(int64_t seconds) override {
    auto backend = std::make_unique<BoxHookBackend>(seconds);
    Hook = backend.get();
    return backend;
  }
  void SetUp() override {
    GameFixture::SetUp();
    // The observer captures this fixture, so TearDown has to remove it before the object goes
    // away. It only appends, so a test clears Decisions before the turn it wants to look at.
    computer::SetDecisionObserver(
        [this](const computer::DecisionNote& note) { Decisions.push_back(note); });
  }
  void TearDown() override {
    computer::SetDecisionObserver(nullptr);
    GameFixture::TearDown();
  }

  void ClickCup() { Click(80, 350); }
  // Returns 0 when the sheet is full, which is no category, since they count from 1. An open
  // category holds -1 because 0 is a real score for dice that do not fit.
  int FirstOpen(int seat) const {
    for (int c = 1; c <= NumCategories; ++c)
      if (W->ScoreSheets[seat].Scores[c] == -1) return c;
    return 0;
  }
  int Filled(int seat) const { return NumCategories - OpenCount(seat); }
  int OpenCount(int seat) const {
    int n = 0;
    for (int c = 1; c <= NumCategories; ++c) n += W->ScoreSheets[seat].Scores[c] == -1;
    return n;
  }
  // The human rolls once and fills the first open category.
  void HumanTurn() {
    // After a computer turn this one click both takes the cup back and throws, so no separate
    // hand-over step is needed. The assertion then makes sure the score lands on seat 1.
    ClickCup();
    ASSERT_EQ(W->CurrentPlayer, 1);
    Click(400, RowTop(FirstOpen(1)) + 5);
  }

  // Plays the computer's turn with the hand-over click and checks it decision by decision.
  void ComputerTurnChecked() {
    // The click below plays the computer's whole turn before it returns, so the sheet has to be
    // copied first to have something to compare with.
    ScoreSheet before = W->ScoreSheets[0];
    Effects.clear();
    Decisions.clear();
    ClickCup();
    // The count is taken after the click and includes the category just scored: a failure in the
    // computer's first turn reads "1 filled".
    SCOPED_TRACE("computer turn with " + std::to_string(Filled(0)) + " filled");
    EXPECT_EQ(W->CurrentPlayer, 0);
    EXPECT_EQ(W->ComputerTurnInProgress, 0);
    EXPECT_EQ(W->LastCategory, 0);
    // Exactly one category must have been filled, whatever the number of rolls.
    EXPECT_EQ(OpenCount(0), [&] {
      int n = 0;
      for (int c = 1; c <= NumCategories; ++c) n += before.Scores[c] == -1;
      return n - 1;
    }());

    const std::vector<computer::DecisionNote>& notes = Decisions;
    ASSERT_GE(notes.size(), 1u);
    ASSERT_LE(notes.size(), 3u);
    // The computer moves second, so its twelfth score ends the game. These checks hold only while
    // another turn is to follow and are skipped then.
    if (W->GameInProgress) {
      EXPECT_EQ(W->PreviousRollCount, static_cast<int>(notes.size()));
      EXPECT_EQ(W->HandOverPending, 1);
      EXPECT_EQ(CheckInvariants(*W), "");
    }
    std::vector<int> previousReturned;
    std::array<int16_t, NumDice> previousFaces{};
    for (size_t i = 0; i < notes.size(); ++i) {
      const computer::DecisionNote& note = notes[i];
      SCOPED_TRACE("decision after roll " + std::to_string(i + 1));
      EXPECT_EQ(note.Roll, static_cast<int>(i + 1));
      // Only the dice sent back were thrown again.
      for (int d = 0; i > 0 && d < NumDice; ++d) {
        // Returned holds die numbers from 1 while note.Dice counts from 0, hence d + 1. With {2,
        // 5} sent back, Dice[1] and Dice[4] may differ from the roll before and the other three
        // must not.
        bool thrown = std::find(previousReturned.begin(), previousReturned.end(), d + 1) !=
                      previousReturned.end();
        if (!thrown) { EXPECT_EQ(note.Dice[d], previousFaces[d]) << "die " << d + 1; }
      }
      // The rules are asked again using only what the note recorded, so the window's decision is
      // compared with a separate calculation on the same dice and open categories.
      computer::DiceView dice;
      for (int d = 0; d < NumDice; ++d) dice.Face[d] = note.Dice[d];
      computer::SheetView open;
      for (int c : note.Open) open.Open[c] = true;
      // Nothing is scored until the last decision, so every note of the turn must list the
      // categories that were open before it began.
      for (int c = 1; c <= NumCategories; ++c) EXPECT_EQ(open.Open[c], before.Scores[c] == -1);
      computer::ComputerDecision want =
          computer::DecideAfterRoll(dice, open, static_cast<int>(i + 1));
      EXPECT_EQ(note.Action, want.Action);
      bool last = i + 1 == notes.size();
      if (last) {
        // Together with the comparison of the actions above, this fixes the shape of a turn: the
        // last note scores and each earlier one returns dice.
        ASSERT_EQ(want.Action, computer::ComputerDecision::Score);
        int c = note.Category;
        EXPECT_EQ(c, want.Category);
        EXPECT_EQ(W->ScoreSheets[0].Scores[c], note.Value);
        EXPECT_EQ(before.Scores[c], -1);
        // The total grows by the category's value alone; no bonus is added on top.
        EXPECT_EQ(W->ScoreSheets[0].Total, before.Total + note.Value);
      } else {
        ASSERT_EQ(want.Action, computer::ComputerDecision::Return);
        previousReturned = note.Returned;
        EXPECT_EQ(previousReturned, want.Returned);
        EXPECT_FALSE(previousReturned.empty());
      }
      previousFaces = note.Dice;
    }
  }

  std::vector<computer::DecisionNote> Decisions;
  BoxHookBackend* Hook = nullptr;
};

class ComputerGames : public ComputerTurn, public testing::WithParamInterface<uint16_t> {};

TEST_P(ComputerGames, FollowTheRulesTurnByTurn) {
  NewGame(102);
  ASSERT_EQ(W->GameMode, 0);
  // Seeding after the game has started keeps anything drawn during the set-up from shifting the
  // dice, so each parameter stands for one repeatable game.
  W->Random.Seed(GetParam());
  for (int round = 1; round <= NumCategories; ++round) {
    HumanTurn();
    ComputerTurnChecked();
    // A fatal assertion inside a helper leaves only that helper. Without this check the loop would
    // play on from a broken state and bury the first failure.
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(W->GameInProgress, 0);
  EXPECT_EQ(OpenCount(0), 0);
  EXPECT_EQ(OpenCount(1), 0);
  EXPECT_TRUE(SawCaption("Game Over"));
}

INSTANTIATE_TEST_SUITE_P(Seeds, ComputerGames, testing::Values(1, 7, 42, 1234, 60000));

// The seed whose first roll of five dice on a free table gives the wanted faces.
uint16_t SeedForFirstRoll(const std::function<bool(const int faces[5])>& want) {
  // Tries seeds upwards and returns the lowest match. The counter is wider than the seed because a
  // 16-bit one would wrap from 0xFFFF to 0 and never end the loop.
  for (uint32_t s = 0; s <= 0xFFFF; ++s) {
    GameRandom r;
    r.Seed(static_cast<uint16_t>(s));
    bool occupied[NumPlaces + 1] = {};
    int faces[5];
    for (int& f : faces) {
      // The draws must come in the order of a real throw: a place, then a face, die by die. A
      // place already taken costs an extra draw, which moves every later face along the sequence,
      // so the retry has to be imitated too.
      int p = r.Range(NumPlaces);
      while (occupied[p]) p = r.Range(NumPlaces);
      occupied[p] = true;
      f = r.Range(6);
    }
    if (want(faces)) return static_cast<uint16_t>(s);
  }
  ADD_FAILURE() << "no seed gives those dice";
  return 0;
}

TEST_F(ComputerTurn, YachtOnTheFirstRollScoresAtOnceAndTheScoreStays) {
  uint16_t seed = SeedForFirstRoll(
      [](const int f[5]) { return f[0] == f[1] && f[1] == f[2] && f[2] == f[3] && f[3] == f[4]; });
  NewGame(102);
  HumanTurn();
  // The human's throw has already used its numbers and the score has cleared the table, so the
  // computer's first roll starts exactly where the seed search did.
  W->Random.Seed(seed);
  Effects.clear();
  Decisions.clear();
  ClickCup();
  EXPECT_EQ(Decisions.size(), 1u);
  EXPECT_EQ(W->ScoreSheets[0].Scores[CatYacht], 50);
  EXPECT_EQ(W->ScoreSheets[0].Total, 50);
  // The finished turn's roll count moves here while RollCount goes back to 0 for the next seat.
  EXPECT_EQ(W->PreviousRollCount, 1);
  EXPECT_EQ(W->HandOverPending, 1);
  EXPECT_EQ(W->RollCount, 0);

  // Neither correction reaches the computer's score.
  Command(CM_WRONGCATEGORY);
  Command(CM_GIVEBACKDICE);
  EXPECT_EQ(W->ScoreSheets[0].Scores[CatYacht], 50);
  EXPECT_EQ(W->ScoreSheets[0].Total, 50);
  EXPECT_EQ(W->HandOverPending, 1);
  EXPECT_EQ(W->CupCount, 5);
  EXPECT_EQ(DiceInCup(), 5);

  // The next click gives the cup back to the human and throws at once.
  ClickCup();
  EXPECT_EQ(W->CurrentPlayer, 1);
  EXPECT_EQ(W->RollCount, 1);
}

TEST_F(ComputerTurn, MessagesReachingTheGameDuringTheLastTurnChangeNothing) {
  NewGame(102);
  W->Random.Seed(99);
  // Stops one round short. The human's twelfth score follows the loop, leaving the computer a
  // single open category, so its next turn ends the game.
  for (int round = 1; round < NumCategories; ++round) {
    HumanTurn();
    ClickCup();
  }
  HumanTurn();
  ASSERT_EQ(OpenCount(0), 1);

  bool intruded = false;
  Hook->OnBox = [&](const std::string& caption) {
    // The flag is set before any message is sent, so a box opened by one of them would come back
    // here and return at once instead of sending them all again.
    if (intruded || caption != "Game Over") return;
    intruded = true;
    // The game is already over but the turn has not unwound yet. That is why the cup click below
    // must stay silent, whereas after a finished game it would bring up the "Start a new game"
    // box.
    EXPECT_EQ(W->ComputerTurnInProgress, 1);
    EXPECT_EQ(W->GameInProgress, 0);
    ScoreSheet seat0 = W->ScoreSheets[0], seat1 = W->ScoreSheets[1];
    int16_t last = W->LastCategory;
    size_t boxes = Effects.size();
    HWND h = W->GetHandle();
    // SendMessage calls the window procedure directly, so each message is handled inside the open
    // box; a posted one would wait in the queue.
    SendMessage(h, WM_LBUTTONDOWN, 1, MAKELPARAM(80, 350));
    SendMessage(h, WM_LBUTTONDOWN, 1, MAKELPARAM(400, RowTop(CatChoice) + 5));
    SendMessage(h, WM_MOUSEMOVE, 0, MAKELPARAM(400, 200));
    SendMessage(h, WM_COMMAND, CM_PLAYNEWGAME, 0);
    SendMessage(h, WM_COMMAND, CM_GIVEBACKDICE, 0);
    SendMessage(h, WM_COMMAND, CM_WRONGCATEGORY, 0);
    EXPECT_EQ(W->GameInProgress, 0);
    EXPECT_EQ(W->GameMode, 0);
    EXPECT_EQ(W->LastCategory, last);
    for (int c = 1; c <= NumCategories; ++c) {
      EXPECT_EQ(W->ScoreSheets[0].Scores[c], seat0.Scores[c]);
      EXPECT_EQ(W->ScoreSheets[1].Scores[c], seat1.Scores[c]);
    }
    EXPECT_EQ(W->ScoreSheets[0].Total, seat0.Total);
    // No box ("Start a new game") and no dialog came out of them.
    EXPECT_EQ(Effects.size(), boxes);
  };
  ClickCup();
  // The hook refers to locals of this test, so it is removed before they go out of scope.
  Hook->OnBox = nullptr;
  // Without this, a box that never appeared would skip every check in the hook and the test would
  // still pass.
  EXPECT_TRUE(intruded);
  EXPECT_EQ(OpenCount(0), 0);
  EXPECT_EQ(W->ComputerTurnInProgress, 0);
  EXPECT_EQ(W->LastCategory, 0);

  // After the game the corrections still do nothing.
  int16_t total = W->ScoreSheets[0].Total;
  Command(CM_WRONGCATEGORY);
  Command(CM_GIVEBACKDICE);
  EXPECT_EQ(OpenCount(0), 0);
  EXPECT_EQ(W->ScoreSheets[0].Total, total);
}

TEST_F(ComputerTurn, TestsLeaveTheirMarksOnTheWindowsDice) {
  // Fills dice 1 to 5 and gives every Keep the same old mark, so the checks show whether a search
  // sets marks, clears them or leaves them.
  auto set = [&](std::initializer_list<int> faces, int stale) {
    int i = 1;
    for (int f : faces) {
      W->Dice[i].Face = static_cast<int16_t>(f);
      W->Dice[i].Keep = static_cast<int16_t>(stale);
      W->Dice[i].PairFace1 = W->Dice[i].PairFace2 = 0;
      ++i;
    }
  };
  auto keeps = [&] {
    std::vector<int> k;
    for (int i = 1; i <= NumDice; ++i) k.push_back(W->Dice[i].Keep);
    return k;
  };
  set({3, 3, 3, 5, 6}, 0);
  // The search fails for want of a pair, yet the three threes stay marked.
  EXPECT_FALSE(W->FindFullHouse());
  EXPECT_EQ(keeps(), (std::vector<int>{1, 1, 1, 0, 0}));
  set({1, 1, 1, 5, 6}, 1);
  EXPECT_FALSE(W->FindSmallStraight());
  EXPECT_EQ(keeps(), (std::vector<int>{0, 0, 0, 0, 0}));
  set({2, 4, 2, 5, 6}, 0);
  EXPECT_FALSE(W->FindTwoPairs());
  EXPECT_EQ(keeps(), (std::vector<int>{1, 0, 1, 0, 0}));
  EXPECT_EQ(W->Dice[1].PairFace1, 2);
  set({6, 3, 6, 3, 1}, 0);
  // The pair faces are stored on die 1 only, lower face first: 3 then 6, although a six lies
  // first.
  EXPECT_TRUE(W->FindTwoPairs());
  EXPECT_EQ(W->Dice[1].PairFace1, 3);
  EXPECT_EQ(W->Dice[1].PairFace2, 6);
  for (int i = 2; i <= NumDice; ++i) EXPECT_EQ(W->Dice[i].PairFace1 + W->Dice[i].PairFace2, 0);
}

} // namespace

// The flow of a turn on the real window: rolls, dice into the cup, the corrections, the
// hand-over and the end of a game, with the pace the pauses give.
#include "core/invariants.h"
#include "game_fixture.h"

namespace {

class Turn : public GameFixture {
protected:
  // Centre of the square of die i where it lies.
  POINT DieCentre(int i) const {
    const TablePlace& p = W->TablePlaces[W->Dice[i].Place];
    return POINT{p.X + 25, p.Y + 25};
  }
  void ClickDie(int i) {
    POINT c = DieCentre(i);
    Click(c.x, c.y);
  }
  void ClickCup() { Click(80, 350); }
  void ClickCategory(int c) { Click(400, RowTop(c) + 5); }
  void ExpectInvariants() { EXPECT_EQ(CheckInvariants(*W), ""); }
};

TEST_F(Turn, NewGameResetsEverySeatAndTheBoard) {
  NewGame(101);
  EXPECT_EQ(W->GameInProgress, 1);
  EXPECT_EQ(W->GameMode, 1);
  EXPECT_EQ(W->CupCount, 5);
  for (int s = 0; s < NumSeats; ++s) {
    EXPECT_EQ(W->ScoreSheets[s].Total, 0);
    for (int c = 1; c <= NumCategories; ++c) EXPECT_EQ(W->ScoreSheets[s].Scores[c], -1);
  }
  for (int p = 1; p <= NumPlaces; ++p) EXPECT_EQ(W->TablePlaces[p].Occupied, 0);
  EXPECT_EQ(DiceInCup(), 5);
  ExpectInvariants();
}

TEST_F(Turn, FirstRollThrowsAllFiveOntoDifferentPlacesAtItsPace) {
  NewGame(101);
  DWORD before = GetTickCount();
  ClickCup();
  // Eight shake frames and three pauses in each of five rises, 50 ms each; drawing is free here.
  EXPECT_EQ(GetTickCount() - before, 8u * 50 + 5 * 3 * 50);
  EXPECT_EQ(W->RollCount, 1);
  EXPECT_EQ(W->CupCount, 0);
  EXPECT_EQ(W->MayScore, 1);
  EXPECT_EQ(DiceInCup(), 0);
  ExpectInvariants();
}

TEST_F(Turn, EmptyCupAndThreeRollLimitAreRefusedWithTheirBoxes) {
  NewGame(101);
  ClickCup();
  ClickCup();
  EXPECT_TRUE(SawBox("There are no dice in the cup", ""));
  EXPECT_EQ(W->RollCount, 1);
  for (int roll = 2; roll <= 3; ++roll) {
    ClickDie(1);
    EXPECT_EQ(W->CupCount, 1);
    ClickCup();
    EXPECT_EQ(W->RollCount, roll);
    ExpectInvariants();
  }
  Effects.clear();
  ClickDie(2);
  EXPECT_TRUE(SawBox("Choose a score category now", "Three roll limit"));
  Effects.clear();
  ClickCup();
  EXPECT_TRUE(SawCaption("Three roll limit"));
  EXPECT_EQ(W->CupCount, 0);
  ExpectInvariants();
}

TEST_F(Turn, GiveBackReturnsTheDiceToWhereTheyLay) {
  NewGame(101);
  ClickCup();
  Die first = W->Dice[1], third = W->Dice[3];
  ClickDie(1);
  ClickDie(3);
  EXPECT_EQ(W->CupCount, 2);
  ExpectInvariants();
  Command(CM_GIVEBACKDICE);
  EXPECT_EQ(W->CupCount, 0);
  EXPECT_EQ(W->Dice[1].Place, first.Place);
  EXPECT_EQ(W->Dice[1].Face, first.Face);
  EXPECT_EQ(W->Dice[3].Place, third.Place);
  ExpectInvariants();
  Effects.clear();
  ClickCup();
  EXPECT_TRUE(SawBox("There are no dice in the cup", ""));
}

TEST_F(Turn, GiveBackDoesNothingBeforeTheFirstRollOrAfterAScore) {
  NewGame(101);
  Command(CM_GIVEBACKDICE);
  EXPECT_EQ(W->CupCount, 5);
  ClickCup();
  ClickCategory(CatChoice);
  Command(CM_GIVEBACKDICE);
  EXPECT_EQ(W->CupCount, 5);
  EXPECT_EQ(DiceInCup(), 5);
  ExpectInvariants();
}

TEST_F(Turn, WrongCategoryTakesTheScoreBackWithTheDice) {
  NewGame(103); // two players
  ClickCup();
  ClickDie(2);
  ClickCup();
  Die dice[NumDice + 1];
  for (int i = 1; i <= NumDice; ++i) dice[i] = W->Dice[i];
  ClickCategory(CatChoice);
  EXPECT_EQ(W->HandOverPending, 1);
  EXPECT_GT(W->ScoreSheets[1].Total, 0);
  Command(CM_WRONGCATEGORY);
  EXPECT_EQ(W->ScoreSheets[1].Scores[CatChoice], -1);
  EXPECT_EQ(W->ScoreSheets[1].Total, 0);
  EXPECT_EQ(W->HandOverPending, 0);
  EXPECT_EQ(W->RollCount, 2);
  EXPECT_EQ(W->MayScore, 1);
  for (int i = 1; i <= NumDice; ++i) {
    EXPECT_EQ(W->Dice[i].Place, dice[i].Place);
    EXPECT_EQ(W->Dice[i].Face, dice[i].Face);
    EXPECT_EQ(W->Dice[i].InCup, 0);
  }
  ExpectInvariants();
  // Another category, then the hand-over click: the score can no longer be taken back.
  ClickCategory(CatOnes);
  ClickCup();
  EXPECT_EQ(W->CurrentPlayer, 2);
  EXPECT_EQ(W->RollCount, 1); // the hand-over click also throws the next seat's dice
  Command(CM_WRONGCATEGORY);
  EXPECT_NE(W->ScoreSheets[1].Scores[CatOnes], -1);
  ExpectInvariants();
}

TEST_F(Turn, OnePlayerWrongCategoryWorksUntilTheNextRoll) {
  NewGame(101);
  ClickCup();
  ClickCategory(CatYacht);
  EXPECT_EQ(W->HandOverPending, 0);
  Command(CM_WRONGCATEGORY);
  EXPECT_EQ(W->ScoreSheets[1].Scores[CatYacht], -1);
  ClickCategory(CatChoice);
  ClickCup();
  Command(CM_WRONGCATEGORY);
  EXPECT_NE(W->ScoreSheets[1].Scores[CatChoice], -1);
}

// Every edge of every click region, on the last pixel inside and the first outside. The board's
// geometry is written out here in pixels, not taken from the game's constants, so that a slip in
// either shows.
TEST_F(Turn, EveryClickRegionEndsAtItsEdges) {
  NewGame(101);
  ClickCup(); // all five dice on the table, the cup empty

  // The sheet: rows of 20 pixels every 24 from y = 75, in the column from x = 335 to 620. A
  // click that scores is taken back at once, so each probe finds the same board.
  auto scored = [&](int x, int y) {
    Click(x, y);
    int c = W->LastCategory;
    if (c != 0) Command(CM_WRONGCATEGORY);
    return c;
  };
  for (int c = 1; c <= NumCategories; ++c) {
    const int top = 75 + 24 * (c - 1), bottom = top + 19, middle = top + 10;
    struct Probe {
      int X, Y;
      bool Scores;
    } const probes[] = {
        {335, top, true},      {620, top, true},         {335, bottom, true},  {620, bottom, true},
        {477, top - 1, false}, {477, bottom + 1, false}, {334, middle, false}, {621, middle, false},
    };
    for (const Probe& p : probes)
      EXPECT_EQ(scored(p.X, p.Y), p.Scores ? c : 0) << "row " << c << " at " << p.X << "," << p.Y;
  }

  // The cup takes clicks from (30, 274) to (130, 424), both corners included; with the cup
  // empty, a click that reaches it says so.
  struct CupProbe {
    int X, Y;
    bool Reaches;
  } const cupProbes[] = {
      {30, 350, true},  {130, 350, true}, {100, 274, true},  {100, 424, true},  {30, 274, true},
      {130, 424, true}, {29, 350, false}, {131, 350, false}, {100, 273, false}, {100, 425, false},
  };
  for (const CupProbe& p : cupProbes) {
    Effects.clear();
    Click(p.X, p.Y);
    EXPECT_EQ(SawBox("There are no dice in the cup", ""), p.Reaches) << p.X << "," << p.Y;
  }

  // A die takes clicks on the 51 x 51 pixels from its place's corner to 50 past it, edges
  // included; a die taken goes back to its place before the next probe.
  for (int i = 1; i <= NumDice; ++i) {
    const int X = W->TablePlaces[W->Dice[i].Place].X, Y = W->TablePlaces[W->Dice[i].Place].Y;
    struct DieProbe {
      int X, Y;
      bool Takes;
    } const dieProbes[] = {
        {X, Y + 25, true},      {X + 50, Y + 25, true},  {X + 25, Y, true},
        {X + 25, Y + 50, true}, {X - 1, Y + 25, false},  {X + 51, Y + 25, false},
        {X + 25, Y - 1, false}, {X + 25, Y + 51, false},
    };
    for (const DieProbe& p : dieProbes) {
      Click(p.X, p.Y);
      EXPECT_EQ(W->Dice[i].InCup, p.Takes ? 1 : 0) << "die " << i << " at " << p.X << "," << p.Y;
      if (W->CupCount > 0) Command(CM_GIVEBACKDICE);
      ASSERT_EQ(W->CupCount, 0);
    }
  }
  ExpectInvariants();
}

TEST_F(Turn, ClickOnTheCupsTopEdgeRollsEvenOverPlace13) {
  NewGame(101);
  ClickCup();
  int rolls = W->RollCount;
  // Throw a die back so the cup is not empty, then click exactly on its top line.
  ClickDie(1);
  Click(30, 274);
  EXPECT_EQ(W->RollCount, rolls + 1);
}

TEST_F(Turn, ARowTakesOneScoreOnlyAfterARoll) {
  NewGame(101);
  // Before the turn's first roll no row takes a score.
  ClickCategory(CatOnes);
  EXPECT_EQ(W->ScoreSheets[1].Scores[CatOnes], -1);
  EXPECT_EQ(W->LastCategory, 0);

  ClickCup();
  ClickCategory(CatChoice);
  const int16_t choice = W->ScoreSheets[1].Scores[CatChoice], total = W->ScoreSheets[1].Total;
  ASSERT_NE(choice, -1);
  // Scored: the next row clicked before the next roll takes nothing.
  ClickCategory(CatOnes);
  EXPECT_EQ(W->ScoreSheets[1].Scores[CatOnes], -1);

  // After a new roll the filled row refuses a second score: nothing is written, the pen does
  // not pause, the turn goes on with its dice where they lie.
  ClickCup();
  const int16_t rolls = W->RollCount;
  DWORD before = GetTickCount();
  ClickCategory(CatChoice);
  EXPECT_EQ(W->ScoreSheets[1].Scores[CatChoice], choice);
  EXPECT_EQ(W->ScoreSheets[1].Total, total);
  EXPECT_EQ(W->LastCategory, 0);
  EXPECT_EQ(W->MayScore, 1);
  EXPECT_EQ(W->RollCount, rolls);
  EXPECT_EQ(GetTickCount(), before);
  EXPECT_EQ(DiceInCup(), 0);
  ExpectInvariants();
}

TEST_F(Turn, NothingTheComputersTurnDoesNotOwnActsDuringIt) {
  NewGame(101);
  ClickCup();
  ClickDie(1);
  ASSERT_EQ(W->CupCount, 1);
  const int16_t rolls = W->RollCount;
  W->ComputerTurnInProgress = 1; // as while its turn runs
  Effects.clear();
  ClickCup();
  ClickDie(2);
  ClickCategory(CatChoice);
  Command(CM_GIVEBACKDICE);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(W->RollCount, rolls);
  EXPECT_EQ(W->CupCount, 1);
  EXPECT_EQ(W->Dice[1].InCup, 1);
  EXPECT_EQ(W->Dice[2].InCup, 0);
  EXPECT_EQ(W->ScoreSheets[1].Scores[CatChoice], -1);

  W->ComputerTurnInProgress = 0;
  ClickCategory(CatChoice);
  ASSERT_EQ(W->LastCategory, CatChoice);
  W->ComputerTurnInProgress = 1;
  Command(CM_WRONGCATEGORY);
  EXPECT_NE(W->ScoreSheets[1].Scores[CatChoice], -1);
  W->ComputerTurnInProgress = 0;
  ExpectInvariants();
}

TEST_F(Turn, SoundOffScoresWithoutThePause) {
  NewGame(101);
  ClickCup();
  Command(CM_SOUNDOFF);
  DWORD before = GetTickCount();
  ClickCategory(CatChoice);
  DWORD silent = GetTickCount() - before;
  Command(CM_SOUNDON);
  ClickCup();
  before = GetTickCount();
  ClickCategory(CatOnes);
  DWORD withSound = GetTickCount() - before;
  EXPECT_EQ(withSound - silent, 1000u);
}

TEST_F(Turn, TwoPlayerGameEndsWhenTheSecondSeatFillsItsTwelfth) {
  NewGame(103);
  for (int turn = 0; turn < 2 * NumCategories; ++turn) {
    ASSERT_EQ(W->GameInProgress, 1);
    ClickCup(); // the hand-over click rolls for the next seat
    int seat = W->CurrentPlayer;
    for (int c = 1; c <= NumCategories; ++c) {
      if (W->ScoreSheets[seat].Scores[c] == -1) {
        ClickCategory(c);
        break;
      }
    }
    ExpectInvariants();
  }
  EXPECT_EQ(W->GameInProgress, 0);
  EXPECT_TRUE(SawCaption("Game Over"));
  for (int s = 1; s <= 2; ++s)
    for (int c = 1; c <= NumCategories; ++c) EXPECT_NE(W->ScoreSheets[s].Scores[c], -1);
  Effects.clear();
  ClickCup();
  EXPECT_TRUE(SawBox("Choose option from the Play menu", "Start a new game"));
  // The game is over: its last score cannot be taken back.
  const ScoreSheet last = W->ScoreSheets[2];
  Command(CM_WRONGCATEGORY);
  for (int c = 1; c <= NumCategories; ++c) EXPECT_EQ(W->ScoreSheets[2].Scores[c], last.Scores[c]);
  EXPECT_EQ(W->ScoreSheets[2].Total, last.Total);
}

TEST_F(Turn, RepaintDrawsNoMoreThanTheState) {
  NewGame(103);
  ClickCup();
  ClickCategory(CatChoice);
  ASSERT_EQ(W->HandOverPending, 1);
  Effects.clear();
  InvalidateRect(W->GetHandle(), nullptr, TRUE);
  Pump();
  // A paint during a pending hand-over shows the NEXT card over the cup.
  EXPECT_TRUE(SawRecord({{"cursor", "#4"}}));
  EXPECT_EQ(W->PicturesPending, 0);
}

} // namespace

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

TEST_F(Turn, ClicksOnTheSheetAndCupAtTheirEdges) {
  NewGame(101);
  ClickCup();
  struct Edge {
    int X, Y;
    bool Scores;
  } const edges[] = {{334, RowTop(CatYacht) + 1, false},
                     {335, RowTop(CatYacht), true},
                     {620, RowTop(CatLargeStraight) + 19, true},
                     {400, RowTop(CatSmallStraight) - 1, false}};
  for (const Edge& e : edges) {
    Command(CM_WRONGCATEGORY); // nothing to take back unless the last click scored
    int filledBefore = 0;
    for (int c = 1; c <= NumCategories; ++c) filledBefore += W->ScoreSheets[1].Scores[c] != -1;
    Click(e.X, e.Y);
    int filled = 0;
    for (int c = 1; c <= NumCategories; ++c) filled += W->ScoreSheets[1].Scores[c] != -1;
    EXPECT_EQ(filled - filledBefore, e.Scores ? 1 : 0) << e.X << "," << e.Y;
    if (e.Scores) ClickCup(); // a new roll to score again
  }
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

// The game: one main window that holds every piece of a game's state and handles every
// command, click, key and paint. Its member functions live in the file of the subsystem that
// owns them (core/, computer/, shell/, records/). It sits in core/, the lowest of them, so that
// each can include it without reaching above itself.
#pragma once

#include "core/state.h"
#include "platform/platform.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Menu command numbers.
enum MenuCommand : UINT {
  CM_MUSICON = 4,
  CM_MUSICOFF = 5,
  CM_PLAYNEWGAME = 101,
  CM_PLAYAGAIN = 102,
  CM_CURRENTTOTALS = 103,
  CM_TOPTENSCORES = 104,
  CM_GIVEBACKDICE = 106,
  CM_WRONGCATEGORY = 107,
  CM_QUIT = 126,
  CM_HELP = 127,
  CM_SOUNDON = 132,
  CM_SOUNDOFF = 133,
  CM_ABOUT = 134,
};

// The sound effects held in memory, in the order the game reads them.
enum SoundId : int {
  SoundCreak = 0,
  SoundMoreDice,
  SoundRattle2,
  SoundRattle1,
  SoundPen,
  SoundDiceCup,
  SoundManyDice,
  SoundOneDice,
  NumSounds
};
enum class SoundMode { Async, ToTheEnd };

struct SoundBuffer {
  std::vector<uint8_t> Memory;    // the buffer, of its fixed size
  long BytesRead = 0;             // how much of it the file filled
  plat::SoundBufferExtent Extent; // what the player was told of it; goes before Memory does
};

struct SheetDC;

class TYachtWindow : public TFrameWindow, public TMci {
public:
  TYachtWindow(TWindow* parent, const char* title);
  ~TYachtWindow() override;

  // ---- the members of the game, in their order -------------------------------------------
  Flag Initialising = 1;
  Flag PicturesPending = 1;
  UINT MusicDevice = 0;
  Flag MusicOn = 1;
  int16_t StepDelay = 0;
  Flag HandOverPending = 0;
  Flag GameInProgress = 0;
  Flag GameSetUp = 0;
  char PlayerNames[NumSeats][NameSize] = {};
  int16_t GameMode = 0;
  int16_t CurrentPlayer = 0;
  ScoreSheet ScoreSheets[NumSeats] = {};
  struct Standing {
    int16_t Seat;
    int16_t Score;
  } FinalPlace[5] = {};
  TopScoreRecord TopScoreTable[11] = {};
  // The totals this run entered into TopScoreTable that no save has yet put into the file,
  // in the order they were entered.
  std::vector<TopScoreRecord> UnsavedScores;
  char ScoreFilePath[300] = {};
  char ReportNames[NumSeats][NameSize] = {};
  int16_t PreviousTotals[NumSeats] = {};
  int16_t CupCount = 0;
  Flag ToRoll[DiceRoom + 1] = {}; // indexed 1 to 10
  int16_t SelectedDie = 0;
  int16_t RollCount = 0;
  int16_t PreviousRollCount = 0;
  Flag ComputerHasScored = 0;
  Flag ComputerTurnInProgress = 0;
  int16_t RollLimit = 3;
  Flag MayScore = 0;
  int16_t LastCategory = 0;
  Flag SoundOn = 1;
  HFONT SheetFont = nullptr;
  char AboutText[43] = {};
  char TypedKeys[6] = {};
  char TriggerWord[6] = {};
  int16_t TypedCount = 0;
  HCURSOR SheetCursor = nullptr;
  HCURSOR TableCursor = nullptr;
  HCURSOR CupCursor = nullptr;
  HCURSOR HandOverCursor = nullptr;
  HPALETTE GamePalette = nullptr;
  std::unique_ptr<TDib> DiePicture;
  std::unique_ptr<TDib> DieMask;
  std::array<std::unique_ptr<TBitmap>, DiceRoom + 1> DieBackgrounds;    // 1 to 10
  std::array<std::unique_ptr<TBitmap>, NumPlaces + 1> PlaceBackgrounds; // 1 to 20
  std::unique_ptr<TDib> TablePicture;
  std::unique_ptr<TDib> CupPicture;
  std::unique_ptr<TDib> CupMask;
  std::unique_ptr<TBitmap> CupBackground;
  // The table there with the cup at each of its three places, side by side; made at the first
  // shake after each painting of the board (ShakeFramesMade says whether they are).
  std::unique_ptr<TBitmap> ShakeFrames;
  bool ShakeFramesMade = false;
  std::unique_ptr<TDib> HandOverPicture;
  Die Dice[DiceRoom + 1] = {};                // 1 to 10
  TablePlace TablePlaces[NumPlaces + 1] = {}; // 1 to 20
  SoundBuffer SoundBuffers[NumSounds];
  char NameEntry[4][NameSize] = {}; // seats 1 to 4 at 0 to 3
  uint16_t PlayOptionBuffer[4] = {};
  uint16_t NumPlayersBuffer[5] = {};

  GameRandom Random;
  bool ResourcesReleased = false;
  // The score column as it is without scores (the table's patch with the labels written on
  // it), and the total line without its writing, drawn on first use: taking the writing off
  // either is a copy. Each keeps the columns from the leftmost one taken off to its right edge.
  std::unique_ptr<TBitmap> BlankSheet;
  std::unique_ptr<TBitmap> BlankTotalLine;
  // The columns [left, right) of the score column that scores were written in since it was
  // last drawn blank (empty when left >= right); all of it until it is first drawn.
  int ScoreInkLeft = 0, ScoreInkRight = 0x7FFF;
  int TotalInkLeft = 0, TotalInkRight = 0x7FFF; // the same for the total line
  // Each seat's label on the total line as first written there on the bare line.
  struct KeptLabel {
    std::string Text;
    std::unique_ptr<TBitmap> Bitmap;
  };
  KeptLabel TotalLabels[5];
  HPEN PipPen = nullptr;
  HBRUSH PipBrush = nullptr;
  // The part of a die where its pips go, as each face (1 to 6) was first drawn there, and
  // whether the table never shows through that part (0 until known, 1 never, -1 it may).
  std::array<std::unique_ptr<TBitmap>, 7> DrawnFaces;
  int FaceOpacity = 0;

  // ---- the class library's overrides -----------------------------------------------------
  bool Find(const MSG& msg, LRESULT& result) override;
  LRESULT MciNotify(WPARAM code, LPARAM device) override { return MusicNotify(code, device); }
  bool CanClose() override;
  const char* GetClassName() override;
  void GetWindowClass(WNDCLASS& wc) override;
  void Paint(HDC dc, bool erase, RECT& rect) override;

  // ---- handlers ----------------------------------------------------------------------------
  virtual LRESULT MusicNotify(WPARAM code, LPARAM device);
  virtual void EvLButtonDown(UINT keys, POINT& point);
  virtual void EvMouseMove(UINT keys, POINT& point);
  virtual void CmPlayNewGame();
  virtual void CmPlayAgain();
  virtual void CmGiveBackDice();
  virtual void CmWrongCategory();
  virtual void CmSoundOn();
  virtual void CmSoundOff();
  virtual void CmMusicOn();
  virtual void CmMusicOff();
  virtual void ShowCurrentTotals();
  virtual void CmTopTenScores();
  virtual void EvChar(UINT key, UINT repeatCount, UINT flags);
  virtual void CmQuit();
  virtual void CmHelp();
  virtual void CmAbout();

  // ---- scoring (core/scoring.cpp) ---------------------------------------------------------
  void ScoreYacht();
  void ScoreLargeStraight();
  void ScoreSmallStraight();
  void ScoreFourOfAKind();
  void ScoreFullHouse();
  void ScoreSixes();
  void ScoreFives();
  void ScoreFours();
  void ScoreThrees();
  void ScoreTwos();
  void ScoreOnes();
  void ScoreChoice();
  void ScoreCategory(int category); // the shared body of the twelve
  void ScoreThrough(int category);  // the category's own operation of the twelve, by number
  void CommitScore(int16_t value, int16_t rowTop);
  Flag AnyOpenCategory();

  // ---- turn flow (core/turn.cpp) ----------------------------------------------------------
  void MoveDieToCup();
  void RollDice();
  void ShowDiceOnTable(Flag restore);
  void EndTurn();
  void PassTurn();
  void ResetForNewGame();
  void PauseMs(int16_t ms);

  // ---- the dice and the cup drawn (shell/dice_drawing.cpp) --------------------------------
  // What lies under the cup when it is drawn at rest: left as it is, the table put back from
  // the saved patch first, or the table there saved first.
  enum class UnderCup { AsIs, Restore, Save };
  void DrawDie(HDC dc, HDC mem, int die, int x, int y, bool pips);
  bool FaceHidesTable(HDC mem);
  void DrawCup(HDC dc, int x, int y);
  void DrawCupAtRest(UnderCup under);
  void AnimateDieToCup(int die);                           // from its place into the cup
  void AnimateCupShake();                                  // the cup shaken before a throw
  void AnimateLanding(const Flag (&thrown)[DiceRoom + 1]); // the thrown dice onto their places
  void DrawDiceAtPlaces(const Flag (&shown)[DiceRoom + 1]);
  void DrawRollsLeft();
  void WriteScore(int16_t value, int16_t rowTop); // with the pen's sound

  // ---- computer player (computer/) ---------------------------------------------------------
  bool FindYacht();
  bool FindFourOfAKind();
  bool FindLargeStraight();
  bool FindSmallStraight();
  bool FindFullHouse();
  bool FindThreeOfAKind();
  bool FindTwoPairs();
  bool FindPair();
  void PlanYacht();
  void PlanFourOfAKind();
  void PlanLargeStraight();
  void PlanSmallStraight();
  void PlanFullHouse();
  void PlanThreeOfAKind();
  void PlanTwoPairs();
  void PlanPair();
  void PlanNoPattern();
  void ReturnUnkeptDice();
  void ChooseCategory();
  void PlayComputerTurn();

  // ---- palette, pictures and painting (shell/) --------------------------------------------
  HPALETTE BuildGamePalette(const RGBQUAD* colours, int count);
  bool MapToGamePalette(TDib& picture);
  void LoadPictures();
  HFONT CreateSheetFont();
  void DrawSheetValues(Flag erase);
  void DrawBlankPart(HDC dc, std::unique_ptr<TBitmap>& blank, int left, int top, int w, int h,
                     bool labels, int from, int to);
  void DrawBlankSheet(HDC dc);
  // The sheet's labels, the board's point x, y put at 0, 0 of dc.
  void WriteSheetLabels(HDC dc, int x, int y);
  void NoteScoreInk(int left, int right);
  void WriteTotalLabel(SheetDC& s, int seat, const std::string& label, int width);
  void DrawTotalLine(Flag erase);
  void DrawHandOverPicture();
  void MoveCheckMark(int position, UINT chosen, UINT partner);
  void ReleaseResources();

  // ---- sound and music (shell/sound.cpp) ---------------------------------------------------
  void LoadSounds();
  void PlaySoundEffect(SoundId sound, SoundMode mode);
  void PlayMusic(bool open);
  void ShowMciError(MCIERROR error);

  // ---- new game and records (records/) -----------------------------------------------------
  void RunDialogs();
  void BuildScoreFilePath();
  void LoadTopScores();
  void UpdateTopTen();
  void SaveTopScores();
  void ShowGameOver();
  void ComputeStandings();
  void ShowTopTen(bool update);
};

class TYachtApp : public TApplication {
public:
  TYachtApp() : TApplication("Dicemere") {}
  void InitMainWindow() override;
};

// The program's resources (resources/), registered by each entry before the window exists.
void RegisterGameResources();
// The command numbers the main window's response table handles, in its order.
std::vector<UINT> MainWindowCommands();
// The About box's text as the player reads it (the window keeps it scrambled).
std::string AboutMessage();

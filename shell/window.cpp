// The application and the main window: creation, the response table, the simple commands,
// the hidden message, and the orderly release of everything at the end.
#include "computer/trace.h"
#include "core/yacht_window.h"

#include <cstring>

namespace {

// The About text and the trigger word are kept lowered by this amount, so that neither shows
// as plain text in the program.
constexpr uint8_t ScrambleAmount = 0x2B;

// The subtraction wraps within a byte, and N counts the end zero, which is lowered as well: 'D'
// (0x44) becomes 0x19 and the zero becomes 0xD5. A scrambled text thus has no usable end until it
// is unscrambled.
template <size_t N> struct Scrambled {
  char Bytes[N] = {};
  constexpr Scrambled(const char (&text)[N]) {
    for (size_t i = 0; i < N; ++i)
      Bytes[i] = static_cast<char>(static_cast<uint8_t>(text[i]) - ScrambleAmount);
  }
};

constexpr Scrambled AboutConstant("Dicemere V3.0 - five dice on marble");
constexpr Scrambled TriggerConstant("roll5");
// The constructor copies both constants whole into fields of the window, end zero included. These
// limits stop a longer text at compile time; the present ones take 36 and 6 bytes.
static_assert(sizeof(AboutConstant.Bytes) <= 43);
static_assert(sizeof(TriggerConstant.Bytes) <= 6);

// The exact inverse of Scramble for every byte value, since both wrap: 0xD5 + 0x2B gives 0x100,
// kept as 0. Calls must come in pairs over the same bytes, because a second Unscramble would raise
// the text again.
void Unscramble(char* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i)
    bytes[i] = static_cast<char>(static_cast<uint8_t>(bytes[i]) + ScrambleAmount);
}
void Scramble(char* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i)
    bytes[i] = static_cast<char>(static_cast<uint8_t>(bytes[i]) - ScrambleAmount);
}

// Find looks messages up here, and MainWindowCommands lists the command entries from the same
// table, so a new menu command needs its line only once.
const TResponseEntry<TYachtWindow> ResponseTable[] = {
    DM_EV_LBUTTONDOWN(TYachtWindow, EvLButtonDown),
    DM_EV_MOUSEMOVE(TYachtWindow, EvMouseMove),
    DM_EV_COMMAND(TYachtWindow, CM_PLAYNEWGAME, CmPlayNewGame),
    DM_EV_COMMAND(TYachtWindow, CM_PLAYAGAIN, CmPlayAgain),
    DM_EV_COMMAND(TYachtWindow, CM_GIVEBACKDICE, CmGiveBackDice),
    DM_EV_COMMAND(TYachtWindow, CM_WRONGCATEGORY, CmWrongCategory),
    DM_EV_COMMAND(TYachtWindow, CM_SOUNDON, CmSoundOn),
    DM_EV_COMMAND(TYachtWindow, CM_SOUNDOFF, CmSoundOff),
    DM_EV_COMMAND(TYachtWindow, CM_MUSICON, CmMusicOn),
    DM_EV_COMMAND(TYachtWindow, CM_MUSICOFF, CmMusicOff),
    DM_EV_COMMAND(TYachtWindow, CM_CURRENTTOTALS, ShowCurrentTotals),
    DM_EV_COMMAND(TYachtWindow, CM_TOPTENSCORES, CmTopTenScores),
    DM_EV_CHAR(TYachtWindow, EvChar),
    DM_EV_COMMAND(TYachtWindow, CM_QUIT, CmQuit),
    DM_EV_COMMAND(TYachtWindow, CM_HELP, CmHelp),
    DM_EV_COMMAND(TYachtWindow, CM_ABOUT, CmAbout),
};

} // namespace

void TYachtApp::InitMainWindow() {
  auto* window = new TYachtWindow(nullptr, "Dicemere V3.0");
  SetMainWindow(window);
  window->AssignMenu(300);
}

TYachtWindow::TYachtWindow(TWindow* parent, const char* title)
    : TFrameWindow(parent, title), TMci() {
  // While this is set, EvMouseMove shows the wait cursor; the constructor leaves it set.
  Initialising = 1;
  MusicOn = 1;
  PicturesPending = 1;
  SoundOn = 1;
  RollLimit = 3;
  Attr.X = 0;
  Attr.Y = 0;
  Attr.W = 640;
  Attr.H = 480;

  Random.Seed(static_cast<uint16_t>(TimeNow() & 0xFFFF));
  SheetFont = CreateSheetFont();
  BuildScoreFilePath();
  LoadTopScores();

  TypedCount = 0;
  std::memcpy(AboutText, AboutConstant.Bytes, sizeof AboutConstant.Bytes);
  std::memcpy(TriggerWord, TriggerConstant.Bytes, sizeof TriggerConstant.Bytes);

  HINSTANCE instance = GetModule() ? GetModule()->GetInstance() : nullptr;
  SheetCursor = LoadCursor(instance, "CURSOR_1");
  TableCursor = LoadCursor(instance, "CURSOR_2");
  CupCursor = LoadCursor(instance, "CURSOR_3");
  HandOverCursor = LoadCursor(instance, 4);

  TablePicture = std::make_unique<TDib>(instance, TResId("BITMAP_12"));
  // The palette is made from the table picture's own colours, so they are read before the picture
  // itself is mapped. With fewer than 256 colours the rest stay zero: a 16-colour picture fills
  // entries 0 to 15 only.
  std::vector<RGBQUAD> colours(256);
  for (int i = 0; i < 256 && i < TablePicture->NumColors(); ++i)
    colours[i] = TablePicture->GetColor(i);
  GamePalette = BuildGamePalette(colours.data(), 256);
  MapToGamePalette(*TablePicture);

  for (int p = 1; p <= NumPlaces; ++p) {
    TablePlaces[p].X = PlaceCorners[p][0];
    TablePlaces[p].Y = PlaceCorners[p][1];
    TablePlaces[p].Occupied = 0;
  }
  for (int s = 0; s < 4; ++s) {
    std::strcpy(NameEntry[s], "Player 1");
    // Index 7 is the digit of "Player 1", so s = 2 gives "Player 3".
    NameEntry[s][7] = static_cast<char>('1' + s);
  }
  const uint16_t playOption[4] = {1, 0, 0, 0};
  const uint16_t numPlayers[5] = {1, 0, 0, 0, 0};
  // Both copies take the size of the destination, so these buffers may not grow beyond the 8 and
  // 10 bytes of the arrays above. The leading 1 marks the first choice as the one selected at the
  // start.
  std::memcpy(PlayOptionBuffer, playOption, sizeof PlayOptionBuffer);
  std::memcpy(NumPlayersBuffer, numPlayers, sizeof NumPlayersBuffer);
  for (int s = 1; s <= 4; ++s) PlayerNames[s][0] = 0;

  LoadSounds();
}

TYachtWindow::~TYachtWindow() {
  // Normally everything went when the window was destroyed; a window that never was (a test,
  // a failed start) lets go of it here.
  ReleaseResources();
  // ReleaseResources does not touch the palette, so it lasts until the window object itself goes.
  if (GamePalette) DeleteObject(GamePalette);
  GamePalette = nullptr;
}

// WM_DESTROY is caught ahead of the table, while the window's handle can still be used for the
// release. The answer is false, so the message does not count as handled here.
bool TYachtWindow::Find(const MSG& msg, LRESULT& result) {
  if (msg.message == WM_DESTROY) {
    ReleaseResources();
    return false;
  }
  return plat::rt::Search(*this, ResponseTable, msg);
}

std::vector<UINT> MainWindowCommands() {
  std::vector<UINT> ids;
  for (const auto& e : ResponseTable)
    if (e.Msg == WM_COMMAND) ids.push_back(e.Id);
  return ids;
}

const char* TYachtWindow::GetClassName() { return "TYachtWindow"; }

// The base fills the class first, then icon and cursor are replaced. With a class cursor, Windows
// would put that one back at each mouse movement, against the choice EvMouseMove makes.
void TYachtWindow::GetWindowClass(WNDCLASS& wc) {
  TFrameWindow::GetWindowClass(wc);
  wc.hIcon = LoadIcon(GetModule() ? GetModule()->GetInstance() : nullptr, "ICON_1");
  wc.hCursor = nullptr;
}

bool TYachtWindow::CanClose() {
  if (MessageBox(GetHandle(), "Do you want to quit?", "Quit", MB_YESNO) != IDYES) return false;
  // What the end releases is released when the window is really destroyed (WM_DESTROY), so
  // that a close that is called off afterwards leaves nothing in use that was let go.
  return true;
}

void TYachtWindow::ReleaseResources() {
  // Reached from WM_DESTROY and again from the destructor; the flag makes the second call return
  // at once.
  if (ResourcesReleased) return;
  ResourcesReleased = true;
  mciSendCommand(MusicDevice, MCI_STOP, MCI_WAIT, nullptr);
  mciSendCommand(MusicDevice, MCI_CLOSE, MCI_WAIT, nullptr);
  if (SheetFont) DeleteObject(SheetFont);
  SheetFont = nullptr;
  DiePicture.reset();
  DieMask.reset();
  for (auto& b : DieBackgrounds) b.reset();
  for (auto& b : PlaceBackgrounds) b.reset();
  TablePicture.reset();
  BlankSheet.reset();
  BlankTotalLine.reset();
  if (PipPen) DeleteObject(PipPen);
  if (PipBrush) DeleteObject(PipBrush);
  PipPen = nullptr;
  PipBrush = nullptr;
  for (auto& b : DrawnFaces) b.reset();
  FaceOpacity = 0;
  CupPicture.reset();
  CupMask.reset();
  CupBackground.reset();
  ShakeFrames.reset();
  ShakeFramesMade = false;
  for (auto& label : TotalLabels) label = {};
  HandOverPicture.reset();
  for (HCURSOR* c : {&SheetCursor, &TableCursor, &CupCursor, &HandOverCursor}) {
    if (*c) DestroyCursor(*c);
    *c = nullptr;
  }
  WinHelp(GetHandle(), "dm.hlp", HELP_QUIT, 2);
  // Stops a sound still playing asynchronously from memory, which must happen before the loop
  // below frees the buffers it reads.
  sndPlaySound(nullptr, 0);
  for (auto& b : SoundBuffers) {
    // The extent was made over the bytes in Memory, so it goes before they do. The emptied Memory
    // is also what PlaySoundEffect tests to stay silent from here on.
    b.Extent = {};
    b.Memory.clear();
    b.Memory.shrink_to_fit();
    b.BytesRead = 0;
  }
}

// Only Yes leads on to DestroyWindow, whose WM_DESTROY brings Find to ReleaseResources.
void TYachtWindow::CmQuit() {
  if (CanClose()) DestroyWindow(GetHandle());
}

void TYachtWindow::CmHelp() { WinHelp(GetHandle(), "dm.hlp", HELP_CONTENTS, 3); }

// Works on a local copy, so the constant stays scrambled and no window is needed.
std::string AboutMessage() {
  char text[sizeof AboutConstant.Bytes];
  std::memcpy(text, AboutConstant.Bytes, sizeof text);
  Unscramble(text, sizeof text);
  text[sizeof text - 1] = 0;
  return text;
}

void TYachtWindow::CmAbout() {
  Unscramble(AboutText, sizeof AboutText);
  AboutText[sizeof AboutText - 1] = 0;
  MessageBox(GetHandle(), AboutText, "About", MB_OK);
  // AboutText is readable only while the box is open. It must be lowered again, as the next
  // Unscramble, here or in EvChar, expects it so.
  Scramble(AboutText, sizeof AboutText);
}

void TYachtWindow::EvChar(UINT key, UINT, UINT) {
  if (ComputerTurnInProgress) return;
  TypedKeys[TypedCount] = static_cast<char>(key & 0xFF);
  ++TypedCount;
  // Keeps the index from passing 5: the fifth key goes to 4 and makes the count 5, the sixth goes
  // to 5 and would make it 6, so it falls back to 4 and the end zero is written there.
  if (TypedCount > 5) TypedCount = 4;
  TypedKeys[TypedCount] = 0;
  Unscramble(TriggerWord, sizeof TriggerWord);
  // Both fields end within their bytes here: TypedKeys has its zero at TypedCount, and the
  // trigger word's sixth byte is its zero.
  if (std::strncmp(TypedKeys, TriggerWord, sizeof TypedKeys) == 0) {
    Unscramble(AboutText, sizeof AboutText);
    MessageBox(GetHandle(), AboutText, "", MB_OK);
    Scramble(AboutText, sizeof AboutText);
    std::memset(TypedKeys, ' ', sizeof TypedKeys);
  }
  // Runs whether or not the keys matched, since the word was raised for the comparison in either
  // case.
  Scramble(TriggerWord, sizeof TriggerWord);
}

// The position counts the menu bar's entries from 0; the callers pass 2 for sound and 3 for music.
// The items are found by command, so their order within the menu does not matter.
void TYachtWindow::MoveCheckMark(int position, UINT chosen, UINT partner) {
  HMENU sub = GetSubMenu(GetMenu(GetHandle()), position);
  CheckMenuItem(sub, chosen, MF_BYCOMMAND | MF_CHECKED);
  CheckMenuItem(sub, partner, MF_BYCOMMAND | MF_UNCHECKED);
  DrawMenuBar(GetHandle());
}

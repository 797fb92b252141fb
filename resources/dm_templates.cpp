// The game's menu and dialog templates, and the registration of all its resources.
#include "platform/res/resources.h"
#include "platform/win/dialog.h"

// Keeps the game's menu and dialogs as constant tables, lists them by type and number, and hands
// that list to the platform together with a second one defined elsewhere. The entries hold the
// addresses of the tables, so the tables must live as long as the program. The help check calls
// the registration before it looks up menu 300.
extern const plat::ResourceEntry EmbeddedResources_dm[];
extern const size_t EmbeddedResourceCount_dm;

namespace {

// The templates are tables: one control a line, as a resource script has them.
// clang-format off

using plat::ControlKind;
using plat::DialogTemplate;
using plat::MenuTemplate;

// An entry with 0 opens a list of commands; Quit has a number and no list, so it acts from the bar
// itself. The help check compares these texts with the help: bar entries must stand in a heading,
// listed commands in bold, so a change here needs the same change there.
const MenuTemplate Menu300{
    300,
    {
        {0, "Play", {{101, "Play new game", {}}, {102, "Play again", {}}}},
        {0, "Oops!", {{106, "Give me back my dice!", {}}, {107, "I clicked the wrong category!", {}}}},
        {0, "Sound", {{132, "Sound on", {}}, {133, "Sound off", {}}}},
        {0, "Music", {{4, "Music on", {}}, {5, "Music off", {}}}},
        {0, "Scores", {{103, "Current Totals", {}}, {104, "Top Ten Scores", {}}}},
        {126, "Quit", {}},
        {0, "Help", {{127, "Help", {}}, {134, "About", {}}}},
    }};

constexpr DWORD ChoiceStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// DS_SETFONT goes with the font name and size that NameDialog gives; ChoiceStyle lacks it, and its
// dialogs pass a null font and 0.
constexpr DWORD NameStyle = WS_POPUP | WS_CAPTION | WS_THICKFRAME | DS_SYSMODAL | DS_SETFONT;
constexpr DWORD Radio = WS_TABSTOP;

// Only the first choice can be picked, as the other three start disabled. Control numbers need to
// be unique only within one dialog: 101 to 104 return in Dialog108.
const DialogTemplate Dialog101{101, "Choose an option", 18, 18, 142, 92, ChoiceStyle, nullptr, 0,
                               {
                                   {101, ControlKind::AutoRadioButton, "5-Dice Yacht", 6, 4, 66, 12, Radio},
                                   {102, ControlKind::AutoRadioButton, "5-Dice Double-Column Yacht", 6, 14, 107, 12, Radio | WS_DISABLED},
                                   {103, ControlKind::AutoRadioButton, "10-Dice Yacht", 6, 24, 57, 12, Radio | WS_DISABLED},
                                   {104, ControlKind::AutoRadioButton, "10-Dice Double-Column Yacht", 5, 34, 112, 12, Radio | WS_DISABLED},
                                   {1, ControlKind::PushButton, "Ok", 45, 56, 24, 14, WS_TABSTOP},
                               }};

// The button number does not give the player count: 102 is one player against the computer, so two
// players is 103.
const DialogTemplate Dialog108{108, "Number of players", 18, 18, 142, 92, ChoiceStyle, nullptr, 0,
                               {
                                   {101, ControlKind::AutoRadioButton, "One Player", 5, 4, 87, 12, Radio},
                                   {102, ControlKind::AutoRadioButton, "One Player vs Computer", 5, 16, 90, 12, Radio},
                                   {103, ControlKind::AutoRadioButton, "Two Players", 5, 28, 80, 12, Radio},
                                   {104, ControlKind::AutoRadioButton, "Three Players", 5, 40, 66, 12, Radio},
                                   {105, ControlKind::AutoRadioButton, "Four Players", 5, 52, 65, 12, Radio},
                                   {1, ControlKind::PushButton, "Ok", 35, 71, 24, 14, WS_TABSTOP},
                               }};

// The four name dialogs differ only in number and label, so the edit field is 101 in each.
DialogTemplate NameDialog(int id, const char* label) {
  return DialogTemplate{id, "Enter Name:", 26, 27, 142, 92, NameStyle, "Ariel", 12,
                        {
                            {-1, ControlKind::Static, label, 30, 22, 30, 8, SS_LEFT | WS_GROUP},
                            {101, ControlKind::Edit, "", 64, 20, 37, 12, ES_LEFT | WS_BORDER | WS_GROUP | WS_TABSTOP},
                            {1, ControlKind::DefPushButton, "&OK", 59, 56, 24, 14, WS_TABSTOP},
                        }};
}
// The dialog number is 103 plus the player's number, so player 4 has 107.
const DialogTemplate Dialog104 = NameDialog(104, "Player 1:");
const DialogTemplate Dialog105 = NameDialog(105, "Player 2:");
const DialogTemplate Dialog106 = NameDialog(106, "Player 3:");
const DialogTemplate Dialog107 = NameDialog(107, "Player 4:");

// A template missing from this list is never registered. Each number here repeats the one inside
// its template, and the two must agree.
const plat::ResourceEntry Templates[] = {
    {plat::ResourceType::Menu, nullptr, 300, &Menu300, sizeof Menu300},
    {plat::ResourceType::Dialog, nullptr, 101, &Dialog101, sizeof Dialog101},
    {plat::ResourceType::Dialog, nullptr, 104, &Dialog104, sizeof Dialog104},
    {plat::ResourceType::Dialog, nullptr, 105, &Dialog105, sizeof Dialog105},
    {plat::ResourceType::Dialog, nullptr, 106, &Dialog106, sizeof Dialog106},
    {plat::ResourceType::Dialog, nullptr, 107, &Dialog107, sizeof Dialog107},
    {plat::ResourceType::Dialog, nullptr, 108, &Dialog108, sizeof Dialog108},
};

// clang-format on
} // namespace

// Repeated calls do nothing, so any user of the resources may call this first.
void RegisterGameResources() {
  static bool done = false;
  if (done) return;
  done = true;
  plat::RegisterResources(Templates, sizeof Templates / sizeof Templates[0]);
  // The array is declared without a bound, so sizeof cannot count it as it does for Templates; the
  // count comes from its own constant.
  plat::RegisterResources(EmbeddedResources_dm, EmbeddedResourceCount_dm);
}

// The numbers written twice: the menu's command items against the commands the main window
// handles, and the dialog templates against the control objects and the result the game reads.
#include "game_fixture.h"
#include "platform/res/resources.h"

#include <set>

namespace {

class ResourceIds : public GameFixture {};

std::set<UINT> MenuCommands(const plat::MenuTemplate& m) {
  std::set<UINT> ids;
  for (const auto& top : m.Bar) {
    if (top.Id) ids.insert(top.Id);
    for (const auto& item : top.Items)
      if (item.Id) ids.insert(item.Id);
  }
  return ids;
}

TEST_F(ResourceIds, EveryMenuCommandIsHandledAndEveryHandledCommandIsInTheMenu) {
  const auto* r = plat::FindResource(plat::ResourceType::Menu, 300);
  ASSERT_NE(r, nullptr);
  const std::set<UINT> menu = MenuCommands(*static_cast<const plat::MenuTemplate*>(r->Data));
  const std::vector<UINT> handled = MainWindowCommands();
  EXPECT_EQ(menu, std::set<UINT>(handled.begin(), handled.end()));
  EXPECT_EQ(menu.size(), handled.size()) << "a command handled twice";
}

// Every dialog of a four-player set-up opens (its control objects find their controls) and ends
// with the result the game takes for success: the templates' OK buttons are IDOK.
TEST_F(ResourceIds, EveryDialogBindsItsControlsAndItsOkEndsWithOk) {
  for (int id : {101, 104, 105, 106, 107, 108}) {
    const auto* r = plat::FindResource(plat::ResourceType::Dialog, id);
    ASSERT_NE(r, nullptr) << id;
    bool ok = false;
    for (const auto& item : static_cast<const plat::DialogTemplate*>(r->Data)->Items)
      ok |= item.Id == IDOK && (item.Kind == plat::ControlKind::PushButton ||
                                item.Kind == plat::ControlKind::DefPushButton);
    EXPECT_TRUE(ok) << "dialog " << id << " has no OK button";
  }
  NewGame(105);
  for (int id : {101, 108, 104, 105, 106, 107})
    EXPECT_TRUE(SawRecord({{"dialog", id}, {"result", 1}})) << id;
  EXPECT_EQ(W->GameMode, 4);
}

// A control object whose id the template does not have (or has for another kind of control)
// would move its part of the buffer nowhere: the dialog is not made.
TEST_F(ResourceIds, AControlObjectWithoutItsControlStopsTheDialog) {
  struct Case {
    const char* Name;
    int Id;
    bool Radio;
  };
  for (const Case& c : {Case{"missing id", 102, false}, Case{"another kind", 101, true}}) {
    SCOPED_TRACE(c.Name);
    char buffer[9] = "Player 1";
    TDialog dialog(W, 104);
    if (c.Radio)
      new TRadioButton(&dialog, c.Id);
    else
      new TEdit(&dialog, c.Id, 9);
    dialog.SetTransferBuffer(buffer);
    EXPECT_EQ(dialog.Execute(), -1);
    EXPECT_TRUE(SawRecord({{"dialog", 104}, {"result", -1}, {"unbound", c.Id}}));
    EXPECT_TRUE(W->GetHandle()->Enabled);
  }
}

} // namespace

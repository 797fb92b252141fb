// Who deletes a dialog's controls: the dialog those made with new, their scope the others, and
// a control that goes first leaves the dialog's list. AddressSanitizer turns a double delete or
// a dialog reaching a gone control into a failure here.
#include "platform/win/dialog.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

int Alive = 0;

class CountedEdit : public TEdit {
public:
  CountedEdit(TDialog* parent, int id) : TEdit(parent, id, 8) { ++Alive; }
  ~CountedEdit() override { --Alive; }
};

TEST(Controls, ThoseMadeWithNewGoWithTheirDialog) {
  Alive = 0;
  {
    TDialog dialog(nullptr, 100);
    new CountedEdit(&dialog, 101);
    new CountedEdit(&dialog, 102);
    EXPECT_EQ(Alive, 2);
  }
  EXPECT_EQ(Alive, 0);
}

TEST(Controls, OneOnTheStackIsNotDeletedByItsDialog) {
  Alive = 0;
  {
    TDialog dialog(nullptr, 100);
    CountedEdit onStack(&dialog, 101); // goes first: leaves the dialog's list
    new CountedEdit(&dialog, 102);
  }
  EXPECT_EQ(Alive, 0);

  // The dialog goes first: the stack control outlives it untouched.
  auto dialog = std::make_unique<TDialog>(nullptr, 100);
  CountedEdit onStack(dialog.get(), 101);
  dialog.reset();
  EXPECT_EQ(Alive, 1);
  EXPECT_EQ(onStack.GetId(), 101);
}

TEST(Controls, OneDeletedByItsMakerLeavesTheDialog) {
  Alive = 0;
  {
    TDialog dialog(nullptr, 100);
    auto* early = new CountedEdit(&dialog, 101);
    new CountedEdit(&dialog, 102);
    delete early;
    EXPECT_EQ(Alive, 1);
  }
  EXPECT_EQ(Alive, 0);
}

} // namespace

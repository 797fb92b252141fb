// The desktop icon sets linked into the programs: their renditions are kept as runs of pixels,
// and read back exactly, or not at all when the set is damaged.
#include "game_fixture.h"
#include "platform/files/pixel_runs.h"
#include "platform/win/window_object.h"

#include <memory>
#include <string>
#include <vector>

namespace {

struct Picture {
  const char* What;
  int Size;
  std::vector<uint32_t> Px;
};

std::vector<Picture> Pictures() {
  std::vector<Picture> all;
  all.push_back({"flat", 128, std::vector<uint32_t>(128 * 128, 0xFF336699u)});
  Picture noise{"no two alike", 13, {}};
  for (uint32_t i = 0; i < 13 * 13; ++i) noise.Px.push_back(i * 2654435761u);
  all.push_back(noise);
  all.push_back({"one pixel", 1, {0x80FFFFFFu}});
  // Runs and single pixels by turns, each run in a colour of its own, with runs of one and two
  // past the longest a byte can say.
  Picture mixed{"mixed", 24, {}};
  const int lengths[] = {1, 2, 129, 130, 131, 1, 1, 3, 60};
  for (uint32_t k = 0; mixed.Px.size() < 24 * 24; ++k)
    for (int i = 0; i < lengths[k % 9] && mixed.Px.size() < 24 * 24; ++i)
      mixed.Px.push_back(0xFF000000u | (k * 0x010203u));
  all.push_back(mixed);
  // Pixels alike in pairs then alone: the ends of literal stretches.
  Picture pairs{"pairs", 16, {}};
  for (uint32_t i = 0; pairs.Px.size() < 16 * 16; ++i) {
    pairs.Px.push_back(i);
    if (i % 3 == 0 && pairs.Px.size() < 16 * 16) pairs.Px.push_back(i);
  }
  all.push_back(pairs);
  return all;
}

std::vector<uint8_t> SetOf(const std::vector<Picture>& pictures) {
  std::vector<uint8_t> set;
  plat::AppendLe16(set, static_cast<uint16_t>(pictures.size()));
  for (const Picture& p : pictures) {
    plat::AppendLe16(set, static_cast<uint16_t>(p.Size));
    plat::AppendPixelRuns(set, p.Px.data(), p.Px.size());
  }
  return set;
}

TEST(IconSets, EveryRenditionComesBackPixelForPixel) {
  const std::vector<Picture> pictures = Pictures();
  const std::vector<uint8_t> set = SetOf(pictures);
  std::vector<plat::IconObject::Rendition> read;
  ASSERT_TRUE(plat::ParseIconSizes(set.data(), set.size(), read));
  ASSERT_EQ(read.size(), pictures.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_EQ(read[i].Size, pictures[i].Size) << pictures[i].What;
    EXPECT_EQ(read[i].Pixels, pictures[i].Px) << pictures[i].What;
  }
  // What the runs are for: a flat picture takes a few bytes for each 129 pixels.
  const std::vector<uint8_t> flat = SetOf({pictures[0]});
  EXPECT_LT(flat.size(), 128 * 128 * 4 / 20);
}

TEST(IconSets, ASetCutShortOrWithARunTooLongAddsNothing) {
  const std::vector<uint8_t> set = SetOf(Pictures());
  std::vector<plat::IconObject::Rendition> read(1); // what was there stays
  for (size_t cut = 0; cut < set.size(); ++cut) {
    ASSERT_FALSE(plat::ParseIconSizes(set.data(), cut, read)) << cut;
    ASSERT_EQ(read.size(), 1u);
  }
  // A one-pixel rendition whose run says two.
  std::vector<uint8_t> over;
  plat::AppendLe16(over, 1);
  plat::AppendLe16(over, 1);
  over.push_back(0x80);
  plat::AppendLe32(over, 0xFFFFFFFFu);
  EXPECT_FALSE(plat::ParseIconSizes(over.data(), over.size(), read));
  // ... and one whose literal stretch says two.
  over.resize(4);
  over.push_back(0x01);
  plat::AppendLe32(over, 1);
  plat::AppendLe32(over, 2);
  EXPECT_FALSE(plat::ParseIconSizes(over.data(), over.size(), read));
  EXPECT_EQ(read.size(), 1u);
}

class ProgramIcons : public GameFixture {};

// The sets the build links into the game read back whole: the game's window icon at every size
// it offers the docks, and the help viewer's at every size of the icon theme.
TEST_F(ProgramIcons, TheLinkedSetsReadBackAtEverySize) {
  const struct {
    const char* Name;
    std::vector<int> Sizes;
  } icons[] = {{"ICON_1", {16, 24, 32, 48, 64, 128}},
               {"HELP_ICON", {16, 22, 24, 32, 48, 64, 128, 256}}};
  for (const auto& want : icons) {
    std::unique_ptr<plat::IconObject> icon(plat::LoadProgramIcon(want.Name));
    ASSERT_NE(icon, nullptr) << want.Name;
    std::vector<int> sizes;
    for (const auto& r : icon->Sizes) {
      sizes.push_back(r.Size);
      int opaque = 0, clear = 0;
      for (uint32_t p : r.Pixels) {
        opaque += p >> 24 == 0xFF;
        clear += p >> 24 == 0;
      }
      EXPECT_GT(opaque, 0) << want.Name << " " << r.Size;
      EXPECT_GT(clear, 0) << want.Name << " " << r.Size;
    }
    EXPECT_EQ(sizes, want.Sizes) << want.Name;
  }
}

} // namespace

// Build tool: paints the game's pictures, pointers and icon and writes them as Windows files
// into the folder given on the command line.
#include "palette.h"
#include "pictures.h"
#include "pointers.h"

#include <exception>
#include <iostream>

using namespace art;

namespace {

Indexed Crop(const Indexed& img, int x0, int y0, int w, int h) {
  Indexed out{w, h, std::vector<uint8_t>(size_t(w) * h)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.Px[size_t(y) * w + x] = img.At(x0 + x, y0 + y);
  return out;
}

// Black exactly where the object is, `white` elsewhere.
Indexed Mask(const Image& img, uint8_t white) {
  Indexed m{img.W, img.H, std::vector<uint8_t>(img.Px.size())};
  for (size_t i = 0; i < img.Px.size(); ++i) m.Px[i] = img.Mat[i] == Outside ? white : 0;
  return m;
}

// The marker's own table holds its colours first, then the rest of the shared colours, so
// every colour it uses is one that the game's palette has.
void WriteHandOver(const std::string& path, const Indexed& shared, const SharedTable& t) {
  ColourTable own{};
  std::array<int, 256> from{};
  for (int i = 0; i < 10; ++i) own[i] = t.Table[i], from[i] = i;
  for (int i = 246; i < 256; ++i) own[i] = t.Table[i], from[i] = i;
  std::array<int, 256> to{};
  int next = 10;
  for (int e : t.Entries[Button]) {
    to[e] = next;
    own[next++] = t.Table[e];
  }
  for (int e = 10; e < 246; ++e) {
    bool button = false;
    for (int b : t.Entries[Button]) button |= b == e;
    if (!button) {
      to[e] = next;
      own[next++] = t.Table[e];
    }
  }
  Indexed img = shared;
  for (auto& p : img.Px) p = uint8_t(to[p]);
  WriteFile(path, Bmp8(img, own, false));
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: dm_make_art OUTPUT-FOLDER\n";
    return 2;
  }
  try {
    std::string dir = std::string(argv[1]) + "/";
    Image table = PaintTable(), die = PaintDie(), cup = PaintCup(), marker = PaintHandOver();
    // Own colours per material; with the game's five colours they fill entries 10 to 245.
    std::array<int, MaterialCount> budget{};
    budget[Marble] = 82;
    budget[Paper] = 66;
    budget[Ivory] = 24;
    budget[Metal] = 40;
    budget[Button] = 19;
    SharedTable t = BuildSharedTable({&table, &die, &cup, &marker}, budget, GameColours);

    Indexed tableIx = Reduce(table, t, true);
    WriteFile(dir + "table.bmp", Bmp8(tableIx, t.Table, true));
    WriteFile(dir + "marble_die.bmp", Bmp8(Crop(tableIx, 25, 25, 50, 50), t.Table, false));
    WriteFile(dir + "marble_cup.bmp", Bmp8(Crop(tableIx, 30, 274, 101, 151), t.Table, true));
    WriteFile(dir + "die.bmp", Bmp8(Reduce(die, t, true), t.Table, true));
    WriteFile(dir + "die_mask.bmp", Bmp1(Mask(die, 1), {0, 0, 0}, {255, 255, 255}));
    WriteFile(dir + "cup.bmp", Bmp8(Reduce(cup, t, true), t.Table, true));
    WriteFile(dir + "cup_mask.bmp", Bmp4(Mask(cup, 15), StandardColours));
    WriteHandOver(dir + "handover.bmp", Reduce(marker, t, true), t);

    WriteFile(dir + "pen.cur", Cur(PenPointer(), 4, 26));
    WriteFile(dir + "hand.cur", Cur(DiePointer(), 0, 0));
    WriteFile(dir + "roll.cur", Cur(CardPointer("ROLL"), 0, 0));
    WriteFile(dir + "next.cur", Cur(CardPointer("NEXT"), 0, 0));
    WriteFile(dir + "dm.ico", Ico(IconPicture(), StandardColours));
  } catch (const std::exception& e) {
    std::cerr << "dm_make_art: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

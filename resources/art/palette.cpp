// The shared colour table: each material's colours found by median cut refined with k-means,
// then every picture reduced to the table with error diffusion inside its material.
#include "palette.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace art {

namespace {

// Green counts most and blue least, roughly as the eye weighs them.
float Dist(Rgb a, Rgb b) {
  float dr = a.R - b.R, dg = a.G - b.G, db = a.B - b.B;
  return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}
Rgb ToRgb(Colour c) { return {float(c.R), float(c.G), float(c.B)}; }
float Luma(Colour c) { return 0.3f * c.R + 0.59f * c.G + 0.11f * c.B; }
float Comp(Rgb c, int axis) { return axis == 0 ? c.R : axis == 1 ? c.G : c.B; }

// Works on its own copy of the samples, which it reorders so that each box is a contiguous
// half-open range of s. Needs at least one sample, since a centre is a sum divided by its box's
// count. May return fewer than k centres when the samples have too few distinct colours.
std::vector<Rgb> MedianCut(std::vector<Rgb> s, int k) {
  struct Box {
    size_t Begin, End;
  };
  std::vector<Box> boxes{{0, s.size()}};
  auto spread = [&](const Box& b, int& axis) {
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (size_t i = b.Begin; i < b.End; ++i)
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], Comp(s[i], a));
        hi[a] = std::max(hi[a], Comp(s[i], a));
      }
    // The square roots of the weights 2, 4 and 3 in Dist, so box sides are compared in the same
    // measure that later assigns samples to centres.
    const float w[3] = {1.41f, 2.f, 1.73f};
    float best = -1;
    for (int a = 0; a < 3; ++a)
      if ((hi[a] - lo[a]) * w[a] > best) {
        best = (hi[a] - lo[a]) * w[a];
        axis = a;
      }
    // Weighs extent by population: a weighted side of 20 with 100 samples scores 200 and is split
    // before a side of 80 with 4 samples, which scores 160.
    return best * std::sqrt(float(b.End - b.Begin));
  };
  while (int(boxes.size()) < k) {
    int bestBox = -1, bestAxis = 0;
    float best = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      int axis = 0;
      float v = spread(boxes[i], axis);
      if (boxes[i].End - boxes[i].Begin >= 2 && v > best) {
        best = v;
        bestBox = int(i);
        bestAxis = axis;
      }
    }
    // Every box left is a single sample or a set of identical ones, so no cut could separate
    // anything more.
    if (bestBox < 0) break;
    Box b = boxes[bestBox];
    // With two or more samples, mid lies strictly between the ends, so neither half is empty: 4 to
    // 7 gives mid 5, halves of one and two.
    size_t mid = (b.Begin + b.End) / 2;
    std::nth_element(s.begin() + b.Begin, s.begin() + mid, s.begin() + b.End,
                     [&](Rgb x, Rgb y) { return Comp(x, bestAxis) < Comp(y, bestAxis); });
    boxes[bestBox] = {b.Begin, mid};
    boxes.push_back({mid, b.End});
  }
  std::vector<Rgb> centres;
  for (auto& b : boxes) {
    Rgb sum;
    for (size_t i = b.Begin; i < b.End; ++i) sum = sum + s[i];
    centres.push_back(sum * (1.f / float(b.End - b.Begin)));
  }
  return centres;
}

// Each round assigns every sample to its nearest centre by Dist, then moves the centres to the
// means. The strict comparison gives ties to the lower index, which keeps the result repeatable.
std::vector<Rgb> KMeans(const std::vector<Rgb>& s, std::vector<Rgb> c, int rounds) {
  for (int r = 0; r < rounds; ++r) {
    std::vector<Rgb> sum(c.size());
    std::vector<int> n(c.size(), 0);
    for (const Rgb& p : s) {
      size_t best = 0;
      float bd = 1e30f;
      for (size_t j = 0; j < c.size(); ++j) {
        float d = Dist(p, c[j]);
        if (d < bd) {
          bd = d;
          best = j;
        }
      }
      sum[best] = sum[best] + p;
      ++n[best];
    }
    // A centre that won no samples stays where it was, which avoids dividing by zero and keeps the
    // number of centres unchanged.
    for (size_t j = 0; j < c.size(); ++j)
      if (n[j]) c[j] = sum[j] * (1.f / float(n[j]));
  }
  return c;
}

Colour Round(Rgb c) {
  auto q = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 255.f))); };
  return {q(c.R), q(c.G), q(c.B)};
}

} // namespace

SharedTable BuildSharedTable(const std::vector<const Image*>& pictures,
                             const std::array<int, MaterialCount>& budget,
                             const std::vector<Colour>& pinned) {
  struct Own {
    Colour C;
    int Mat; // -1 for a pinned colour, offered to every material but Button
  };
  std::vector<Own> own;
  for (Colour c : pinned) own.push_back({c, -1});
  for (int m = 0; m < MaterialCount; ++m) {
    std::vector<Rgb> samples;
    size_t total = 0;
    for (const Image* p : pictures)
      total += size_t(std::count(p->Mat.begin(), p->Mat.end(), Material(m)));
    // Thins large materials evenly: 200000 pixels give stride 2 and 100000 samples. The seen
    // counter runs on across pictures, so each contributes in proportion to its pixels of this
    // material.
    size_t stride = std::max<size_t>(1, total / 80000);
    size_t seen = 0;
    for (const Image* p : pictures)
      for (size_t i = 0; i < p->Px.size(); ++i)
        if (p->Mat[i] == m && seen++ % stride == 0) samples.push_back(p->Px[i]);
    if (samples.empty()) throw std::runtime_error("a material has no pixels");
    auto centres = KMeans(samples, MedianCut(samples, budget[m]), 12);
    for (Rgb c : centres) {
      Colour q = Round(c);
      // Dark shading of the die and the cup must not be black: black is transparent there.
      if (q.R < 6 && q.G < 6 && q.B < 6) q = {8, 6, 6};
      own.push_back({q, m});
    }
  }
  // Catches a budget that doesn't add up as well as a material for which MedianCut found fewer
  // colours than asked. 236 is the 256 entries less the 20 static ones.
  if (own.size() != 236) throw std::runtime_error("the own colours must be 236");

  // No two entries alike: move a repeated colour to the nearest free one, searching ever
  // larger cubes around it in a fixed order.
  std::vector<Colour> taken(StaticColours.begin(), StaticColours.end());
  auto isTaken = [&](Colour c) { return std::find(taken.begin(), taken.end(), c) != taken.end(); };
  // Pinned colours come first in own, so they claim their exact values before any computed colour;
  // one moves only if it equals a static colour or an earlier pinned one.
  for (Own& o : own) {
    // Cubes smaller than r are already known to be full, so the first free colour found lies on
    // the surface of cube r. For a taken {10, 10, 10} the first one tried is {9, 9, 9}.
    for (int r = 1; isTaken(o.C) && r < 256; ++r) {
      Colour base = o.C;
      bool moved = false;
      for (int dr = -r; dr <= r && !moved; ++dr)
        for (int dg = -r; dg <= r && !moved; ++dg)
          for (int db = -r; db <= r && !moved; ++db) {
            int R = base.R + dr, G = base.G + dg, B = base.B + db;
            if (R < 0 || G < 0 || B < 0 || R > 255 || G > 255 || B > 255) continue;
            Colour c{uint8_t(R), uint8_t(G), uint8_t(B)};
            if (!isTaken(c)) {
              o.C = c;
              moved = true;
            }
          }
    }
    taken.push_back(o.C);
  }

  // A 256-colour display loses entries 236 to 245 and shows entries 226 to 235 in their place;
  // put there the ten closest pairs of colours, so the loss cannot be seen.
  std::vector<int> order(own.size());
  std::iota(order.begin(), order.end(), 0);
  // Pinned colours sort first because their material is -1, then each material runs from dark to
  // light.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    if (own[a].Mat != own[b].Mat) return own[a].Mat < own[b].Mat;
    return Luma(own[a].C) < Luma(own[b].C);
  });
  std::vector<bool> used(own.size(), false);
  std::vector<std::pair<int, int>> pairs;
  // Greedy: each round takes the closest pair still unused, even across materials. Pinned and
  // Button colours are skipped so that they stay out of entries 226 to 245. At least 20 other
  // colours must exist for all ten rounds to find a pair.
  for (int j = 0; j < 10; ++j) {
    int ba = -1, bb = -1;
    float bd = 1e30f;
    for (int a : order) {
      if (used[a] || own[a].Mat < 0 || own[a].Mat == Button) continue;
      for (int b : order) {
        if (b == a || used[b] || own[b].Mat < 0 || own[b].Mat == Button) continue;
        float d = Dist(ToRgb(own[a].C), ToRgb(own[b].C));
        if (d < bd) {
          bd = d;
          ba = a;
          bb = b;
        }
      }
    }
    used[ba] = used[bb] = true;
    pairs.push_back({ba, bb});
  }

  SharedTable t;
  for (int i = 0; i < 10; ++i) t.Table[i] = StaticColours[i];
  for (int i = 0; i < 10; ++i) t.Table[246 + i] = StaticColours[10 + i];
  int next = 10;
  // Writes a colour and registers its entry number in one step, so Table and Entries stay in
  // agreement.
  auto place = [&](int i, int entry) {
    t.Table[entry] = own[i].C;
    if (own[i].Mat < 0) {
      for (int m = 0; m < MaterialCount; ++m)
        if (m != Button) t.Entries[m].push_back(entry);
    } else {
      t.Entries[own[i].Mat].push_back(entry);
    }
  };
  for (int i : order)
    if (!used[i]) place(i, next++);
  // The partners sit exactly ten entries apart, pair 3 at 229 and 239, matching how the display
  // substitutes one range for the other.
  for (int j = 0; j < 10; ++j) {
    place(pairs[j].first, 226 + j);
    place(pairs[j].second, 236 + j);
  }
  // The 236 own colours less the 20 paired ones fill entries 10 to 225, which leaves next at 226.
  if (next != 226) throw std::runtime_error("colour table layout");
  return t;
}

Indexed Reduce(const Image& img, const SharedTable& t, bool diffuse) {
  Indexed out{img.W, img.H, std::vector<uint8_t>(img.Px.size(), 0)};
  // A float copy, because carried error may push a value outside 0 to 255 and the caller's picture
  // must stay as it is.
  std::vector<Rgb> px = img.Px;
  for (int y = 0; y < img.H; ++y) {
    bool ltr = y % 2 == 0; // serpentine, so the diffusion leaves no diagonal grain
    for (int k = 0; k < img.W; ++k) {
      int x = ltr ? k : img.W - 1 - k;
      size_t i = size_t(y) * img.W + x;
      Material m = img.Mat[i];
      if (m == Outside) continue;
      Rgb want = px[i];
      int best = -1;
      float bd = 1e30f;
      for (int e : t.Entries[m]) {
        float d = Dist(want, ToRgb(t.Table[e]));
        if (d < bd) {
          bd = d;
          best = e;
        }
      }
      // Reached when the table holds no entries for this pixel's material.
      if (best < 0) throw std::runtime_error("a pixel without a colour");
      out.Px[i] = uint8_t(best);
      if (!diffuse) continue;
      Rgb err = want - ToRgb(t.Table[best]);
      // On right-to-left rows dx is mirrored, so error goes only to pixels not yet visited. A
      // share that would fall outside the picture or on another material is dropped, which stops
      // colours bleeding across material edges.
      auto spill = [&](int dx, int dy, float w) {
        int X = x + (ltr ? dx : -dx), Y = y + dy;
        if (X < 0 || X >= img.W || Y >= img.H) return;
        size_t j = size_t(Y) * img.W + X;
        if (img.Mat[j] == m) px[j] = px[j] + err * w;
      };
      // The Floyd-Steinberg weights, adding up to 16/16: an error of 16 hands on 7, 3, 5 and 1.
      spill(1, 0, 7 / 16.f);
      spill(-1, 1, 3 / 16.f);
      spill(0, 1, 5 / 16.f);
      spill(1, 1, 1 / 16.f);
    }
  }
  return out;
}

} // namespace art

// Rectangles, ellipses and filled rectangles: which pixels each covers, with pen and brush.
#include "tests/unit/gdi_fixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace gditest;

namespace {

constexpr uint32_t Paper = 0xFFFFFF, Ink = 0xC00000, Fill = 0x0000C0;

// Draws one shape with a red pen (or none) and a blue brush (or none) and answers the picture
// as rows of characters: '.' untouched, 'o' pen, '#' brush.
std::vector<std::string> Shape(bool ellipse, int w, int h, int l, int t, int r, int b,
                               bool pen = true, bool brush = true) {
  TestWindow win(w, h, Paper);
  HDC dc = GetDC(win.Handle());
  HPEN p = pen ? CreatePen(PS_SOLID, 1, RGB(0xC0, 0, 0)) : nullptr;
  HBRUSH br = brush ? CreateSolidBrush(RGB(0, 0, 0xC0)) : nullptr;
  HGDIOBJ oldPen = SelectObject(dc, p ? static_cast<HGDIOBJ>(nullptr) : GetStockObject(NULL_PEN));
  if (p) SelectObject(dc, p);
  if (br)
    SelectObject(dc, br);
  else
    SelectObject(dc, GetStockObject(NULL_BRUSH));
  if (ellipse)
    Ellipse(dc, l, t, r, b);
  else
    Rectangle(dc, l, t, r, b);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  (void)oldPen;
  ReleaseDC(win.Handle(), dc);
  if (p) { EXPECT_TRUE(DeleteObject(p)); }
  if (br) { EXPECT_TRUE(DeleteObject(br)); }
  std::vector<std::string> rows;
  for (int y = 0; y < h; ++y) {
    std::string row;
    for (int x = 0; x < w; ++x) {
      const uint32_t v = win.At(x, y);
      row += v == Paper ? '.' : v == Ink ? 'o' : v == Fill ? '#' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(GdiShapes, SmallEllipsesAreRoundDiscs) {
  // The pip: 8 x 8 at 1,1 in a 10 x 10 surface.
  EXPECT_EQ(Shape(true, 10, 10, 1, 1, 9, 9), (std::vector<std::string>{
                                                 "..........",
                                                 "...oooo...",
                                                 "..o####o..",
                                                 ".o######o.",
                                                 ".o######o.",
                                                 ".o######o.",
                                                 ".o######o.",
                                                 "..o####o..",
                                                 "...oooo...",
                                                 "..........",
                                             }));
  // The rolls-left dot, pen and brush in one colour as the game draws it: a rounded square.
  EXPECT_EQ(Shape(true, 6, 6, 1, 1, 5, 5, true, false), (std::vector<std::string>{
                                                            "......",
                                                            "..oo..",
                                                            ".o..o.",
                                                            ".o..o.",
                                                            "..oo..",
                                                            "......",
                                                        }));
}

TEST(GdiShapes, EllipsesFillTheirBoxSymmetrically) {
  for (int w = 1; w <= 23; w += 2)
    for (int h : {1, 2, 5, 8, 13, 24}) {
      const auto rows = Shape(true, w + 2, h + 2, 1, 1, w + 1, h + 1);
      SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
      // Nothing outside the box; the box's four sides are touched.
      EXPECT_EQ(rows[0], std::string(w + 2, '.'));
      EXPECT_EQ(rows[h + 1], std::string(w + 2, '.'));
      bool left = false, right = false;
      for (int y = 0; y < h + 2; ++y) {
        EXPECT_EQ(rows[y][0], '.');
        EXPECT_EQ(rows[y][w + 1], '.');
        left |= rows[y][1] != '.';
        right |= rows[y][w] != '.';
        // Mirror images left to right and top to bottom.
        EXPECT_EQ(rows[y], std::string(rows[y].rbegin(), rows[y].rend()));
        EXPECT_EQ(rows[y], rows[h + 1 - y]);
      }
      EXPECT_TRUE(left && right);
      EXPECT_NE(rows[1].find('o'), std::string::npos);
    }
}

TEST(GdiShapes, RectanglesCoverTheirBoxWithoutRightAndBottomEdges) {
  // The installer's progress bar is one such call, pen and brush in one colour.
  EXPECT_EQ(Shape(false, 7, 6, 1, 1, 6, 5), (std::vector<std::string>{
                                                ".......",
                                                ".ooooo.",
                                                ".o###o.",
                                                ".o###o.",
                                                ".ooooo.",
                                                ".......",
                                            }));
  // Without a pen the filled area is one pixel smaller on the right and at the bottom.
  EXPECT_EQ(Shape(false, 6, 5, 1, 1, 5, 4, false, true), (std::vector<std::string>{
                                                             "......",
                                                             ".###..",
                                                             ".###..",
                                                             "......",
                                                             "......",
                                                         }));
  // Without a brush only the border.
  EXPECT_EQ(Shape(false, 5, 4, 0, 0, 5, 4, true, false), (std::vector<std::string>{
                                                             "ooooo",
                                                             "o...o",
                                                             "o...o",
                                                             "ooooo",
                                                         }));
  // Clipped at the surface's edges without harm.
  EXPECT_EQ(Shape(false, 3, 3, -2, -2, 2, 2), (std::vector<std::string>{"#o.", "oo.", "..."}));
}

TEST(GdiShapes, FillRectFillsExactlyTheRectangle) {
  TestWindow win(5, 4, Paper);
  HDC dc = GetDC(win.Handle());
  HBRUSH b = CreateSolidBrush(RGB(0, 0, 0xC0));
  const RECT r{1, 1, 4, 3};
  win.W.Dirty = RECT{};
  EXPECT_TRUE(FillRect(dc, &r, b));
  ReleaseDC(win.Handle(), dc);
  DeleteObject(b);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(win.At(x, y), x >= 1 && x < 4 && y >= 1 && y < 3 ? Fill : Paper) << x << "," << y;
  EXPECT_EQ(win.W.Dirty.left, 1);
  EXPECT_EQ(win.W.Dirty.right, 4);
  EXPECT_EQ(win.W.Dirty.bottom, 3);
}

// The dirty and invalid areas are built from these: an empty rectangle adds nothing to a union,
// and an intersection with nothing in common comes out as all zeros.
TEST(GdiShapes, RectanglesIntersectAndUniteAsTheWindowManagerDoes) {
  auto same = [](const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  struct Case {
    RECT A, B, Common, Both;
  };
  for (const Case& c : {
           Case{{0, 0, 4, 4}, {2, 1, 6, 3}, {2, 1, 4, 3}, {0, 0, 6, 4}},
           Case{{0, 0, 2, 2}, {2, 0, 4, 2}, {}, {0, 0, 4, 2}}, // edges touch: nothing in common
           Case{{5, 5, 5, 9}, {1, 1, 3, 3}, {}, {1, 1, 3, 3}}, // the empty one adds nothing
           Case{{-3, -3, 9, 9}, {0, 0, 5, 4}, {0, 0, 5, 4}, {-3, -3, 9, 9}},
           Case{{4, 4, 2, 2}, {7, 7, 7, 7}, {}, {}},
       }) {
    RECT common{1, 2, 3, 4}, both{1, 2, 3, 4};
    EXPECT_EQ(IntersectRect(&common, &c.A, &c.B), !IsRectEmpty(&c.Common));
    EXPECT_TRUE(same(common, c.Common)) << c.A.left << "," << c.A.top;
    EXPECT_EQ(UnionRect(&both, &c.A, &c.B), !IsRectEmpty(&c.Both));
    EXPECT_TRUE(same(both, c.Both)) << c.A.left << "," << c.A.top;
  }
}

} // namespace

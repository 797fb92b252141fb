// Shared pieces of the picture generator: colours, images, noise, lettering and the files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace art {

// A colour while a picture is being painted: components 0 to 255, unclamped.
struct Rgb {
  float R = 0, G = 0, B = 0;
};
inline Rgb operator+(Rgb a, Rgb b) { return {a.R + b.R, a.G + b.G, a.B + b.B}; }
inline Rgb operator-(Rgb a, Rgb b) { return {a.R - b.R, a.G - b.G, a.B - b.B}; }
inline Rgb operator*(Rgb a, float k) { return {a.R * k, a.G * k, a.B * k}; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.R * b.R / 255, a.G * b.G / 255, a.B * b.B / 255}; }
inline Rgb Mix(Rgb a, Rgb b, float t) { return a + (b - a) * t; }
float Clamp01(float v);
float SmoothStep(float e0, float e1, float v);

// A colour of a stored picture.
struct Colour {
  uint8_t R = 0, G = 0, B = 0;
  bool operator==(const Colour&) const = default;
};
using ColourTable = std::array<Colour, 256>;

// What a pixel is made of; each material gets its own share of the colour table.
enum Material : int8_t { Outside = -1, Marble, Paper, Ivory, Metal, Button, MaterialCount };

// A picture being painted, top row first.
struct Image {
  int W = 0, H = 0;
  std::vector<Rgb> Px;
  std::vector<Material> Mat;
  Image(int w, int h, Material m) : W(w), H(h), Px(size_t(w) * h), Mat(size_t(w) * h, m) {}
  Rgb& At(int x, int y) { return Px[size_t(y) * W + x]; }
  Material& MatAt(int x, int y) { return Mat[size_t(y) * W + x]; }
};

// A stored picture: colour table entry numbers, top row first.
struct Indexed {
  int W = 0, H = 0;
  std::vector<uint8_t> Px;
  uint8_t At(int x, int y) const { return Px[size_t(y) * W + x]; }
};

// Seeded gradient noise, the same numbers on every build.
class Noise {
public:
  explicit Noise(uint32_t seed);
  float At(float x, float y) const; // about -1 to 1
  float Fbm(float x, float y, int octaves, float gain = 0.5f) const;
  float Ridged(float x, float y, int octaves) const; // 0 to 1, 1 on the ridges
private:
  std::array<uint8_t, 512> Perm{};
};

// A small deterministic random source for placing things.
struct Random {
  uint32_t State;
  explicit Random(uint32_t seed) : State(seed ? seed : 1) {}
  uint32_t Next();
  float Unit(); // 0 to 1
};

// Lettering with FreeType: coverage 0 to 1 per pixel, added into a mask of W x H.
struct Coverage {
  int W, H;
  std::vector<float> A;
  Coverage(int w, int h) : W(w), H(h), A(size_t(w) * h, 0.f) {}
  float At(int x, int y) const {
    return x < 0 || y < 0 || x >= W || y >= H ? 0.f : A[size_t(y) * W + x];
  }
};
struct Font {
  std::string File;
};
Font FindFont(const std::string& pattern); // a fontconfig pattern such as "Liberation Serif:bold"
// Advance width of text at a pixel size (kerning included), plus spacing after each letter.
float MeasureText(const Font& font, float px, const std::string& text, float spacing = 0);
void DrawText(Coverage& cov, const Font& font, float px, float x, float baseline,
              const std::string& text, float spacing = 0);

// The files of the resources.
std::vector<uint8_t> EncodeRle8(const Indexed& img);
bool DecodeRle8(const uint8_t* data, size_t size, int w, int h, Indexed& out);
std::vector<uint8_t> Bmp8(const Indexed& img, const ColourTable& table, bool rle);
std::vector<uint8_t> Bmp4(const Indexed& img, const std::array<Colour, 16>& table);
std::vector<uint8_t> Bmp1(const Indexed& img, Colour zero, Colour one);
// A 32 x 32 monochrome pointer or 16-colour icon. Pixels: 0 transparent, 1 black, 2 white
// for pointers; for the icon 0 is transparent and 1 + n is colour n of the table.
using Grid32 = std::array<std::array<uint8_t, 32>, 32>;
std::vector<uint8_t> Cur(const Grid32& px, int hotX, int hotY);
std::vector<uint8_t> Ico(const Grid32& px, const std::array<Colour, 16>& table);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// The sixteen standard colours, black first and white last.
extern const std::array<Colour, 16> StandardColours;
// The twenty static colours of the shared table: entries 0 to 9, then 246 to 255.
extern const std::array<Colour, 20> StaticColours;

} // namespace art

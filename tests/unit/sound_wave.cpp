// WAV images from memory: what is played of a whole, cut, broken or garbage image, read only
// within the bytes given (each case sits in a heap block of exactly its size, so that the
// address sanitizer sees any read past it); the note of a buffer that lasts as long as its
// owner keeps it; and the game's generated sound files.
#include "platform/files/dosfile.h"
#include "platform/sound/mmsystem.h"
#include "platform/sound/wave.h"
#include "platform/files/byte_order.h"
#include "platform/win/record.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<uint8_t> Wav(uint16_t channels, uint32_t rate, uint16_t bits, size_t dataBytes,
                         uint32_t announced) {
  std::vector<uint8_t> v;
  v.insert(v.end(), {'R', 'I', 'F', 'F'});
  plat::AppendLe32(v, static_cast<uint32_t>(36 + announced));
  v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  plat::AppendLe32(v, 16);
  plat::AppendLe16(v, 1);
  plat::AppendLe16(v, channels);
  plat::AppendLe32(v, rate);
  plat::AppendLe32(v, rate * channels * bits / 8);
  plat::AppendLe16(v, static_cast<uint16_t>(channels * bits / 8));
  plat::AppendLe16(v, bits);
  v.insert(v.end(), {'d', 'a', 't', 'a'});
  plat::AppendLe32(v, announced);
  for (size_t i = 0; i < dataBytes; ++i) v.push_back(static_cast<uint8_t>(128 + (i % 50)));
  return v;
}

// Parses a copy of the first n bytes that lives in a block of exactly n bytes, and checks that
// whatever it answers lies inside them.
std::optional<plat::WaveSound> ParseExact(const std::vector<uint8_t>& image, size_t n) {
  auto block = std::make_unique<uint8_t[]>(n ? n : 1);
  std::copy(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(n), block.get());
  auto w = plat::ParseWave(block.get(), n);
  if (w) {
    EXPECT_GE(w->Samples, block.get());
    EXPECT_LE(w->Samples + w->SampleBytes, block.get() + n);
    w->Samples = nullptr; // the block goes now
  }
  return w;
}

TEST(SoundWave, WholeImagesPlayAndBrokenOnesAreSilent) {
  auto ok = Wav(1, 11025, 8, 1000, 1000);
  auto tweak = [&](size_t at, std::vector<uint8_t> bytes) {
    auto v = ok;
    std::copy(bytes.begin(), bytes.end(), v.begin() + static_cast<std::ptrdiff_t>(at));
    return v;
  };
  struct Case {
    const char* Name;
    std::vector<uint8_t> Image;
    bool Plays;
  };
  const Case cases[] = {
      {"8-bit mono", ok, true},
      {"16-bit stereo", Wav(2, 22050, 16, 4000, 4000), true},
      {"a RIFF size larger than the file", tweak(4, {0xFF, 0xFF, 0xFF, 0x7F}), true},
      {"data announced beyond the image", Wav(1, 11025, 8, 1000, 5000), false},
      {"data size near 4 GB", tweak(40, {0xFF, 0xFF, 0xFF, 0xFF}), false},
      {"format chunk size near 4 GB", tweak(16, {0xF0, 0xFF, 0xFF, 0xFF}), false},
      {"not RIFF", tweak(0, {'R', 'I', 'F', 'X'}), false},
      {"compressed", tweak(20, {2, 0}), false},
      {"twelve bits", tweak(34, {12, 0}), false},
      {"no channels", tweak(22, {0, 0}), false},
      {"block size against the format", tweak(32, {3, 0}), false},
      {"no data", Wav(1, 11025, 8, 0, 0), false},
  };
  for (const Case& c : cases) {
    auto w = ParseExact(c.Image, c.Image.size());
    EXPECT_EQ(w.has_value(), c.Plays) << c.Name;
  }
  auto w = ParseExact(ok, ok.size());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->SampleBytes, 1000u);
  EXPECT_EQ(w->DurationMs(), 91u); // 1000 samples at 11025 a second, rounded up
}

TEST(SoundWave, EveryCutOfAnImageIsReadWithinItsBytes) {
  auto image = Wav(1, 11025, 8, 300, 300);
  for (size_t n = 0; n <= image.size(); ++n) {
    auto w = ParseExact(image, n);
    // Only the whole sound plays; a torso is kept silent.
    EXPECT_EQ(w.has_value(), n == image.size()) << n;
  }
}

// A buffer is heard while a note about it lives, wherever the note was moved, and never after:
// the next owner of the same address starts silent and nameless.
TEST(SoundWave, ABufferIsHeardOnlyWhileItsNoteLives) {
  std::vector<std::string> heard;
  plat::SetRecorder([&](const std::string& line) { heard.push_back(line); });
  auto play = [&](const void* p) {
    heard.clear();
    BOOL played = sndPlaySound(p, SND_ASYNC | SND_NODEFAULT | SND_MEMORY);
    return played ? heard.at(0) : "silent: " + heard.at(0);
  };
  auto image = Wav(1, 11025, 8, 1000, 1000);
  const uint8_t* p = image.data();

  // The file read into the block names it, once.
  auto dir = std::filesystem::temp_directory_path() / ("dm-note-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  plat::SetDriveCRoot(dir);
  std::ofstream(dir / "note.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(p), static_cast<std::streamsize>(image.size()));
  HFILE file = _lopen("C:\\note.wav", OF_READ);
  ASSERT_EQ(_hread(file, image.data(), static_cast<long>(image.size())),
            static_cast<long>(image.size()));
  _lclose(file);
  std::filesystem::remove_all(dir);
  const std::string named = R"({"sound":"C:\\note.wav","mode":"async"})";
  const std::string nameless = R"({"sound":null,"mode":"async"})";
  const std::string silent = R"(silent: {"sound":null,"mode":"async","playable":false})";

  struct Owner {
    plat::SoundBufferExtent Extent;
  };
  auto owner = std::make_unique<Owner>();
  {
    auto note = plat::SetSoundBufferExtent(p, image.size());
    EXPECT_EQ(play(p), named);
    owner->Extent = std::move(note); // the moved-from note goes at the end of this scope
  }
  EXPECT_EQ(play(p), named);
  owner.reset();
  EXPECT_EQ(play(p), silent);

  // A newer note for the block replaces the older, and neither takes the other's with it.
  auto older = plat::SetSoundBufferExtent(p, 10); // too little of the image to play
  auto newer = plat::SetSoundBufferExtent(p, image.size());
  older = {};
  EXPECT_EQ(play(p), nameless);
  older = plat::SetSoundBufferExtent(p, image.size());
  newer = {};
  EXPECT_EQ(play(p), nameless);
  older = {};
  EXPECT_EQ(play(p), silent);
  plat::SetRecorder(nullptr);
}

TEST(SoundWave, TheGeneratedFilesFitTheirBuffersAndIndependentToolsReadThem) {
  struct File {
    const char* Name;
    size_t Buffer;
  };
  const File files[] = {{"creak.wav", 8022},     {"moredice.wav", 9216}, {"rattle2.wav", 8192},
                        {"rattle1.wav", 9216},   {"pen.wav", 13312},     {"dicecup.wav", 5120},
                        {"manydice.wav", 15360}, {"onedice.wav", 8192},  {"cup.wav", 8192}};
  bool haveSoxi = std::system("command -v soxi >/dev/null 2>&1") == 0;
  for (const File& f : files) {
    std::ifstream in(f.Name, std::ios::binary);
    ASSERT_TRUE(in) << f.Name;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_LE(bytes.size(), f.Buffer) << f.Name;
    auto w = ParseExact(bytes, bytes.size());
    ASSERT_TRUE(w) << f.Name;
    EXPECT_EQ(w->Channels, 1) << f.Name;
    EXPECT_EQ(w->Bits, 8) << f.Name;
    EXPECT_EQ(w->Rate, 11025u) << f.Name;
    EXPECT_GT(w->DurationMs(), 200u) << f.Name;
    // Not silence: the samples swing well away from the centre line.
    int lo = 255, hi = 0;
    for (size_t i = 44; i < bytes.size(); ++i)
      lo = std::min<int>(lo, bytes[i]), hi = std::max<int>(hi, bytes[i]);
    EXPECT_GT(hi - lo, 150) << f.Name;
    if (haveSoxi) {
      std::string cmd = std::string("soxi -t ") + f.Name + " 2>/dev/null";
      FILE* p = popen(cmd.c_str(), "r");
      ASSERT_TRUE(p);
      char type[16] = {};
      ASSERT_TRUE(std::fgets(type, sizeof type, p)) << f.Name;
      EXPECT_EQ(pclose(p), 0) << f.Name;
      EXPECT_EQ(std::string(type), "wav\n") << f.Name;
    }
  }
}

} // namespace

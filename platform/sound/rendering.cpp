#include "platform/sound/rendering.h"

#include "platform/files/dosfile.h"
#include "platform/files/game_files.h"
#include "platform/sound/piece_rendering.h"

#include "platform/sound/interpolation.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace plat {
namespace {

// The rendering's file, only when it is a regular one: a FIFO under its name would hold the
// program's thread when the piece is opened, and the audio thread when a pass starts.
FILE* OpenFile(const std::string& path) {
  int fd = OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, "rb");
  if (!f) ::close(fd);
  return f;
}

// A comment's value as a whole decimal or hexadecimal number.
std::optional<uint64_t> Number(vorbis_comment* vc, const char* tag, int base) {
  const char* text = vorbis_comment_query(vc, tag, 0);
  if (!text || !*text) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text, &end, base);
  if (errno != 0 || *end != 0 || *text == '-' || *text == '+') return std::nullopt;
  return v;
}

// The stream of a rendering, its identity and its end checked against the piece.
std::optional<Rendering> Check(const std::string& path, const std::vector<uint8_t>& midi) {
  FILE* f = OpenFile(path);
  if (!f) return std::nullopt;
  OggVorbis_File vf;
  // Only the headers are read: the decoder is set up when a pass plays.
  if (ov_test(f, &vf, nullptr, 0) != 0) {
    std::fclose(f);
    return std::nullopt;
  }
  std::optional<Rendering> found;
  vorbis_info* vi = ov_info(&vf, -1);
  vorbis_comment* vc = ov_comment(&vf, -1);
  auto bytes = Number(vc, "DICEMERE_PIECE_BYTES", 10);
  auto hash = Number(vc, "DICEMERE_PIECE_FNV1A", 16);
  auto end = Number(vc, "DICEMERE_PIECE_END", 10);
  if (vi && vi->channels == 2 && vi->rate > 0 && vi->rate <= 384000 && bytes && hash && end &&
      *bytes == midi.size() && *hash == PieceHash(midi.data(), midi.size()))
    found = Rendering{path, static_cast<int>(vi->rate), *end};
  ov_clear(&vf); // closes the file too
  return found;
}

// One play of the rendering from its first frame.
struct Pass {
  OggVorbis_File File;
  bool Opened = false;
  uint64_t Played = 0; // output frames since the pass began
  bool Ended = false;  // the piece's end has been reported
  bool Over = false;   // decoded to the last frame
  ~Pass() {
    if (Opened) ov_clear(&File);
  }
};

std::unique_ptr<Pass> OpenPass(const std::string& path) {
  FILE* f = OpenFile(path);
  if (!f) return nullptr;
  auto p = std::make_unique<Pass>();
  p->Opened = ov_open(f, &p->File, nullptr, 0) == 0; // from here the decoder closes the file
  if (!p->Opened) {
    std::fclose(f);
    return nullptr;
  }
  return p;
}

// Decodes up to `frames` frames into `out`; fewer at the end of the stream (or at a fault,
// which ends it).
int Decode(Pass& p, int16_t* out, int frames) {
  const int bigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 1 : 0;
  int done = 0;
  while (done < frames) {
    int section = 0;
    long n = ov_read(&p.File, reinterpret_cast<char*>(out + done * 2), (frames - done) * 4,
                     bigEndian, 2, 1, &section);
    if (n == OV_HOLE) continue;
    if (n <= 0) {
      p.Over = true;
      break;
    }
    done += static_cast<int>(n / 4);
  }
  return done;
}

// The size of the blocks decoded for the resampler, at the rendering's rate.
constexpr int ResampleBlock = 1024;

} // namespace

std::optional<Rendering> FindRendering(const std::string& element,
                                       const std::vector<uint8_t>& midi) {
  const std::string name = RenderingName(element);
  for (const std::string& dir : GameFileFolders()) {
    std::string path = dir + "/" + name;
    if (auto r = Check(path, midi)) return r;
  }
  return std::nullopt;
}

struct RenderedPiece::Impl {
  Rendering Source;
  int OutputRate = 0;
  uint64_t EndAtOutput = 0;
  std::unique_ptr<Pass> Current; // the pass whose end is watched; kept while stopped
  std::unique_ptr<Pass> Tail;    // a pass past the piece's end, still ringing
  bool Playing = false;
  std::unique_ptr<audio::RateStream> Resampler;
  std::vector<int16_t> Decoded, Mixed;
  std::vector<float> Resampled;

  // The resampler's source: the next block mixed at the rendering's rate.
  void Supply(std::vector<float>& frames) {
    Mix(Mixed.data(), ResampleBlock);
    for (int16_t x : Mixed) frames.push_back(x * (1.0f / 32768));
  }

  // Mixes `frames` frames at the rendering's rate: the tail, and the playing pass on top.
  void Mix(int16_t* out, int frames) {
    std::memset(out, 0, static_cast<size_t>(frames) * 4);
    if (Decoded.size() < static_cast<size_t>(frames) * 2)
      Decoded.resize(static_cast<size_t>(frames) * 2);
    for (Pass* p : {Tail.get(), Playing ? Current.get() : nullptr}) {
      if (!p || p->Over) continue;
      int n = Decode(*p, Decoded.data(), frames);
      for (int i = 0; i < n * 2; ++i)
        out[i] = static_cast<int16_t>(
            std::clamp(out[i] + Decoded[static_cast<size_t>(i)], -32768, 32767));
    }
    if (Tail && Tail->Over) Tail.reset();
  }
};

RenderedPiece::RenderedPiece(Rendering rendering, int outputRate) : P(std::make_unique<Impl>()) {
  P->Source = std::move(rendering);
  P->OutputRate = outputRate;
  P->EndAtOutput = P->Source.EndFrame;
  if (outputRate != P->Source.Rate) {
    P->EndAtOutput = (P->Source.EndFrame * static_cast<uint64_t>(outputRate) +
                      static_cast<uint64_t>(P->Source.Rate) / 2) /
                     static_cast<uint64_t>(P->Source.Rate);
    P->Resampler = std::make_unique<audio::RateStream>(2, P->Source.Rate, outputRate);
    P->Mixed.resize(ResampleBlock * 2);
  }
}

RenderedPiece::~RenderedPiece() = default;

bool RenderedPiece::Start() {
  auto pass = OpenPass(P->Source.Path);
  if (!pass) return false;
  // A pass past the end rings on under the new one, as the synthesiser's last notes do; one
  // stopped before its end is cut off.
  if (P->Current && P->Current->Ended && P->Playing) P->Tail = std::move(P->Current);
  P->Current = std::move(pass);
  P->Playing = true;
  return true;
}

bool RenderedPiece::Resume() {
  if (!P->Current || P->Current->Over) return Start();
  P->Playing = true;
  return true;
}

void RenderedPiece::Stop() {
  P->Playing = false;
  P->Tail.reset();
  if (P->Resampler) P->Resampler->Reset();
}

bool RenderedPiece::Sounding() const { return P->Playing || P->Tail; }

bool RenderedPiece::Render(int16_t* frames, int count) {
  Impl& p = *P;
  bool ended = false;
  Pass* watched = p.Playing ? p.Current.get() : nullptr;
  if (watched && !watched->Ended) {
    if (p.EndAtOutput < watched->Played + static_cast<uint64_t>(count)) ended = true;
    watched->Played += static_cast<uint64_t>(count);
  }
  if (!p.Resampler) {
    p.Mix(frames, count);
  } else if (!p.Playing && !p.Tail) {
    std::memset(frames, 0, static_cast<size_t>(count) * 4);
  } else {
    if (p.Resampled.size() < static_cast<size_t>(count) * 2)
      p.Resampled.resize(static_cast<size_t>(count) * 2);
    p.Resampler->Read(p.Resampled.data(), count, [&p](std::vector<float>& f) { p.Supply(f); });
    for (size_t i = 0; i < static_cast<size_t>(count) * 2; ++i)
      frames[i] =
          static_cast<int16_t>(std::lrint(std::clamp(p.Resampled[i], -1.0f, 1.0f) * 32767.0f));
  }
  // A rendering shorter than its stated end ends where its samples do.
  if (watched && watched->Over && !watched->Ended) ended = true;
  if (ended) watched->Ended = true;
  if (p.Current && p.Current->Over && p.Current->Ended) {
    p.Current.reset();
    p.Playing = false;
  }
  return ended;
}

} // namespace plat

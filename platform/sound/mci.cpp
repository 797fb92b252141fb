// The MCI with its one device type, the MIDI "sequencer": files opened by name, played into the
// host's audio output from the build's rendering of the piece when there is one for its very
// bytes, else with libfluidsynth (loaded when first needed); the end of the piece posted as
// MM_MCINOTIFY to the callback window on the program's thread. Also TMci and its hidden
// notification window.
#include "platform/sound/mci.h"

#include "platform/backend.h"
#include "platform/files/byte_order.h"
#include "platform/files/dosfile.h"
#include "platform/sound/audio.h"
#include "platform/sound/midi_density.h"
#include "platform/sound/piece_rendering.h"
#include "platform/sound/rendering.h"
#include "platform/sound/sound_record.h"
#include "platform/sound/soundfont.h"
#include "platform/sound/synth_library.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <strings.h>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

struct Device {
  std::string Element;
  std::vector<uint8_t> Midi;
  bool Started = false; // a player exists for it (playing or stopped)
  bool Playing = false;
  bool NotifyPending = false; // a play asked for MM_MCINOTIFY at the end
  HWND Callback = nullptr;
  std::optional<Rendering> Rendered; // played from this instead of the synthesiser
};

// Everything the audio thread touches is behind Lock: the devices, the synth and its player, the
// rendered piece.
struct Mci {
  std::mutex Lock;
  std::map<MCIDEVICEID, Device> Devices;
  std::map<DWORD, HWND> Callbacks;
  DWORD NextCallback = 1;
  fluid_settings_t* Settings = nullptr;
  fluid_synth_t* Synth = nullptr;
  fluid_player_t* Player = nullptr;
  MCIDEVICEID PlayerDevice = 0;
  bool PieceEnded = false; // the player's clock has passed the piece's last tick
  uint64_t EndOfPieceFrame = 0;
  bool SynthTried = false;
  std::string Font;
  // The presets of the cut-down soundfont the synthesiser holds; none when it holds the whole.
  std::optional<std::set<Preset>> Covered;
  // The synthesiser and the output are opened on this thread, so that the program's thread
  // (the first paint opens the music) does not wait for them; a play asked for meanwhile
  // starts when they are ready.
  std::thread Loader;
  bool Loading = false;
  // A rendered piece needs only the output, opened on a thread of its own for the same reason.
  std::unique_ptr<RenderedPiece> Piece;
  MCIDEVICEID PieceDevice = 0;
  std::thread Opener;
  bool OutputTried = false;
  bool OutputReady = false;
};
// Never destroyed: the audio thread may still render while the program's statics go away.
Mci& TheMci() {
  static Mci* m = new Mci;
  return *m;
}

constexpr size_t MaxMidiBytes = 4u << 20;

// A standard MIDI file: its header and at least one whole track, every chunk inside the file.
bool LooksLikeMidi(const std::vector<uint8_t>& f) {
  if (f.size() < 14 || std::memcmp(f.data(), "MThd", 4) != 0) return false;
  uint32_t headerSize = Be32(&f[4]);
  if (headerSize < 6 || headerSize > f.size() - 8) return false;
  unsigned format = (f[8] << 8) | f[9], tracks = (f[10] << 8) | f[11],
           division = (f[12] << 8) | f[13];
  if (format > 2 || tracks == 0 || division == 0) return false;
  size_t pos = 8 + headerSize;
  unsigned found = 0;
  while (pos + 8 <= f.size()) {
    uint64_t size = Be32(&f[pos + 4]);
    if (size > f.size() - pos - 8) return false;
    if (std::memcmp(&f[pos], "MTrk", 4) == 0) ++found;
    pos += 8 + size;
  }
  return found > 0;
}

// The small soundfont the game's packages install comes first, before the system's default:
// installing another synthesiser's package can make a soundfont of 150 MB the default, which
// would add some 27 MB to the game's memory for a piece of three instruments and make the
// music sound different from one machine to the next.
const char* const SoundFonts[] = {
    "/usr/share/sounds/sf2/TimGM6mb.sf2",   "/usr/share/sounds/sf3/default-GM.sf3",
    "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf3/FluidR3_GM.sf3",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
};

// The synthesiser's functions, reached only once the library is loaded (a synthesiser exists or
// is being made).
const SynthLibrary& Fluid() { return *Synth(); }

// The player's tick callback, inside fluid_synth_write on the audio thread (the lock is held).
// The player itself calls the piece done only when the last notes and the reverb have died
// away, seconds later; the end of the piece is when its clock passes the last tick.
int PlayerTick(void* data, int tick) {
  auto* m = static_cast<Mci*>(data);
  int total = m->Player ? Fluid().fluid_player_get_total_ticks(m->Player) : 0;
  if (total > 0 && tick >= total) m->PieceEnded = true;
  return FLUID_OK;
}

// The device `id` has played to its piece's end in the block of `count` frames being filled.
void EndOfPiece(Mci& m, MCIDEVICEID id, int count) {
  auto it = m.Devices.find(id);
  if (it == m.Devices.end() || !it->second.Playing) return;
  Device& d = it->second;
  d.Playing = false;
  d.Started = false;
  m.EndOfPieceFrame = audio::FramesOut() + static_cast<uint64_t>(count);
  if (d.NotifyPending && d.Callback)
    PostMessage(d.Callback, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, static_cast<LPARAM>(it->first));
  d.NotifyPending = false;
}

// Called on the audio thread for every block of output; answers whether the music has anything
// to be heard (a piece that plays, notes still ringing).
bool Render(int16_t* frames, int count) {
  Mci& m = TheMci();
  std::lock_guard<std::mutex> lock(m.Lock);
  if (m.Piece) {
    // The piece's end is seen in the block where it falls, as the synthesiser's player sees it;
    // the notes still ringing go on into the next blocks, under the new start.
    if (m.Piece->Render(frames, count) && m.PieceDevice) EndOfPiece(m, m.PieceDevice, count);
    return m.Piece->Sounding();
  }
  if (!m.Synth) {
    std::memset(frames, 0, static_cast<size_t>(count) * 4);
    return false;
  }
  Fluid().fluid_synth_write_s16(m.Synth, count, frames, 0, 2, frames, 1, 2);
  // The player runs on the samples just written, so the end is seen in the block where it
  // falls; the notes it released ring on into the next blocks, under the new start.
  if (m.Player && m.PlayerDevice && m.PieceEnded) {
    EndOfPiece(m, m.PlayerDevice, count);
    Fluid().fluid_player_stop(m.Player);
    m.PieceEnded = false;
  }
  return (m.Player && Fluid().fluid_player_get_status(m.Player) == FLUID_PLAYER_PLAYING) ||
         Fluid().fluid_synth_get_active_voice_count(m.Synth) > 0;
}

void Quiet(int, const char*, void*) {}

// The General MIDI soundfont to play with; empty when none is installed.
std::string SoundFont() {
  if (const char* env = std::getenv("DICEMERE_SOUNDFONT"); env && *env) return env;
  for (const char* f : SoundFonts)
    if (std::ifstream(f).good()) return f;
  return {};
}

// The cut-down soundfont, read through these callbacks while the synthesiser loads it (all of
// its samples at once, so never afterwards). Set only on the loader thread, around the load.
const std::vector<uint8_t>* PieceFont = nullptr;
constexpr char PieceFontName[] = "&piece.sf2";

struct MemoryFile {
  const std::vector<uint8_t>* Image;
  size_t Pos = 0;
};
void* MemoryOpen(const char* name) {
  if (!PieceFont || std::strcmp(name, PieceFontName) != 0) return nullptr;
  return new MemoryFile{PieceFont};
}
int MemoryRead(void* buf, fluid_long_long_t count, void* handle) {
  auto* f = static_cast<MemoryFile*>(handle);
  if (count < 0 || static_cast<size_t>(count) > f->Image->size() - f->Pos) return FLUID_FAILED;
  std::memcpy(buf, f->Image->data() + f->Pos, static_cast<size_t>(count));
  f->Pos += static_cast<size_t>(count);
  return FLUID_OK;
}
int MemorySeek(void* handle, fluid_long_long_t offset, int origin) {
  auto* f = static_cast<MemoryFile*>(handle);
  long long base = origin == SEEK_CUR   ? static_cast<long long>(f->Pos)
                   : origin == SEEK_END ? static_cast<long long>(f->Image->size())
                                        : 0;
  long long to = base + offset;
  if (to < 0 || to > static_cast<long long>(f->Image->size())) return FLUID_FAILED;
  f->Pos = static_cast<size_t>(to);
  return FLUID_OK;
}
fluid_long_long_t MemoryTell(void* handle) {
  return static_cast<fluid_long_long_t>(static_cast<MemoryFile*>(handle)->Pos);
}
int MemoryClose(void* handle) {
  delete static_cast<MemoryFile*>(handle);
  return FLUID_OK;
}

// The soundfont at `path` cut down to `presets`, read through a mapping so that only the parts
// it keeps are ever brought into memory.
std::optional<std::vector<uint8_t>> CutDown(const std::string& path,
                                            const std::set<Preset>& presets) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::optional<std::vector<uint8_t>> out;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    size_t n = static_cast<size_t>(st.st_size);
    void* p = ::mmap(nullptr, n, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p != MAP_FAILED) {
      out = SubsetSoundFont(static_cast<const uint8_t*>(p), n, presets);
      ::munmap(p, n);
    }
  }
  ::close(fd);
  return out;
}

// Makes a synthesiser with the soundfont loaded: only the presets of the piece when they are
// known and the soundfont can be cut down, else the whole. Touches nothing shared, so it runs
// unlocked.
bool LoadSynth(const std::string& font, const std::optional<std::set<Preset>>& presets,
               fluid_settings_t*& settings, fluid_synth_t*& synth,
               std::optional<std::set<Preset>>& covered) {
  if (!Synth()) return false;
  for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    Fluid().fluid_set_log_function(level, Quiet, nullptr);
  fluid_settings_t* s = Fluid().new_fluid_settings();
  Fluid().fluid_settings_setnum(s, "synth.sample-rate", audio::Frequency());
  Fluid().fluid_settings_setnum(s, "synth.gain", MusicGain);
  Fluid().fluid_settings_setstr(s, "player.timing-source", "sample");
  // The restart of the loop must not cut off the last notes still ringing.
  Fluid().fluid_settings_setint(s, "player.reset-synth", 0);
  std::optional<std::vector<uint8_t>> piece;
  if (presets && !presets->empty()) piece = CutDown(font, *presets);
  // From the whole soundfont, only the instruments the piece selects are read, when it selects
  // them: loading all of them made the first paint wait twice as long and cost 5 MB, and the
  // music renders to the same samples either way. The cut-down one is read at once and freed.
  Fluid().fluid_settings_setint(s, "synth.dynamic-sample-loading", piece ? 0 : 1);
  Fluid().fluid_settings_setint(s, "synth.polyphony", PieceVoices);
  fluid_synth_t* made = Fluid().new_fluid_synth(s);
  if (!made) {
    Fluid().delete_fluid_settings(s);
    return false;
  }
  bool loaded = false;
  if (piece) {
    fluid_sfloader_t* loader = Fluid().new_fluid_defsfloader(s);
    if (loader) {
      Fluid().fluid_sfloader_set_callbacks(loader, MemoryOpen, MemoryRead, MemorySeek, MemoryTell,
                                           MemoryClose);
      Fluid().fluid_synth_add_sfloader(made, loader); // the synthesiser owns it from here
      PieceFont = &*piece;
      loaded = Fluid().fluid_synth_sfload(made, PieceFontName, 1) != FLUID_FAILED;
      PieceFont = nullptr;
    }
    if (loaded)
      covered = presets;
    else
      Fluid().fluid_settings_setint(s, "synth.dynamic-sample-loading", 1);
  }
  if (!loaded && Fluid().fluid_synth_sfload(made, font.c_str(), 1) == FLUID_FAILED) {
    Fluid().delete_fluid_synth(made);
    Fluid().delete_fluid_settings(s);
    return false;
  }
  settings = s;
  synth = made;
  return true;
}

// A piece that needs a preset the cut-down soundfont lacks gets the whole soundfont on top.
// Called with the lock held.
void Cover(Mci& m, const std::vector<uint8_t>& midi) {
  if (!m.Synth || !m.Covered) return;
  auto need = PresetsOfPiece(midi);
  if (need && std::includes(m.Covered->begin(), m.Covered->end(), need->begin(), need->end()))
    return;
  Fluid().fluid_settings_setint(m.Settings, "synth.dynamic-sample-loading", 1);
  if (Fluid().fluid_synth_sfload(m.Synth, m.Font.c_str(), 1) != FLUID_FAILED) m.Covered.reset();
}

void DropPiece(Mci& m) {
  m.Piece.reset();
  m.PieceDevice = 0;
}

// Starts (or goes on with) device id's rendered piece. Called with the lock held, once the
// output is open.
MCIERROR StartPiece(Mci& m, MCIDEVICEID id, Device& d, bool fromStart) {
  if (!m.Piece || m.PieceDevice != id) {
    m.Piece = std::make_unique<RenderedPiece>(*d.Rendered, audio::Frequency());
    m.PieceDevice = id;
    fromStart = true;
  }
  if (!(fromStart ? m.Piece->Start() : m.Piece->Resume())) {
    DropPiece(m);
    return MCIERR_FILE_NOT_FOUND; // the rendering has gone since the piece was opened
  }
  return 0;
}

void DropPlayer(Mci& m) {
  if (!m.Player) return;
  Fluid().fluid_player_stop(m.Player);
  Fluid().delete_fluid_player(m.Player);
  m.Player = nullptr;
  m.PlayerDevice = 0;
}

// Posts MM_MCINOTIFY for a device's pending play, with the code that ends it.
void EndPending(MCIDEVICEID id, Device& d, WPARAM code) {
  if (!d.NotifyPending) return;
  d.NotifyPending = false;
  if (!d.Callback) return;
  soundrec::Notify(id, code);
  PostMessage(d.Callback, MM_MCINOTIFY, code, static_cast<LPARAM>(id));
}

void StopDevice(Mci& m, MCIDEVICEID id, Device& d) {
  EndPending(id, d, MCI_NOTIFY_ABORTED);
  if (m.PlayerDevice == id) {
    if (m.Player) Fluid().fluid_player_stop(m.Player);
    if (m.Synth) Fluid().fluid_synth_all_sounds_off(m.Synth, -1);
  }
  if (m.PieceDevice == id && m.Piece) m.Piece->Stop();
  if (d.Playing && !d.Rendered && !m.Synth && HasBackend()) TheBackend().StopPiece();
  d.Playing = false;
}

void CloseDevice(Mci& m, MCIDEVICEID id) {
  auto it = m.Devices.find(id);
  if (it == m.Devices.end()) return;
  StopDevice(m, id, it->second);
  if (m.PlayerDevice == id) DropPlayer(m);
  if (m.PieceDevice == id) DropPiece(m);
  m.Devices.erase(it);
}

// A command other than play that asked for a notification has finished on its return.
void NotifyDone(DWORD flags, const void* params, MCIDEVICEID device) {
  if (!(flags & MCI_NOTIFY) || !params) return;
  HWND w = MciCallbackWindow(static_cast<const MCI_GENERIC_PARMS*>(params)->dwCallback);
  if (!w) return;
  soundrec::Notify(device, MCI_NOTIFY_SUCCESSFUL);
  PostMessage(w, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, static_cast<LPARAM>(device));
}

// Starts (or goes on with) device id's piece on the synthesiser. Called with the lock held.
MCIERROR StartPlayer(Mci& m, MCIDEVICEID id, Device& d, bool fromStart) {
  if (fromStart || !m.Player) {
    DropPlayer(m);
    fluid_player_t* player = Fluid().new_fluid_player(m.Synth);
    if (!player) return MCIERR_OUT_OF_MEMORY;
    if (Fluid().fluid_player_add_mem(player, d.Midi.data(), d.Midi.size()) != FLUID_OK) {
      Fluid().delete_fluid_player(player);
      return MCIERR_INVALID_FILE;
    }
    m.Player = player;
    m.PlayerDevice = id;
    m.PieceEnded = false;
    Fluid().fluid_player_set_tick_callback(player, PlayerTick, &m);
  }
  Fluid().fluid_player_play(m.Player);
  return 0;
}

// The threads that open the output and load the synthesiser end before the program does.
void JoinAtExit() {
  static bool once = [] {
    std::atexit([] {
      if (TheMci().Loader.joinable()) TheMci().Loader.join();
      if (TheMci().Opener.joinable()) TheMci().Opener.join();
    });
    return true;
  }();
  (void)once;
}

// Opens the output and loads the synthesiser on the loader thread; when they are ready, the
// device that is meant to be playing starts from its beginning. Called with the lock held.
void StartLoading(Mci& m, const std::string& font, const std::optional<std::set<Preset>>& presets) {
  if (m.Loading || m.SynthTried) return;
  m.SynthTried = true;
  m.Loading = true;
  m.Font = font;
  m.Loader = std::thread([&m, font, presets] {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    std::optional<std::set<Preset>> covered;
    bool ready = audio::Available() && LoadSynth(font, presets, settings, synth, covered);
    {
      std::lock_guard<std::mutex> lock(m.Lock);
      m.Loading = false;
      if (ready) {
        m.Settings = settings;
        m.Synth = synth;
        m.Covered = covered;
        // Another piece may have been opened while this one's instruments were loading.
        for (auto& [id, d] : m.Devices)
          if (!d.Rendered) Cover(m, d.Midi);
        for (auto& [id, d] : m.Devices)
          if (d.Playing && !d.Rendered) {
            StartPlayer(m, id, d, true);
            break;
          }
      }
    }
    // Installed only once the lock is released: the audio thread calls Render with the output's
    // own lock held and then takes ours, so reaching for the output while holding ours would
    // close a cycle. The player's clock runs on rendered samples, so nothing is lost meanwhile.
    if (ready) audio::SetMusicSource(Render);
  });
  JoinAtExit();
}

// Opens the output on the opener thread for a rendered piece; when it is ready, the device that
// is meant to be playing starts from its beginning. Called with the lock held.
void StartOutput(Mci& m) {
  if (m.OutputTried) return;
  m.OutputTried = true;
  m.Opener = std::thread([&m] {
    bool ready = audio::Available();
    {
      std::lock_guard<std::mutex> lock(m.Lock);
      m.OutputReady = ready;
      if (ready)
        for (auto& [id, d] : m.Devices)
          if (d.Playing && d.Rendered) {
            StartPiece(m, id, d, true);
            break;
          }
    }
    // As for the synthesiser: installed with the lock released.
    if (ready) audio::SetMusicSource(Render);
  });
  JoinAtExit();
}

MCIERROR Open(Mci& m, DWORD flags, MCI_OPEN_PARMS* p, MCIDEVICEID& opened) {
  if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
  const char* type = (flags & MCI_OPEN_TYPE) ? p->lpstrDeviceType : nullptr;
  const char* element = (flags & MCI_OPEN_ELEMENT) ? p->lpstrElementName : nullptr;
  if (type) {
    if (strcasecmp(type, "sequencer") != 0) return MCIERR_INVALID_DEVICE_NAME;
  } else if (element) {
    // Without a type the file's extension names the device, as the system's list does.
    std::string e = element;
    auto dot = e.rfind('.');
    std::string ext = dot == std::string::npos ? "" : e.substr(dot + 1);
    if (strcasecmp(ext.c_str(), "mid") != 0 && strcasecmp(ext.c_str(), "rmi") != 0)
      return MCIERR_INVALID_DEVICE_NAME;
  } else {
    return MCIERR_INVALID_DEVICE_NAME;
  }
  if (!element) return MCIERR_UNSUPPORTED_FUNCTION;     // a sequencer without a piece plays nothing
  if (!m.Devices.empty()) return MCIERR_SEQ_PORT_INUSE; // one synthesiser, one sequencer
  auto host = MapDosPath(element);
  if (!host) return MCIERR_FILE_NOT_FOUND;
  // Only a regular file: a FIFO under the name would hold the game until something wrote to it.
  int fd = OpenRegularFile(*host, O_RDONLY);
  if (fd < 0) return MCIERR_FILE_NOT_FOUND;
  std::vector<uint8_t> bytes;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.insert(bytes.end(), buf, buf + n);
    if (bytes.size() > MaxMidiBytes) break;
  }
  ::close(fd);
  if (bytes.size() > MaxMidiBytes) return MCIERR_INVALID_FILE;
  if (!LooksLikeMidi(bytes)) return MCIERR_INVALID_FILE;
  // With speakers, the sequencer needs the build's rendering of the piece or its instruments; a
  // machine without sound output plays silently and never asks for either.
  std::optional<Rendering> rendered;
  if (audio::Wanted()) {
    rendered = FindRendering(element, bytes);
    if (rendered) {
      StartOutput(m);
    } else if (!m.Synth) {
      std::string font = SoundFont();
      if (font.empty()) return MCIERR_CANNOT_LOAD_DRIVER;
      StartLoading(m, font, PresetsOfPiece(bytes));
    }
  }
  MCIDEVICEID id = 1;
  while (m.Devices.count(id)) ++id;
  Device d;
  d.Element = element;
  // The synthesiser's player hands it every event that falls due in a block of output at once,
  // on the audio thread and under the lock the game's MCI calls wait for: a piece that asks for
  // a million notes at once would silence the output and hold the game for seconds.
  d.Midi = rendered ? std::move(bytes) : BoundMidiDensity(bytes);
  d.Rendered = std::move(rendered);
  auto& added = m.Devices.emplace(id, std::move(d)).first->second;
  if (!added.Rendered) Cover(m, added.Midi);
  if (m.Synth) Fluid().fluid_synth_system_reset(m.Synth);
  opened = id;
  return 0;
}

MCIERROR Play(Mci& m, MCIDEVICEID id, DWORD flags, MCI_PLAY_PARMS* p) {
  auto it = m.Devices.find(id);
  if (it == m.Devices.end()) return MCIERR_INVALID_DEVICE_ID;
  if ((flags & (MCI_FROM | MCI_NOTIFY)) && !p) return MCIERR_NULL_PARAMETER_BLOCK;
  // Playing to a position, or waiting for the whole piece, is nothing a program here asks for.
  if (flags & (MCI_TO | MCI_WAIT)) return MCIERR_UNSUPPORTED_FUNCTION;
  if ((flags & MCI_FROM) && p->dwFrom != 0) return MCIERR_OUTOFRANGE;
  Device& d = it->second;
  // A new play ends the request of the one before.
  EndPending(id, d, MCI_NOTIFY_ABORTED);
  bool fromStart =
      (flags & MCI_FROM) || !d.Started || (d.Rendered ? m.PieceDevice : m.PlayerDevice) != id;
  if (d.Rendered) {
    // Before the output is open, the opener starts it.
    if (m.OutputReady)
      if (MCIERROR e = StartPiece(m, id, d, fromStart)) return e;
  } else if (m.Synth) {
    if (MCIERROR e = StartPlayer(m, id, d, fromStart)) return e;
  } else if (HasBackend()) {
    TheBackend().PlayPiece(d.Element, (flags & MCI_FROM) || !d.Started);
  }
  d.Started = true;
  d.Playing = true;
  audio::MusicStarts();
  if (flags & MCI_NOTIFY) {
    d.NotifyPending = true;
    d.Callback = MciCallbackWindow(p->dwCallback);
  }
  return 0;
}

} // namespace

DWORD MciCallback(HWND window) {
  if (!window) return 0;
  Mci& m = TheMci();
  std::lock_guard<std::mutex> lock(m.Lock);
  for (const auto& [id, w] : m.Callbacks)
    if (w == window) return id;
  DWORD id = m.NextCallback++;
  m.Callbacks[id] = window;
  return id;
}

HWND MciCallbackWindow(DWORD callback) {
  // The table changes only on the program's thread, which is the only caller; the audio thread
  // never looks at it.
  auto it = TheMci().Callbacks.find(callback);
  return it == TheMci().Callbacks.end() ? nullptr : it->second;
}

// A window that goes away takes its callbacks with it: no notification can reach it afterwards,
// from the audio thread neither.
void MciForgetWindow(HWND window) {
  Mci& m = TheMci();
  std::lock_guard<std::mutex> lock(m.Lock);
  for (auto it = m.Callbacks.begin(); it != m.Callbacks.end();)
    it = it->second == window ? m.Callbacks.erase(it) : std::next(it);
  for (auto& [id, d] : m.Devices)
    if (d.Callback == window) {
      d.Callback = nullptr;
      d.NotifyPending = false;
    }
}

uint64_t MciEndOfPieceFrame() {
  Mci& m = TheMci();
  std::lock_guard<std::mutex> lock(m.Lock);
  return m.EndOfPieceFrame;
}

void MciDeliverEndOfPiece() {
  Mci& m = TheMci();
  std::lock_guard<std::mutex> lock(m.Lock);
  for (auto& [id, d] : m.Devices) {
    if (!d.Playing) continue;
    if (m.PlayerDevice == id) DropPlayer(m);
    if (m.PieceDevice == id) DropPiece(m);
    d.Playing = false;
    d.Started = false;
    EndPending(id, d, MCI_NOTIFY_SUCCESSFUL);
    return;
  }
}

} // namespace plat

MCIERROR mciSendCommand(MCIDEVICEID device, UINT command, DWORD flags, void* params) {
  using namespace plat;
  Mci& m = TheMci();
  std::lock_guard<std::mutex> lock(m.Lock);
  MCIERROR result = 0;
  MCIDEVICEID notified = device;
  switch (command) {
  case MCI_OPEN: {
    auto* p = static_cast<MCI_OPEN_PARMS*>(params);
    MCIDEVICEID opened = 0;
    result = Open(m, flags, p, opened);
    if (p) p->wDeviceID = opened;
    notified = opened;
    soundrec::Open(flags, p && (flags & MCI_OPEN_TYPE) ? p->lpstrDeviceType : nullptr,
                   p && (flags & MCI_OPEN_ELEMENT) ? p->lpstrElementName : nullptr, result, opened);
    break;
  }
  case MCI_PLAY: {
    auto* p = static_cast<MCI_PLAY_PARMS*>(params);
    result = Play(m, device, flags, p);
    Json extra = Json::object();
    if ((flags & MCI_FROM) && p) extra["from"] = p->dwFrom;
    soundrec::Mci("play", device, flags, extra, result);
    return result; // its notification comes at the end of the piece
  }
  case MCI_STOP:
    if (device == MCI_ALL_DEVICE_ID) {
      for (auto& [id, d] : m.Devices) StopDevice(m, id, d);
    } else if (auto it = m.Devices.find(device); it != m.Devices.end()) {
      StopDevice(m, device, it->second);
    } else {
      result = MCIERR_INVALID_DEVICE_ID;
    }
    soundrec::Mci("stop", device, flags, Json::object(), result);
    break;
  case MCI_CLOSE:
    if (device == MCI_ALL_DEVICE_ID) {
      while (!m.Devices.empty()) CloseDevice(m, m.Devices.begin()->first);
    } else if (m.Devices.count(device)) {
      CloseDevice(m, device);
    } else {
      result = MCIERR_INVALID_DEVICE_ID;
    }
    soundrec::Mci("close", device, flags, Json::object(), result);
    break;
  default:
    result = MCIERR_UNRECOGNIZED_COMMAND;
    soundrec::Mci("command", device, flags, Json{{"command", command}}, result);
    break;
  }
  if (result == 0) NotifyDone(flags, params, notified);
  return result;
}

BOOL mciGetErrorString(MCIERROR error, char* buffer, UINT length) {
  const char* text = nullptr;
  switch (error) {
  case 0: text = "The command was carried out."; break;
  case MCIERR_INVALID_DEVICE_ID: text = "The device is not open. Open it before using it."; break;
  case MCIERR_UNRECOGNIZED_COMMAND: text = "The device does not know this command."; break;
  case MCIERR_HARDWARE: text = "The sound hardware reported a fault."; break;
  case MCIERR_INVALID_DEVICE_NAME:
    text = "There is no such device. Only the MIDI sequencer is there.";
    break;
  case MCIERR_OUT_OF_MEMORY: text = "There is not enough memory to play the music."; break;
  case MCIERR_DEVICE_OPEN: text = "The device is already open."; break;
  case MCIERR_CANNOT_LOAD_DRIVER:
    text = "The MIDI sequencer has no instruments (no General MIDI soundfont found).";
    break;
  case MCIERR_INVALID_FILE: text = "The file is not a MIDI file the sequencer can play."; break;
  case MCIERR_FILE_NOT_FOUND: text = "The music file cannot be found."; break;
  case MCIERR_DEVICE_NOT_READY: text = "The device is not ready."; break;
  case MCIERR_UNSUPPORTED_FUNCTION: text = "The device cannot do this."; break;
  case MCIERR_OUTOFRANGE: text = "The position is outside the piece."; break;
  case MCIERR_NULL_PARAMETER_BLOCK: text = "The command was given without its parameters."; break;
  case MCIERR_SEQ_PORT_INUSE: text = "The MIDI sequencer is already in use."; break;
  default: text = nullptr; break;
  }
  bool known = text != nullptr;
  if (!text) text = "Unknown MCI error.";
  if (buffer && length > 0) {
    size_t n = std::min<size_t>(std::strlen(text), length - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
  }
  return known ? TRUE : FALSE;
}

// ---- the class library's MCI device ----------------------------------------------------------

namespace plat {
void MciForgetWindow(HWND window);
}

TMciHiddenWindow::TMciHiddenWindow(TMci& mci) : TWindow(nullptr, ""), Mci(mci) {
  Attr.Style = WS_POPUP; // never shown: it only receives the notifications
}

bool TMciHiddenWindow::Find(const MSG& msg, LRESULT& result) {
  if (msg.message != MM_MCINOTIFY) return false;
  result = Mci.MciNotify(msg.wParam, msg.lParam);
  Mci.SetWaitingForNotification(false);
  return true;
}

TMci::TMci() : Window(std::make_unique<TMciHiddenWindow>(*this)) { Window->Create(); }

TMci::~TMci() {
  if (Window) plat::MciForgetWindow(Window->GetHandle());
  Window.reset();
}

DWORD TMci::GetCallback() const { return plat::MciCallback(GetNotifyWindow()); }

HWND TMci::GetNotifyWindow() const { return Window ? Window->GetHandle() : nullptr; }

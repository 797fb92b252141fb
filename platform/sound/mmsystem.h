// Sound effects from memory and the MCI devices (the music sequencer), as the game calls them.
#pragma once

#include "platform/win/types.h"

#include <cstddef>
#include <string>

// sndPlaySound flags.
constexpr UINT SND_SYNC = 0x0000;
constexpr UINT SND_ASYNC = 0x0001;
constexpr UINT SND_NODEFAULT = 0x0002;
constexpr UINT SND_MEMORY = 0x0004;
constexpr UINT SND_LOOP = 0x0008;
constexpr UINT SND_NOSTOP = 0x0010;

// With SND_MEMORY, sound points at a WAV image in memory; null stops the sound that plays.
BOOL sndPlaySound(const void* sound, UINT flags);

// MCI.
using MCIERROR = DWORD;
using MCIDEVICEID = UINT;
constexpr MCIDEVICEID MCI_ALL_DEVICE_ID = 0xFFFF;

constexpr UINT MCI_OPEN = 0x0803;
constexpr UINT MCI_CLOSE = 0x0804;
constexpr UINT MCI_PLAY = 0x0806;
constexpr UINT MCI_STOP = 0x0808;

constexpr DWORD MCI_NOTIFY = 0x00000001;
constexpr DWORD MCI_WAIT = 0x00000002;
constexpr DWORD MCI_FROM = 0x00000004;
constexpr DWORD MCI_TO = 0x00000008;
constexpr DWORD MCI_OPEN_TYPE = 0x00002000;
constexpr DWORD MCI_OPEN_ELEMENT = 0x00000200;

// MM_MCINOTIFY's wParam.
constexpr WPARAM MCI_NOTIFY_SUCCESSFUL = 0x0001;
constexpr WPARAM MCI_NOTIFY_SUPERSEDED = 0x0002;
constexpr WPARAM MCI_NOTIFY_ABORTED = 0x0004;
constexpr WPARAM MCI_NOTIFY_FAILURE = 0x0008;

// Error numbers this MCI answers with.
constexpr MCIERROR MCIERR_BASE = 256;
constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = MCIERR_BASE + 1;
constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = MCIERR_BASE + 5;
constexpr MCIERROR MCIERR_HARDWARE = MCIERR_BASE + 6;
constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = MCIERR_BASE + 7;
constexpr MCIERROR MCIERR_OUT_OF_MEMORY = MCIERR_BASE + 8;
constexpr MCIERROR MCIERR_DEVICE_OPEN = MCIERR_BASE + 9;
constexpr MCIERROR MCIERR_CANNOT_LOAD_DRIVER = MCIERR_BASE + 10;
constexpr MCIERROR MCIERR_INVALID_FILE = MCIERR_BASE + 40;
constexpr MCIERROR MCIERR_FILE_NOT_FOUND = MCIERR_BASE + 19;
constexpr MCIERROR MCIERR_DEVICE_NOT_READY = MCIERR_BASE + 20;
constexpr MCIERROR MCIERR_UNSUPPORTED_FUNCTION = MCIERR_BASE + 18;
constexpr MCIERROR MCIERR_OUTOFRANGE = MCIERR_BASE + 26;
constexpr MCIERROR MCIERR_NULL_PARAMETER_BLOCK = MCIERR_BASE + 41;
constexpr MCIERROR MCIERR_SEQ_PORT_INUSE = MCIERR_BASE + 81;

struct MCI_OPEN_PARMS {
  DWORD dwCallback = 0;
  MCIDEVICEID wDeviceID = 0;
  const char* lpstrDeviceType = nullptr;
  const char* lpstrElementName = nullptr;
  const char* lpstrAlias = nullptr;
};
// dwCallback carries the window that gets MM_MCINOTIFY; a window handle does not fit 32 bits
// here, so the platform keeps it beside the number (see MciCallback).
struct MCI_PLAY_PARMS {
  DWORD dwCallback = 0;
  DWORD dwFrom = 0;
  DWORD dwTo = 0;
};
struct MCI_GENERIC_PARMS {
  DWORD dwCallback = 0;
};

MCIERROR mciSendCommand(MCIDEVICEID device, UINT command, DWORD flags, void* params);
BOOL mciGetErrorString(MCIERROR error, char* buffer, UINT length);

namespace plat {
// The platform's note of how much of a sound buffer holds what was read, and from which file.
// The buffer's owner keeps it beside the buffer and lets it go with the buffer: the note lasts
// exactly as long as this object, so a block freed and another made at its address start with
// nothing known about them. Moving it carries the note along.
class SoundBufferExtent {
public:
  SoundBufferExtent() = default;
  SoundBufferExtent(SoundBufferExtent&& other) noexcept;
  SoundBufferExtent& operator=(SoundBufferExtent&& other) noexcept;
  SoundBufferExtent(const SoundBufferExtent&) = delete;
  SoundBufferExtent& operator=(const SoundBufferExtent&) = delete;
  ~SoundBufferExtent();

  size_t Bytes() const { return BytesValid; }
  const std::string& Origin() const { return File; } // empty when unknown

private:
  friend SoundBufferExtent SetSoundBufferExtent(const void* p, size_t bytesValid);
  SoundBufferExtent(const void* block, size_t bytesValid, std::string origin);
  void TakeOver(SoundBufferExtent& other) noexcept;
  void Release() noexcept;

  const void* Block = nullptr;
  size_t BytesValid = 0;
  std::string File;
};

// The game's sound buffers are fixed-size blocks that a file may fill only in part: the caller
// says how many bytes of the block at p hold what was read, and sndPlaySound reads no further,
// whatever the WAV header inside announces. The file the last read filled p from (dosfile.h's
// TakeReadOrigin) goes into the note. A block with no note alive is silent; a newer note for
// the same block replaces the older one.
[[nodiscard]] SoundBufferExtent SetSoundBufferExtent(const void* p, size_t bytesValid);
} // namespace plat

namespace plat {
// Turns a window into the 32-bit callback value of an MCI parameter block, and back.
DWORD MciCallback(HWND window);
HWND MciCallbackWindow(DWORD callback);
} // namespace plat

namespace plat {
// The end of the piece that the playing sequencer plays, as if it had played to its end: posts
// MM_MCINOTIFY to its callback window when it was started with a notification request.
// (dm-replay's "notify"; the real sequencer does the same from its own end-of-piece hook.)
void MciDeliverEndOfPiece();
// Where in the output (audio::FramesOut's count) the last piece played to its end: the end of
// the block in which the sequencer saw it and posted its notification; 0 before any.
uint64_t MciEndOfPieceFrame();
} // namespace plat

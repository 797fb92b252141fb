// Sound effects and music: the eight sounds read into fixed buffers and played from memory, the
// MIDI piece on the sequencer started again from its beginning each time it ends, and the menu
// switches of both.
#include "core/yacht_window.h"

namespace {

struct SoundFile {
  const char* Name;
  long Size; // the largest file the game takes; a longer one is cut here
};
constexpr SoundFile SoundFiles[NumSounds] = {
    {"creak.wav", 8022}, {"moredice.wav", 9216}, {"rattle2.wav", 8192},   {"rattle1.wav", 9216},
    {"pen.wav", 13312},  {"dicecup.wav", 5120},  {"manydice.wav", 15360}, {"onedice.wav", 8192},
};

} // namespace

void TYachtWindow::LoadSounds() {
  for (int i = 0; i < NumSounds; ++i) {
    SoundBuffer& b = SoundBuffers[i];
    // Nothing is tested: a file that is missing or short leaves its buffer as read.
    HFILE file = _lopen(SoundFiles[i].Name, OF_READ);
    b.Memory.assign(static_cast<size_t>(SoundFiles[i].Size), 0);
    long n = _hread(file, b.Memory.data(), SoundFiles[i].Size);
    _lclose(file);
    b.BytesRead = n > 0 ? n : 0;
    // The header of a cut file announces more than the buffer holds: the player is told what
    // was really read and plays nothing it cannot vouch for.
    b.Extent = plat::SetSoundBufferExtent(b.Memory.data(), static_cast<size_t>(b.BytesRead));
  }
}

void TYachtWindow::PlaySoundEffect(SoundId sound, SoundMode mode) {
  SoundBuffer& b = SoundBuffers[sound];
  if (b.Memory.empty()) return; // released at close
  UINT flags = mode == SoundMode::Async ? SND_ASYNC | SND_NODEFAULT | SND_MEMORY
                                        : SND_NODEFAULT | SND_MEMORY;
  sndPlaySound(b.Memory.data(), flags);
}

void TYachtWindow::PlayMusic(bool open) {
  if (!MusicOn) return;
  if (open) {
    MCI_OPEN_PARMS parms;
    parms.dwCallback = 0;
    parms.wDeviceID = 0;
    parms.lpstrDeviceType = "sequencer";
    parms.lpstrElementName = "zelvo.mid";
    MCIERROR result =
        mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_WAIT, &parms);
    if (result != 0) ShowMciError(result);
    MusicDevice = parms.wDeviceID;
  }
  MCI_PLAY_PARMS play;
  play.dwCallback = GetCallback();
  play.dwFrom = 0;
  MCIERROR result = mciSendCommand(MusicDevice, MCI_PLAY, MCI_NOTIFY | MCI_FROM, &play);
  if (result != 0) ShowMciError(result);
}

LRESULT TYachtWindow::MusicNotify(WPARAM code, LPARAM) {
  // Mended: only the end of the piece starts it again. A play that a close or a newer play cut
  // short is reported too (aborted or superseded); answering that with yet another play, which
  // cuts short the one before, would keep the two chasing each other for ever.
  if (code == MCI_NOTIFY_SUCCESSFUL) PlayMusic(false);
  return 1;
}

void TYachtWindow::ShowMciError(MCIERROR error) {
  char text[100];
  mciGetErrorString(error, text, sizeof text);
  MessageBox(GetHandle(), text, "MCI Error", MB_OK | MB_ICONEXCLAMATION);
}

void TYachtWindow::CmSoundOn() {
  SoundOn = 1;
  MoveCheckMark(2, CM_SOUNDON, CM_SOUNDOFF);
}

void TYachtWindow::CmSoundOff() {
  // A sound that plays is left to finish.
  SoundOn = 0;
  MoveCheckMark(2, CM_SOUNDOFF, CM_SOUNDON);
}

void TYachtWindow::CmMusicOn() {
  // Mended: "Music on" while the music plays starts it again from the beginning. The game lets
  // go of the device it holds before it opens the piece once more, so that one stream plays and
  // the sequencer is not found busy with the game's own music (which showed two error boxes).
  if (MusicOn && MusicDevice != 0) mciSendCommand(MusicDevice, MCI_CLOSE, MCI_WAIT, nullptr);
  MusicOn = 1;
  MoveCheckMark(3, CM_MUSICON, CM_MUSICOFF);
  PlayMusic(true);
}

void TYachtWindow::CmMusicOff() {
  MusicOn = 0;
  MoveCheckMark(3, CM_MUSICOFF, CM_MUSICON);
  // Every device of the program; MusicDevice keeps its number.
  mciSendCommand(MCI_ALL_DEVICE_ID, MCI_CLOSE, MCI_WAIT, nullptr);
}

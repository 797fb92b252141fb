// Placeholder definitions until the sound effects and music land: silence.
#include "shell/yacht_window.h"

// Keeps the game silent: loading, playing and error reports do nothing, and MusicNotify returns 1
// without starting another play, while the four menu commands still set SoundOn and MusicOn and
// move the check marks.
void TYachtWindow::LoadSounds() {}
void TYachtWindow::PlaySoundEffect(SoundId, SoundMode) {}
void TYachtWindow::PlayMusic(bool) {}
LRESULT TYachtWindow::MusicNotify(WPARAM, LPARAM) { return 1; }
void TYachtWindow::ShowMciError(MCIERROR) {}
void TYachtWindow::CmSoundOn() { SoundOn = 1; MoveCheckMark(2, CM_SOUNDON, CM_SOUNDOFF); }
void TYachtWindow::CmSoundOff() { SoundOn = 0; MoveCheckMark(2, CM_SOUNDOFF, CM_SOUNDON); }
void TYachtWindow::CmMusicOn() { MusicOn = 1; MoveCheckMark(3, CM_MUSICON, CM_MUSICOFF); PlayMusic(true); }
void TYachtWindow::CmMusicOff() { MusicOn = 0; MoveCheckMark(3, CM_MUSICOFF, CM_MUSICON); }

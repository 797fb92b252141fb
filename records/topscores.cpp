// The top-score file of the main window: its path in the Windows directory, loading it at
// start-up (or creating it), entering a finished game's totals, and writing it back.
#include "records/topten.h"
#include "core/yacht_window.h"

#include "platform/files/atomic_write.h"
#include "platform/files/dosfile.h"

#include <cstring>
#include <string>

namespace {

// Writes the whole table to the file at a DOS path. The old file is replaced only by a
// complete new one, so a crash or a full disk during the write keeps the old list.
bool WriteScoreFile(const char* dosPath, const TopScoreRecord table[records::TopScoreRecords]) {
  records::TopScoreImage image = records::SerialiseTopScores(table);
  return plat::WriteDosFileAtomically(dosPath, image.data(), image.size());
}

} // namespace

void TYachtWindow::BuildScoreFilePath() {
  UINT length = GetWindowsDirectory(ScoreFilePath, sizeof ScoreFilePath);
  if (length == 0) {
    MessageBox(nullptr, "function failed", "GetWindowsDirectory", MB_ICONEXCLAMATION);
    ScoreFilePath[0] = 0;
  } else if (length > sizeof ScoreFilePath) {
    MessageBox(nullptr, "buffer is too small", "GetWindowsDirectory", MB_ICONEXCLAMATION);
    ScoreFilePath[0] = 0;
  }
  // Without a directory the file goes to the root of the current drive, and so it does when the
  // directory and the name would not fit the buffer: a cut path would name some other file.
  std::string path(ScoreFilePath, strnlen(ScoreFilePath, sizeof ScoreFilePath));
  if (path.empty() || path.back() != '\\') path += '\\';
  path += records::TopScoreFileName;
  if (path.size() >= sizeof ScoreFilePath) path = std::string("\\") + records::TopScoreFileName;
  std::memcpy(ScoreFilePath, path.c_str(), path.size() + 1);
}

void TYachtWindow::LoadTopScores() {
  records::ClearTopScores(TopScoreTable);
  // Only a regular file is read: anything else under the name (a directory, a FIFO that would
  // hold the start-up for ever) stands for a file that is not there, and the attempt to create
  // it below reports that it cannot be written.
  HFILE file = _lopen(ScoreFilePath, OF_READ);
  if (file != HFILE_ERROR) {
    records::TopScoreImage image{};
    long n = _hread(file, image.data(), static_cast<long>(image.size()));
    _lclose(file);
    records::ParseTopScores(image.data(), n > 0 ? static_cast<size_t>(n) : 0, TopScoreTable);
    return;
  }
  // The window does not exist yet: the message has no owner.
  if (!WriteScoreFile(ScoreFilePath, TopScoreTable))
    MessageBox(nullptr, "Cannot write to file", "ERROR", MB_OK);
}

void TYachtWindow::UpdateTopTen() {
  int16_t totals[NumSeats];
  for (int seat = 0; seat < NumSeats; ++seat) totals[seat] = ScoreSheets[seat].Total;
  records::UpdateTopTenTable(TopScoreTable, totals, PlayerNames);
  for (int seat = 1; seat <= 4; ++seat) {
    TopScoreRecord entry{};
    records::SetName(entry.Name, PlayerNames[seat]);
    entry.Score = totals[seat];
    UnsavedScores.push_back(entry);
  }
}

// Another copy of the game may have saved since this one read the file at its start, and
// writing the list read then would drop that copy's scores. So the save takes the list as it
// is in the file now, under a lock that other copies' saves wait for, enters the totals of this
// run's games that no save has put there yet, and writes that; the list shown is this run's
// own. A file that cannot be read (gone, or never made) gets this run's list, as before.
// A failed save says nothing: the list in memory keeps the new totals and they go to the file
// at the next save that works.
void TYachtWindow::SaveTopScores() {
  plat::FolderLock lock(ScoreFilePath);
  TopScoreRecord onDisk[records::TopScoreRecords];
  records::ClearTopScores(onDisk);
  const TopScoreRecord* table = TopScoreTable;
  HFILE file = _lopen(ScoreFilePath, OF_READ);
  if (file != HFILE_ERROR) {
    records::TopScoreImage image{};
    long n = _hread(file, image.data(), static_cast<long>(image.size()));
    _lclose(file);
    if (n >= 0) {
      records::ParseTopScores(image.data(), static_cast<size_t>(n), onDisk);
      for (const TopScoreRecord& entry : UnsavedScores)
        records::EnterTopTen(onDisk, entry.Name, entry.Score);
      table = onDisk;
    }
  }
  if (WriteScoreFile(ScoreFilePath, table)) UnsavedScores.clear();
}

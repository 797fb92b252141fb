// The file expansion library: opening files by DOS path and copying them whole, expanding those
// stored in the SZDD compressed format and copying any other file unchanged.
#pragma once

#include "platform/files/dosfile.h"
#include "platform/win/types.h"

// What LZOpenFile reports about the file it opened.
struct OFSTRUCT {
  BYTE cBytes = sizeof(OFSTRUCT);
  BYTE fFixedDisk = 1;
  WORD nErrCode = 0; // the host's errno when the open failed
  BYTE reserved[4] = {};
  char szPathName[128] = {}; // the DOS path as given, cut to fit
};

constexpr LONG LZERROR_BADINHANDLE = -1;  // the source handle is not an open source
constexpr LONG LZERROR_BADOUTHANDLE = -2; // the destination handle is not an open destination
constexpr LONG LZERROR_READ = -3;         // reading failed, or the compressed data is damaged
constexpr LONG LZERROR_WRITE = -4;        // writing failed (a full disk among others)
constexpr LONG LZERROR_GLOBALLOC = -5;    // not enough memory
constexpr LONG LZERROR_GLOBLOCK = -6;
constexpr LONG LZERROR_BADVALUE = -7;
constexpr LONG LZERROR_UNKNOWNALG = -8; // compressed by a method this library cannot expand

// Opens a file by DOS path: OF_READ an existing regular file, OF_CREATE a destination (names
// ending in ".exe" are created executable). A destination is written beside its name and takes
// it when a copy into it is whole; until then a file under that name stays as it was. Answers a
// handle of 0 or more, or a negative LZERROR_ value: LZERROR_BADINHANDLE for a source that cannot
// be opened, LZERROR_BADOUTHANDLE for a destination that cannot be created.
HFILE LZOpenFile(const char* fileName, OFSTRUCT* info, WORD style);
// Copies the source whole into the destination, expanding it when it is compressed. Answers the
// number of bytes written, or a negative LZERROR_ value. A destination that is the source file
// itself (compared as files, not names) is never written, and answers the file's length. Each call
// starts again from the beginning of both files, so a failed copy can be tried again on the same
// handles.
LONG LZCopy(HFILE source, HFILE dest);
void LZClose(HFILE file);

namespace plat {
// The signature that opens every SZDD file.
inline constexpr unsigned char SzddMagic[8] = {0x53, 0x5A, 0x44, 0x44, 0x88, 0xF0, 0x27, 0x33};
} // namespace plat

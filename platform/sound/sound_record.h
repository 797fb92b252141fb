// The records that the sound effects and the MCI leave for dm-replay (forms in sound_record.cpp).
#pragma once

#include "platform/win/record.h"
#include "platform/win/types.h"

#include <optional>
#include <string>

namespace plat::soundrec {

void Effect(const std::string& origin, bool async, bool playable);
void Stop(UINT flags);
// extra: members written between the flags and the result (an empty object for none).
void Mci(const std::string& command, UINT device, DWORD flags, const Json& extra, DWORD result);
void Open(DWORD flags, const char* type, const char* element, DWORD result, UINT device);
void Notify(UINT device, WPARAM code);

} // namespace plat::soundrec

// The client side of the DDE management library, talking to this system's program manager.
#pragma once

#include "platform/win/types.h"

namespace plat {
struct DdeString;
struct DdeConversation;
struct DdeData;
} // namespace plat

using HSZ = plat::DdeString*;
using HCONV = plat::DdeConversation*;
using HDDEDATA = plat::DdeData*;

using PFNCALLBACK = HDDEDATA (*)(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2,
                                 HDDEDATA data, DWORD data1, DWORD data2);

struct CONVCONTEXT {
  UINT cb = sizeof(CONVCONTEXT);
  UINT wFlags = 0;
  UINT wCountryID = 0;
  int iCodePage = 0;
  DWORD dwLangID = 0;
  DWORD dwSecurity = 0;
};

constexpr DWORD APPCMD_CLIENTONLY = 0x00000010;
constexpr UINT CF_TEXT = 1;
constexpr int CP_WINANSI = 1004;
constexpr UINT XTYP_EXECUTE = 0x4050;
constexpr DWORD TIMEOUT_ASYNC = 0xFFFFFFFF;

constexpr UINT DMLERR_NO_ERROR = 0;
constexpr UINT DMLERR_DLL_NOT_INITIALIZED = 0x4003;
constexpr UINT DMLERR_DLL_USAGE = 0x4004;
constexpr UINT DMLERR_INVALIDPARAMETER = 0x4006;
constexpr UINT DMLERR_NOTPROCESSED = 0x4009;
constexpr UINT DMLERR_NO_CONV_ESTABLISHED = 0x400A;

UINT DdeInitialize(DWORD* instance, PFNCALLBACK callback, DWORD command, DWORD reserved);
BOOL DdeUninitialize(DWORD instance);
UINT DdeGetLastError(DWORD instance);
HSZ DdeCreateStringHandle(DWORD instance, const char* text, int codePage);
BOOL DdeFreeStringHandle(DWORD instance, HSZ string);
// Connects to the program manager (service and topic "PROGMAN"); null when it does not answer.
HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, const CONVCONTEXT* context);
BOOL DdeDisconnect(HCONV conversation);
// Only XTYP_EXECUTE with CF_TEXT is understood: the data is the command text, ended by a zero
// byte within length. Answers non-null when the text was carried out whole.
HDDEDATA DdeClientTransaction(const void* data, DWORD length, HCONV conversation, HSZ item,
                              UINT format, UINT type, DWORD timeout, DWORD* result);

// Callback instances need no thunks here: the function is its own instance.
PFNCALLBACK MakeProcInstance(PFNCALLBACK function, HINSTANCE instance);
void FreeProcInstance(PFNCALLBACK function);

// DDEML's client calls over the in-process program manager: instances, string handles and
// conversations are plain objects of this file; an execute transaction runs synchronously.
#include "platform/dde/ddeml.h"

#include "platform/backend.h"
#include "platform/dde/progman.h"

#include <nlohmann/json.hpp>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <strings.h>

namespace plat {
// Carries DDEML client calls to a program manager living in the same process. DdeInitialize hands
// out an id, and the instance table keeps under it the last error and the string and conversation
// handles made for it. DdeConnect gives each conversation a program manager of its own, and
// DdeClientTransaction runs command text on that one before it returns. Most failures leave a code
// in the instance, which DdeGetLastError reads.
struct DdeString {
  DWORD Instance;
  std::string Text;
};
struct DdeConversation {
  DWORD Instance;
  progman::ProgramManager Server;
};
struct DdeData {};
} // namespace plat

namespace {

struct Instance {
  PFNCALLBACK Callback = nullptr;
  UINT LastError = DMLERR_NO_ERROR;
  std::set<HSZ> Strings;
  std::set<HCONV> Conversations;
};
std::map<DWORD, Instance>& Instances() {
  static std::map<DWORD, Instance> instances;
  return instances;
}
// Ids start at 1 because a zero in the caller's variable means "not initialized yet" to
// DdeInitialize.
DWORD NextInstance = 1;
// Only its address counts: every successful transaction answers with this one object, so it must
// never be deleted.
plat::DdeData Done; // the answer of a transaction that was carried out

// The pointer stays good while other instances come and go, as std::map does not move its nodes;
// it ends when this id is erased.
Instance* Find(DWORD id) {
  auto it = Instances().find(id);
  return it == Instances().end() ? nullptr : &it->second;
}

bool IsProgman(HSZ s) { return s && strcasecmp(s->Text.c_str(), "PROGMAN") == 0; }

} // namespace

UINT DdeInitialize(DWORD* instance, PFNCALLBACK callback, DWORD command, DWORD) {
  if (!instance || !callback || *instance != 0) return DMLERR_INVALIDPARAMETER;
  DWORD id = NextInstance++;
  Instances()[id].Callback = callback;
  *instance = id;
  return DMLERR_NO_ERROR;
}

BOOL DdeUninitialize(DWORD id) {
  Instance* inst = Find(id);
  if (!inst) return FALSE;
  // Handles the client did not free end here. The erase comes last because inst points into the
  // table.
  for (HSZ s : inst->Strings) delete s;
  for (HCONV c : inst->Conversations) delete c;
  Instances().erase(id);
  return TRUE;
}

UINT DdeGetLastError(DWORD id) {
  Instance* inst = Find(id);
  if (!inst) return DMLERR_DLL_NOT_INITIALIZED;
  UINT e = inst->LastError;
  // Reading clears the code, so a second call in a row answers DMLERR_NO_ERROR.
  inst->LastError = DMLERR_NO_ERROR;
  return e;
}

HSZ DdeCreateStringHandle(DWORD id, const char* text, int) {
  Instance* inst = Find(id);
  if (!inst) return nullptr;
  // 255 characters pass, 256 do not. Equal texts still get separate handles, each to be freed.
  if (!text || std::char_traits<char>::length(text) > 255) {
    inst->LastError = DMLERR_INVALIDPARAMETER;
    return nullptr;
  }
  HSZ s = new plat::DdeString{id, text};
  inst->Strings.insert(s);
  return s;
}

BOOL DdeFreeStringHandle(DWORD id, HSZ s) {
  Instance* inst = Find(id);
  // The set is asked by pointer value before the delete, so a handle of another instance answers
  // FALSE and stays untouched.
  if (!inst || !inst->Strings.erase(s)) return FALSE;
  delete s;
  return TRUE;
}

HCONV DdeConnect(DWORD id, HSZ service, HSZ topic, const CONVCONTEXT*) {
  Instance* inst = Find(id);
  if (!inst) return nullptr;
  // Only the program manager serves here; a null name stands for any.
  bool ok = (!service || IsProgman(service)) && (!topic || IsProgman(topic));
  HCONV conv = nullptr;
  if (ok) {
    if (auto folders = plat::progman::UserFolders()) {
      conv = new plat::DdeConversation{id, plat::progman::ProgramManager(*folders)};
      if (!conv->Server.Ready()) {
        delete conv;
        conv = nullptr;
      }
    }
  }
  // Recorded ahead of the failure exit, so refused connections are noted too.
  plat::Record(plat::Json{{"dde",
                           {{"connect", plat::JsonText(service ? service->Text : std::string())},
                            {"ok", conv != nullptr}}}});
  if (!conv) {
    inst->LastError = DMLERR_NO_CONV_ESTABLISHED;
    return nullptr;
  }
  inst->Conversations.insert(conv);
  return conv;
}

BOOL DdeDisconnect(HCONV conv) {
  if (!conv) return FALSE;
  Instance* inst = Find(conv->Instance);
  if (!inst || !inst->Conversations.erase(conv)) return FALSE;
  delete conv;
  return TRUE;
}

HDDEDATA DdeClientTransaction(const void* data, DWORD length, HCONV conv, HSZ, UINT format,
                              UINT type, DWORD, DWORD* result) {
  if (result) *result = 0;
  Instance* inst = conv ? Find(conv->Instance) : nullptr;
  if (!inst || !inst->Conversations.count(conv)) return nullptr;
  if (type != XTYP_EXECUTE || format != CF_TEXT || !data) {
    inst->LastError = DMLERR_INVALIDPARAMETER;
    return nullptr;
  }
  const char* p = static_cast<const char*>(data);
  std::string text(p, length);
  // The closing zero byte must go, or the parser would meet it where it expects the next '['.
  if (auto zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
  bool done = conv->Server.Execute(text);
  plat::Json rec{{"execute", plat::JsonText(text)}, {"done", done}};
  if (!done) rec["why"] = plat::JsonText(conv->Server.LastError());
  plat::Record(plat::Json{{"dde", rec}});
  if (!done) {
    inst->LastError = DMLERR_NOTPROCESSED;
    return nullptr;
  }
  return &Done;
}

PFNCALLBACK MakeProcInstance(PFNCALLBACK function, HINSTANCE) { return function; }
void FreeProcInstance(PFNCALLBACK) {}

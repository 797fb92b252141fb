// The records of sounds and MCI commands, one JSON object a line through plat::Record:
//
//   {"sound":"pen.wav","mode":"async"}        an effect started; "mode":"sync" when played to
//                                             its end; "sound":null when the buffer's file is
//                                             unknown; ,"playable":false is added when the
//                                             buffer holds no complete sound (kept silent)
//   {"sound":null,"flags":7}                  a stop (sndPlaySound with no sound)
//   {"mci":"open","flags":8706,"type":"sequencer","element":"zelvo.mid","result":0,"device":1}
//                                             MCI_OPEN; "device" is the device it opened (0 when
//                                             it failed); "type"/"element" null when not given
//   {"mci":"play","device":1,"flags":5,"from":0,"result":0}
//                                             MCI_PLAY; "from" only with MCI_FROM
//   {"mci":"stop","device":1,"flags":2,"result":0}
//   {"mci":"close","device":65535,"flags":2,"result":0}
//   {"mci":"command","device":1,"flags":0,"command":2053,"result":261}
//                                             any other command number
//   {"mci":"notify","device":1,"code":1}      MM_MCINOTIFY posted to a callback window, with its
//                                             code (1 successful, 2 superseded, 4 aborted,
//                                             8 failure); posted by a command or by
//                                             MciDeliverEndOfPiece on the program's thread (an
//                                             end of the piece that the audio thread sees is not
//                                             recorded: the commands it leads to are)
//
// Keys always come in this order.
#include "platform/sound/sound_record.h"

#include "platform/backend.h"

#include <nlohmann/json.hpp>

namespace plat::soundrec {

void Effect(const std::string& origin, bool async, bool playable) {
  Json line{{"sound", origin.empty() ? Json(nullptr) : JsonText(origin)},
            {"mode", async ? "async" : "sync"}};
  if (!playable) line["playable"] = false;
  Record(line);
}

void Stop(UINT flags) { Record(Json{{"sound", nullptr}, {"flags", flags}}); }

void Mci(const std::string& command, UINT device, DWORD flags, const Json& extra, DWORD result) {
  Json line{{"mci", command}, {"device", device}, {"flags", flags}};
  for (const auto& [key, value] : extra.items()) line[key] = value;
  line["result"] = result;
  Record(line);
}

void Open(DWORD flags, const char* type, const char* element, DWORD result, UINT device) {
  auto text = [](const char* t) { return t ? JsonText(t) : Json(nullptr); };
  Record(Json{{"mci", "open"},
              {"flags", flags},
              {"type", text(type)},
              {"element", text(element)},
              {"result", result},
              {"device", device}});
}

void Notify(UINT device, WPARAM code) {
  Record(Json{{"mci", "notify"}, {"device", device}, {"code", code}});
}

} // namespace plat::soundrec

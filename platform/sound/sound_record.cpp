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

namespace plat::soundrec {

void Effect(const std::string& origin, bool async, bool playable) {
  std::string line = "{\"sound\":" + (origin.empty() ? std::string("null") : JsonString(origin)) +
                     ",\"mode\":" + (async ? "\"async\"" : "\"sync\"");
  if (!playable) line += ",\"playable\":false";
  Record(line + "}");
}

void Stop(UINT flags) {
  Record("{\"sound\":null,\"flags\":" + std::to_string(flags) + "}");
}

void Mci(const std::string& command, UINT device, DWORD flags, const std::string& extra,
         DWORD result) {
  Record("{\"mci\":" + JsonString(command) + ",\"device\":" + std::to_string(device) +
         ",\"flags\":" + std::to_string(flags) + extra + ",\"result\":" + std::to_string(result) +
         "}");
}

void Open(DWORD flags, const char* type, const char* element, DWORD result, UINT device) {
  auto text = [](const char* t) { return t ? JsonString(t) : std::string("null"); };
  Record("{\"mci\":\"open\",\"flags\":" + std::to_string(flags) + ",\"type\":" + text(type) +
         ",\"element\":" + text(element) + ",\"result\":" + std::to_string(result) +
         ",\"device\":" + std::to_string(device) + "}");
}

void Notify(UINT device, WPARAM code) {
  Record("{\"mci\":\"notify\",\"device\":" + std::to_string(device) +
         ",\"code\":" + std::to_string(code) + "}");
}

} // namespace plat::soundrec

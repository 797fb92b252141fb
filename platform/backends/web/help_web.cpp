// The help viewer in the page: the same help file, parsed, searched and rendered by the
// platform's help code; the page shows the topics beside the board, with contents, back and
// forward, links and a search box.
#include "platform/backends/web/web_backend.h"

#include "platform/help/helpfile.h"
#include "platform/help/winhelp.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <optional>

namespace plat::web {

namespace {

// clang-format off
EM_JS(void, HostShowHelp, (const char* json, int topic), {
  Module.host.showHelp(JSON.parse(UTF8ToString(json)), topic);
});
EM_JS(void, HostHelpFound, (const char* json), { Module.host.helpFound(JSON.parse(UTF8ToString(json))); });
EM_JS(void, HostCloseHelp, (), { Module.host.closeHelp(); });
// Copies the search box's text as UTF-8, cut to fit size with its terminating zero.
EM_JS(int, HostHelpQuery, (char* buffer, int size), {
  return stringToUTF8(Module.host.helpQuery(), buffer, size);
});
// clang-format on

std::optional<help::HelpFile>& Shown() {
  // Kept between calls, because searches come in from the page's event queue after WinHelp has
  // returned.
  static std::optional<help::HelpFile> file;
  return file;
}

} // namespace

bool WebBackend::WinHelp(Window* owner, const std::string& hostPath, const std::string& dosName,
                         UINT command, DWORD data) {
  // Quitting is answered before the load, so it works whatever hostPath names.
  if (command == HELP_QUIT) {
    HostCloseHelp();
    Shown().reset();
    return true;
  }
  auto file = help::Load(hostPath);
  // A failed load returns before Shown() is touched, so help opened earlier can still be searched.
  if (!file || !file->Valid()) {
    MessageBox(owner,
               "Cannot open the help file \"" + (dosName.empty() ? hostPath : dosName) +
                   "\".\n\nThe file is missing, damaged, or not a help file.",
               "Help", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  nlohmann::json topics = nlohmann::json::array();
  // Every topic is rendered now, in file order, so the topic number passed to the page is a
  // position in this array.
  for (std::size_t i = 0; i < file->Topics.size(); ++i)
    topics.push_back({{"id", file->Topics[i].Id},
                      {"title", file->Topics[i].Title},
                      {"html", help::RenderHtml(*file, i)}});
  const nlohmann::json page = {{"title", file->Title},
                               {"background", file->Style.Page},
                               {"style", help::StyleSheet(file->Style)},
                               {"topics", std::move(topics)}};
  std::size_t topic = file->Contents();
  // An unknown context number falls back to the contents, as does every other command.
  if (command == HELP_CONTEXT) topic = file->FindContext(data).value_or(file->Contents());
  // The file is moved only once the topics, the style and the start topic have been taken from it.
  Shown() = std::move(*file);
  // By default dump throws on text that is not valid UTF-8; replace puts U+FFFD there instead, so
  // one bad byte cannot stop the help from opening.
  const std::string json = page.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  HostShowHelp(json.c_str(), static_cast<int>(topic));
  return true;
}

void WebBackend::SearchHelp() {
  // A search still queued when the help was closed finds no file and is dropped.
  if (!Shown()) return;
  char query[512];
  HostHelpQuery(query, sizeof query);
  nlohmann::json found = nlohmann::json::array();
  for (std::size_t t : help::Search(*Shown(), query)) found.push_back(t);
  // With no match this sends "[]", so the page still hears that the search ended.
  HostHelpFound(found.dump().c_str());
}

} // namespace plat::web

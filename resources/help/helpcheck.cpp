// Build step for the help file: refuses a help text with any fault (bad markup, a link to no
// topic, a topic that cannot be reached, a statement about the game that the game contradicts)
// and writes the checked text, byte for byte, as dm.hlp.
#include "platform/help/helpfile.h"
#include "resources/help/game_facts.h"
#include "core/yacht_window.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: dm_helpcheck SOURCE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  plat::help::HelpFile file = plat::help::Parse(text);
  auto problems = file.Errors;
  for (const auto& p : plat::help::Check(file)) problems.push_back(p);
  RegisterGameResources();
  for (const auto& p : CheckGameFacts(file)) problems.push_back(p);
  if (!file.Valid() && problems.empty()) problems.push_back({0, "not a help file"});
  for (const auto& p : problems) std::cerr << argv[1] << ":" << p.Line << ": " << p.Message << "\n";
  if (!problems.empty()) return 1;
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) {
    std::cerr << argv[2] << ": cannot be written\n";
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}

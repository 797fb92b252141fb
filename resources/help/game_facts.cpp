// The game's side of the help check: the platform's help format knows figures, not dice.
#include "resources/help/game_facts.h"

#include "core/state.h"
#include "platform/res/resources.h"
#include "records/topten.h"
#include "core/yacht_window.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

namespace {

namespace help = plat::help;

// The sheet's categories by the names printed on it, without the rule after each name.
const std::map<std::string, int>& Categories() {
  static const std::map<std::string, int> names = [] {
    std::map<std::string, int> m;
    for (int c = 1; c <= NumCategories; ++c) {
      std::string label(SheetLabels[c].Text, SheetLabels[c].Length);
      label.erase(label.find_last_not_of(" _") + 1);
      m.emplace(label, c);
    }
    return m;
  }();
  return names;
}

std::string Plain(const std::vector<help::Inline>& text) {
  std::string out;
  for (const auto& in : text) out += in.Content;
  return out;
}

// The faces of a picture written with the die symbols U+2680 to U+2685; -1 where another
// character stands; empty when there is no die symbol at all.
std::vector<int> DieFaces(const std::string& picture) {
  std::vector<int> faces;
  bool anyDie = false;
  for (std::size_t i = 0; i < picture.size();) {
    if (picture.compare(i, 2, "\xE2\x9A") == 0 && i + 2 < picture.size()) {
      unsigned char last = static_cast<unsigned char>(picture[i + 2]);
      if (last >= 0x80 && last <= 0x85) {
        faces.push_back(last - 0x80 + 1);
        anyDie = true;
        i += 3;
        continue;
      }
    }
    if (picture[i] != ' ') faces.push_back(-1);
    ++i;
  }
  return anyDie ? faces : std::vector<int>{};
}

class Checker {
public:
  explicit Checker(const help::HelpFile& file) : File(file) {}

  std::vector<help::ParseError> Run() {
    std::set<int> shown;
    for (const auto& topic : File.Topics)
      for (const auto& block : topic.Blocks)
        if (block.Type == help::Block::FigureBlock) CheckDice(block.Fig, shown);
    for (const auto& [name, category] : Categories())
      if (!shown.count(category)) Problem(0, "no figure of dice scores in " + name);
    CheckMenus();
    CheckQuotes();
    CheckCounts();
    return Problems;
  }

private:
  void Problem(int line, std::string message) { Problems.push_back({line, std::move(message)}); }

  // {figure: DICE | F F F F F | Category: *N* points | ...}
  void CheckDice(const help::Figure& fig, std::set<int>& shown) {
    std::vector<int> faces = DieFaces(fig.Picture);
    if (faces.empty()) return; // a figure of something else
    std::string caption;
    int16_t dice[NumDice] = {};
    bool five = faces.size() == NumDice;
    for (std::size_t i = 0; five && i < faces.size(); ++i) {
      if (faces[i] < 1)
        five = false;
      else
        dice[i] = static_cast<int16_t>(faces[i]);
      if (i) caption += ' ';
      caption += std::to_string(faces[i]);
    }
    if (!five) {
      Problem(fig.Line, "a figure of dice shows five die symbols and nothing else");
      return;
    }
    if (fig.Caption != caption)
      Problem(fig.Line, "the caption under the dice reads \"" + caption + "\"");
    for (const auto& line : fig.Lines) {
      // "Category: " then the points in bold, then "point" or "points".
      if (line.size() != 3 || line[0].Type != help::Inline::Text ||
          line[1].Type != help::Inline::Bold || line[2].Type != help::Inline::Text) {
        Problem(fig.Line, "a line beside the dice reads \"Category: *points* points\"");
        continue;
      }
      std::string name = line[0].Content;
      if (name.size() < 3 || name.compare(name.size() - 2, 2, ": ") != 0) {
        Problem(fig.Line, "a line beside the dice reads \"Category: *points* points\"");
        continue;
      }
      name.resize(name.size() - 2);
      auto category = Categories().find(name);
      if (category == Categories().end()) {
        Problem(fig.Line, "no category is called \"" + name + "\"");
        continue;
      }
      shown.insert(category->second);
      int points = CategoryValue(category->second, dice);
      if (line[1].Content != std::to_string(points))
        Problem(fig.Line, caption + " scores " + std::to_string(points) + " in " + name + ", not " +
                              line[1].Content);
      if (line[2].Content != (points == 1 ? " point" : " points"))
        Problem(fig.Line, "\"" + line[2].Content + "\" after " + std::to_string(points));
    }
  }

  // The menus topic names every menu of the bar in a heading and every command in bold, and
  // nothing in bold that the menus do not have.
  void CheckMenus() {
    auto index = File.Find("menus");
    const plat::ResourceEntry* entry = plat::FindResource(plat::ResourceType::Menu, 300);
    if (!index || !entry) {
      Problem(0, "the help has no topic \"menus\", or the game no menu 300");
      return;
    }
    const auto& topic = File.Topics[*index];
    const auto& menu = *static_cast<const plat::MenuTemplate*>(entry->Data);
    std::string headings;
    std::set<std::string> bold;
    for (const auto& block : topic.Blocks) {
      if (block.Type == help::Block::Heading) headings += Plain(block.Text) + "\n";
      if (block.Type == help::Block::Item)
        for (const auto& in : block.Text)
          if (in.Type == help::Inline::Bold) bold.insert(in.Content);
    }
    std::set<std::string> commands;
    for (const auto& popup : menu.Bar) {
      if (headings.find(popup.Text) == std::string::npos)
        Problem(topic.Line,
                "the menus topic has no heading for the menu \"" + std::string(popup.Text) + "\"");
      for (const auto& item : popup.Items) {
        commands.insert(item.Text);
        if (!bold.count(item.Text))
          Problem(topic.Line, "the menus topic does not name \"" + std::string(item.Text) + "\"");
      }
    }
    for (const auto& b : bold)
      if (!commands.count(b))
        Problem(topic.Line, "the menus topic names \"" + b + "\", which no menu has");
  }

  // A quoted "....dat" is the top-ten file, and the quote after *About* is the About text.
  void CheckQuotes() {
    const std::string about = AboutMessage();
    for (const auto& topic : File.Topics)
      for (const auto& block : topic.Blocks) {
        std::string text = Plain(block.Text);
        for (std::size_t q = text.find('"'); q != std::string::npos; q = text.find('"', q + 1)) {
          std::size_t end = text.find('"', q + 1);
          if (end == std::string::npos) break;
          std::string quoted = text.substr(q + 1, end - q - 1);
          if (quoted.size() > 4 && quoted.compare(quoted.size() - 4, 4, ".dat") == 0 &&
              quoted != records::TopScoreFileName)
            Problem(topic.Line, "the top-ten file is \"" + std::string(records::TopScoreFileName) +
                                    "\", not \"" + quoted + "\"");
          q = end;
        }
        if (block.Type == help::Block::Item && !block.Text.empty() &&
            block.Text[0].Type == help::Inline::Bold && block.Text[0].Content == "About") {
          std::size_t open = text.find('"');
          std::size_t close = open == std::string::npos ? open : text.find('"', open + 1);
          if (close == std::string::npos || text.substr(open + 1, close - open - 1) != about)
            Problem(topic.Line, "the help quotes the About box as \"" + about + "\"");
        }
      }
  }

  // The numbers the help states in words about the game's limits: each phrase is followed by a
  // number, in digits or as a word, that must be the game's own.
  void CheckCounts() {
    struct Count {
      const char* Before; // the words in front of the number
      int Value;
      const char* What;
    };
    const Count counts[] = {
        {"The highest possible total is ", HighestTotal(), "the highest possible total"},
        {"A name has at most ", NameSize - 1, "the longest name"},
        {"Up to ", NumSeats - 1, "the most people at the table"},
    };
    for (const Count& c : counts) {
      bool found = false;
      for (const auto& topic : File.Topics)
        for (const auto& block : topic.Blocks) {
          std::string text = Plain(block.Text);
          for (std::size_t at = text.find(c.Before); at != std::string::npos;
               at = text.find(c.Before, at + 1)) {
            std::string word;
            for (std::size_t i = at + std::string(c.Before).size();
                 i < text.size() && std::isalnum(static_cast<unsigned char>(text[i])); ++i)
              word += text[i];
            int value = Number(word);
            if (value < 0) continue; // the words stand in front of something else here
            found = true;
            if (value != c.Value)
              Problem(topic.Line, "the help gives " + std::string(c.What) + " as " + word +
                                      ", the game " + std::to_string(c.Value));
          }
        }
      if (!found) Problem(0, "the help no longer states " + std::string(c.What));
    }
  }

  // The most each category can score over every throw of five dice, summed.
  static int HighestTotal() {
    int total = 0;
    for (int category = 1; category <= NumCategories; ++category) {
      int best = 0;
      int16_t dice[NumDice];
      for (int throwNo = 0; throwNo < 6 * 6 * 6 * 6 * 6; ++throwNo) {
        for (int i = 0, n = throwNo; i < NumDice; ++i, n /= 6)
          dice[i] = static_cast<int16_t>(1 + n % 6);
        best = std::max(best, CategoryValue(category, dice));
      }
      total += best;
    }
    return total;
  }

  // "288" or "eight": the number, or -1 when the word is none.
  static int Number(const std::string& word) {
    static const char* const words[] = {"zero", "one",   "two",   "three", "four", "five",
                                        "six",  "seven", "eight", "nine",  "ten"};
    for (int i = 0; i <= 10; ++i)
      if (word == words[i]) return i;
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(word);
  }

  const help::HelpFile& File;
  std::vector<help::ParseError> Problems;
};

} // namespace

std::vector<help::ParseError> CheckGameFacts(const help::HelpFile& help) {
  return Checker(help).Run();
}

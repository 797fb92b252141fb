// The help text format: a line-based parser with fixed limits, the shipping checks, the search
// and the rich-text rendering. Nothing here depends on a window system.
#include "platform/help/helpfile.h"

#include "platform/files/dosfile.h"
#include "platform/files/markup.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string_view>
#include <unistd.h>
#include <unordered_map>

namespace plat::help {
namespace {

// Parses signed help text into topics made of blocks, then checks, searches and renders them. Load
// reads the bytes and gives them to Parse, which insists on the signature and feeds the later
// lines to a Parser one by one. Paragraph lines gather there until something closes them, which is
// why Finish must follow the last line. Faults in the text are recorded with their line numbers
// instead of being thrown. Check, Search and RenderHtml read the finished file without changing
// it.
constexpr const char* Signature = "#dmhelp 1";
// U+FFFD in UTF-8: one bad byte becomes three.
constexpr const char* Replacement = "\xEF\xBF\xBD";

bool IsSpace(char c) { return c == ' ' || c == '\t'; }
// Bytes from 0x80 up count as word characters, so a multi-byte letter does not break a word for
// the emphasis rules or the search.
bool IsAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}
// Changes ASCII letters alone, which leaves multi-byte characters intact; an accented letter
// therefore matches only in its own case.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string LowerAscii(std::string s) {
  for (char& c : s) c = Lower(c);
  return s;
}

std::string Trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && IsSpace(s[a])) ++a;
  while (b > a && IsSpace(s[b - 1])) --b;
  return s.substr(a, b - a);
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A backslash escapes only the characters of the markup, so that a DOS path such as C:\dicemr
// can be written as it stands.
bool Escapes(const std::string& s, std::size_t i) {
  return s[i] == '\\' && i + 1 < s.size() &&
         std::string_view("\\*_[]{}|#").find(s[i + 1]) != std::string_view::npos;
}

std::string Unescape(const std::string& t) {
  std::string r;
  for (std::size_t j = 0; j < t.size(); ++j) {
    if (Escapes(t, j)) ++j;
    r += t[j];
  }
  return r;
}

// Empty parts are kept so that fields hold their positions: "a||b" gives "a", "" and "b". Even
// empty text gives one part, so callers may read the first without a test.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      parts.push_back(Trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  parts.push_back(Trim(cur));
  return parts;
}

// InlinesHtml writes ids into an href without escaping them, so widening this character set means
// adding escaping there.
bool ValidId(const std::string& id) {
  if (id.empty() || id.size() > MaxIdBytes) return false;
  for (unsigned char c : id)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
  return true;
}

// Replaces every byte that does not start or continue a well-formed UTF-8 sequence (overlong
// forms, surrogates and code points past U+10FFFF included) with U+FFFD, so that everything
// downstream handles valid text only. Answers whether the line was clean.
bool CleanUtf8(std::string& s) {
  std::string out;
  out.reserve(s.size());
  bool clean = true;
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    }
    bool ok = len != 0 && i + len <= s.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // The bits decide what the lead byte cannot: E0 80 80 has the right shape but decodes to 0,
    // which is below 0x800 and so overlong.
    if (ok && ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
               (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))))
      ok = false;
    if (ok) {
      out.append(s, i, len);
      i += len;
    } else {
      out += Replacement;
      // Moves on by one byte, not by the expected length, so that good text after a broken start
      // survives: E2 41 gives U+FFFD and then A.
      ++i;
      clean = false;
    }
  }
  s = std::move(out);
  return clean;
}

// Builds up one HelpFile from lines given in order. It holds the file by reference, so the file
// must outlive it. Text is parsed for markup when its block is complete, not line by line.
class Parser {
public:
  explicit Parser(HelpFile& file) : File(file) {}

  // Errors past the limit are dropped, so a badly damaged file cannot grow the list without end;
  // parsing itself goes on.
  void Error(int line, std::string message) {
    if (File.Errors.size() < MaxErrors) File.Errors.push_back({line, std::move(message)});
  }

  // Running text with escapes, *bold*, _italic_ and [[id|links]].
  std::vector<Inline> ParseInline(const std::string& s, int line) {
    std::vector<Inline> out;
    std::string text;
    auto flush = [&] {
      if (!text.empty()) out.push_back({Inline::Text, std::move(text), {}});
      // A moved-from string has no promised content, so it is emptied before more text is added.
      text.clear();
    };
    // The searches below only ever move forward through the text, so each remembers where it
    // last looked and what it found: a marker that never closes costs one scan of the rest of
    // the paragraph, not one per opener, and a damaged file parses in time linear in its size.
    // The answers stay those of a fresh scan: every search starts just after a marker, where
    // the pairing of backslash escapes is the same as from the start of the text.
    struct Memo {
      std::size_t From = 0;                  // the searched range began here
      std::size_t Found = std::string::npos; // and held its first match here, or none
      bool Valid = false;
    };
    auto remembered = [](Memo& m, std::size_t from, std::size_t& answer) {
      // An earlier answer holds for a later start that has not passed the match. If a search from
      // 5 found 20, a search from 12 gets 20 too, while one from 21 must scan again; "none" holds
      // for every later start.
      if (!m.Valid || from < m.From) return false;
      if (m.Found == std::string::npos || from <= m.Found) {
        answer = m.Found;
        return true;
      }
      return false;
    };
    Memo boldMemo, italicMemo, linkMemo;
    // Finds the closing marker of an emphasis: unescaped, not followed by a word character.
    auto closing = [&](std::size_t from, char marker) -> std::size_t {
      Memo& memo = marker == '*' ? boldMemo : italicMemo;
      std::size_t answer;
      // The marker at from itself can never close, since j must be greater than from, so the range
      // remembered begins one further on.
      if (remembered(memo, from + 1, answer)) return answer;
      answer = std::string::npos;
      for (std::size_t j = from; j < s.size(); ++j) {
        if (Escapes(s, j)) {
          ++j;
          continue;
        }
        // In _snake_case_ the middle underscore is followed by a letter and does not close, so the
        // whole of snake_case becomes italic.
        if (s[j] == marker && j > from && !IsSpace(s[j - 1]) &&
            (j + 1 == s.size() || !IsAlnum(static_cast<unsigned char>(s[j + 1])))) {
          answer = j;
          break;
        }
      }
      memo = {from + 1, answer, true};
      return answer;
    };
    auto linkEnd = [&](std::size_t from) -> std::size_t {
      std::size_t answer;
      if (remembered(linkMemo, from, answer)) return answer;
      answer = s.find("]]", from);
      linkMemo = {from, answer, true};
      return answer;
    };
    auto unescape = Unescape;
    std::size_t i = 0;
    while (i < s.size()) {
      char c = s[i];
      if (Escapes(s, i)) {
        text += s[i + 1];
        i += 2;
        continue;
      }
      if (c == '[' && i + 1 < s.size() && s[i + 1] == '[') {
        std::size_t end = linkEnd(i + 2);
        if (end == std::string::npos) {
          Error(line, "a link is not closed with ]]");
          // The brackets stay as words and parsing resumes right after them, so markup in the rest
          // of the paragraph still works.
          text += "[[";
          i += 2;
          continue;
        }
        std::string inner = s.substr(i + 2, end - i - 2);
        std::size_t bar = inner.find('|');
        std::string target = Trim(bar == std::string::npos ? inner : inner.substr(0, bar));
        // Words left empty are filled in when the text is rendered, because the target topic may
        // stand further down the file.
        std::string shown = bar == std::string::npos ? std::string() : Trim(inner.substr(bar + 1));
        // A bad id costs the link but not its words; where there are none, the id itself is shown.
        if (!ValidId(target)) {
          Error(line, "a link names no valid topic id: \"" + target + "\"");
          text += shown.empty() ? target : shown;
        } else {
          flush();
          out.push_back({Inline::Link, unescape(shown), target});
        }
        i = end + 2;
        continue;
      }
      // An opener may not follow a word character or precede a blank, so snake_case and 2 * 3 stay
      // plain text.
      if ((c == '*' || c == '_') && (i == 0 || !IsAlnum(static_cast<unsigned char>(s[i - 1]))) &&
          i + 1 < s.size() && !IsSpace(s[i + 1])) {
        std::size_t end = closing(i + 1, c);
        if (end != std::string::npos) {
          flush();
          // The inside is unescaped but not parsed again: emphasis does not nest, and a link
          // written inside it shows as its raw characters.
          out.push_back({c == '*' ? Inline::Bold : Inline::Italic,
                         unescape(s.substr(i + 1, end - i - 1)),
                         {}});
          i = end + 1;
          continue;
        }
      }
      // Markers that open nothing or find no partner end up here as ordinary characters.
      text += c;
      ++i;
    }
    flush();
    return out;
  }

  // Splits a figure's fields at every bar that is neither escaped nor inside a [[link|words]].
  static std::vector<std::string> FigureFields(const std::string& s) {
    std::vector<std::string> fields(1);
    bool inLink = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (Escapes(s, i)) {
        // The pair keeps its backslash, because ParseFigure removes escapes later, through
        // Unescape or ParseInline. Dropping it here would turn an escaped star into markup.
        fields.back() += s.substr(i, 2);
        ++i;
        continue;
      }
      if (!inLink && s.compare(i, 2, "[[") == 0)
        inLink = true;
      else if (inLink && s.compare(i, 2, "]]") == 0)
        inLink = false;
      if (s[i] == '|' && !inLink)
        fields.emplace_back();
      else
        fields.back() += s[i];
    }
    for (std::string& f : fields) f = Trim(f);
    return fields;
  }

  // Needs a line that begins with the 8 characters {figure: and ends with }, which Line has
  // checked; the cut takes off exactly those. After an error nothing is returned, and the caller
  // then adds no block.
  std::optional<Figure> ParseFigure(const std::string& line, int number) {
    // {figure: PICTURE | CAPTION | LINE | LINE ...}
    std::vector<std::string> fields = FigureFields(line.substr(8, line.size() - 9));
    if (fields.size() < 3 || fields[0].empty()) {
      Error(number, "a figure reads \"picture | caption | line\"");
      return std::nullopt;
    }
    Figure fig;
    fig.Line = number;
    fig.Picture = Unescape(fields[0]);
    fig.Caption = Unescape(fields[1]);
    for (std::size_t i = 2; i < fields.size(); ++i) {
      if (fields[i].empty()) {
        Error(number, "a figure's line is empty");
        return std::nullopt;
      }
      fig.Lines.push_back(ParseInline(fields[i], number));
    }
    return fig;
  }

  // #colour NAME #rrggbb and #font NAME Face, Face: the look the program gives its help.
  void LookLine(const std::string& directive, const std::string& rest, int number) {
    // Without a blank, the name is all of rest and the value is empty, which neither a colour nor
    // a font list accepts.
    std::size_t space = rest.find_first_of(" \t");
    std::string name = rest.substr(0, space);
    std::string value = space == std::string::npos ? std::string() : Trim(rest.substr(space));
    Look& look = File.Style;
    if (directive == "#colour") {
      // Slots and names are matched by position, so a new colour needs its entry at the same place
      // in both.
      std::string* slots[] = {&look.Page, &look.Text,  &look.Heading, &look.Link,
                              &look.Note, &look.Frame, &look.Figure,  &look.Caption};
      const char* names[] = {"page", "text",  "heading", "link",
                             "note", "frame", "figure",  "caption"};
      // StyleSheet pastes the value into its rules unchanged, so nothing but # and six hex digits
      // may be stored.
      bool hex =
          value.size() == 7 && value[0] == '#' &&
          std::all_of(value.begin() + 1, value.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
          });
      for (std::size_t i = 0; i < std::size(names); ++i)
        if (name == names[i]) {
          if (hex)
            *slots[i] = value;
          else
            Error(number, "a colour is written #rrggbb");
          return;
        }
      Error(number, "no colour is called \"" + name + "\"");
      return;
    }
    std::vector<std::string>* lists[] = {&look.TextFonts, &look.FigureFonts, &look.CaptionFonts};
    const char* names[] = {"text", "figure", "caption"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
      if (name != names[i]) continue;
      // The faces are collected apart and stored once all have passed, so one bad name leaves the
      // earlier list whole.
      std::vector<std::string> faces;
      for (const std::string& face : Split(value, ',')) {
        // Family names only: letters, digits, blanks and hyphens, nothing a style sheet reads.
        bool plain =
            !face.empty() && face.size() <= 60 && std::all_of(face.begin(), face.end(), [](char c) {
              return IsAlnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80
                         ? true
                         : c == ' ' || c == '-';
            });
        if (!plain) {
          Error(number, "a font is named by its family: \"" + face + "\"");
          return;
        }
        faces.push_back(face);
      }
      *lists[i] = std::move(faces);
      return;
    }
    Error(number, "no font is called \"" + name + "\"");
  }

  void StartTopic(const std::string& header, int line) {
    if (File.Topics.size() >= MaxTopics) {
      Error(line, "too many topics; the rest of the file is left out");
      // From here on Line returns at once, so the remaining text cannot run into the last topic
      // that was accepted.
      Full = true;
      return;
    }
    std::vector<std::string> fields = Split(header, '|');
    Topic t;
    t.Line = line;
    t.Id = fields[0];
    if (!ValidId(t.Id)) {
      Error(line, "a topic id is 1 to 40 of a-z, 0-9, - and _: \"" + t.Id + "\"");
      // Makes Line drop the text that follows; otherwise it would be added to the topic before
      // this one.
      Skipping = true;
      return;
    }
    // The first topic keeps the id, and the later one is left out with its text.
    if (File.Find(t.Id)) {
      Error(line, "topic id \"" + t.Id + "\" is used twice");
      Skipping = true;
      return;
    }
    t.Title = fields.size() > 1 ? fields[1] : std::string();
    if (t.Title.empty()) {
      Error(line, "topic \"" + t.Id + "\" has no title");
      // A missing title is reported, but the topic is kept and shows its id instead.
      t.Title = t.Id;
    }
    if (fields.size() > 2)
      for (const std::string& k : Split(fields[2], ','))
        if (!k.empty() && t.Keywords.size() < MaxKeywordsPerTopic) t.Keywords.push_back(k);
    if (fields.size() > 3 && !fields[3].empty()) {
      const std::string& n = fields[3];
      // Nine digits reach 999999999 at most, which fits a 32-bit unsigned long, so stoul cannot
      // throw for range; the digit test rules out its other failure.
      if (n.size() <= 9 &&
          std::all_of(n.begin(), n.end(), [](char d) { return d >= '0' && d <= '9'; }))
        t.Context = std::stoul(n);
      else
        Error(line, "a context number is 1 to 9 digits");
    }
    if (fields.size() > 4) Error(line, "a topic line has at most four fields");
    File.Topics.push_back(std::move(t));
    Skipping = false;
  }

  // Adds to the newest topic, so one must exist. Line makes sure of that by turning text away
  // until a topic has been accepted.
  void AddBlock(Block b, int line) {
    Topic& t = File.Topics.back();
    if (t.Blocks.size() >= MaxBlocksPerTopic) {
      if (t.Blocks.size() == MaxBlocksPerTopic) Error(line, "too many paragraphs in one topic");
      return;
    }
    t.Blocks.push_back(std::move(b));
  }

  // Parsing waits until the lines are joined, so emphasis or a link may run over a line end.
  // Errors in it carry the number of the paragraph's first line.
  void FlushParagraph() {
    if (Pending.empty()) return;
    Block b;
    b.Type = PendingType;
    b.Text = ParseInline(Pending, PendingLine);
    Pending.clear();
    AddBlock(std::move(b), PendingLine);
  }

  void Line(std::string line, int number) {
    if (Full) return;
    // The limit counts the bytes as read; CleanUtf8 may lengthen the line afterwards.
    if (line.size() > MaxLineBytes) {
      Error(number, "line longer than " + std::to_string(MaxLineBytes) + " bytes, cut");
      line.resize(MaxLineBytes);
      // A cut may split a multi-byte character; CleanUtf8 below mends that.
    }
    if (!CleanUtf8(line)) Error(number, "not UTF-8 text");
    // Tested before trimming, so an indented ## is reported as an unknown line. A comment between
    // two lines of a paragraph does not split it.
    if (StartsWith(line, "##")) return; // a comment
    std::string trimmed = Trim(line);
    // Asking for a blank or the end after the word sends #topics on to the unknown-line error.
    if (StartsWith(trimmed, "#topic") && (trimmed.size() == 6 || IsSpace(trimmed[6]))) {
      // The open paragraph belongs to the previous topic, so it must be stored before StartTopic
      // adds a new one.
      FlushParagraph();
      StartTopic(Trim(trimmed.substr(6)), number);
      return;
    }
    if (StartsWith(trimmed, "#title") && (trimmed.size() == 6 || IsSpace(trimmed[6]))) {
      // When the first topic was refused, Topics is still empty, and Skipping is what shows that a
      // header has gone by.
      if (!File.Topics.empty() || Skipping)
        Error(number, "#title belongs before the first topic");
      else
        File.Title = Trim(trimmed.substr(6));
      return;
    }
    for (const char* directive : {"#colour", "#font"}) {
      std::size_t n = std::char_traits<char>::length(directive);
      if (StartsWith(trimmed, directive) && (trimmed.size() == n || IsSpace(trimmed[n]))) {
        if (!File.Topics.empty() || Skipping)
          Error(number, std::string(directive) + " belongs before the first topic");
        else
          LookLine(directive, Trim(trimmed.substr(n)), number);
        return;
      }
    }
    // Stands before the Skipping test, so a misspelt directive is reported even inside a refused
    // topic.
    if (!trimmed.empty() && trimmed[0] == '#') {
      Error(number, "unknown line \"" + trimmed.substr(0, 20) + "\"");
      return;
    }
    if (Skipping) return;
    if (File.Topics.empty()) {
      if (!trimmed.empty()) Error(number, "text before the first topic");
      return;
    }
    if (trimmed.empty()) {
      FlushParagraph();
      return;
    }
    if (StartsWith(trimmed, "{figure:")) {
      FlushParagraph();
      if (trimmed.back() != '}') {
        Error(number, "a figure is closed with } on its line");
        return;
      }
      if (auto fig = ParseFigure(trimmed, number)) {
        Block b;
        b.Type = Block::FigureBlock;
        b.Fig = std::move(*fig);
        AddBlock(std::move(b), number);
      }
      return;
    }
    Block::Kind kind = Block::Paragraph;
    std::string body = trimmed;
    if (StartsWith(trimmed, "= ")) {
      kind = Block::Heading;
      body = Trim(trimmed.substr(2));
    } else if (StartsWith(trimmed, "- ")) {
      kind = Block::Item;
      body = Trim(trimmed.substr(2));
    } else if (trimmed == ">" || StartsWith(trimmed, "> ")) {
      // A lone > has an empty body. With nothing pending it produces no block, because
      // FlushParagraph ignores empty text.
      kind = Block::Note;
      body = Trim(trimmed.substr(1));
    }
    // Headings and items are one line each; notes and paragraphs run on over lines of their kind.
    bool joins = (kind == Block::Paragraph || kind == Block::Note) && !Pending.empty() &&
                 PendingType == kind;
    // A line of another kind closes what is open, and PendingLine then keeps the first line's
    // number however many lines join.
    if (!joins) {
      FlushParagraph();
      PendingType = kind;
      PendingLine = number;
    }
    // The line end becomes one blank: "roll the" and "dice" join as "roll the dice".
    if (!Pending.empty()) Pending += ' ';
    Pending += body;
    // Storing these at once makes a plain line below an item start a new paragraph instead of
    // continuing the item.
    if (kind == Block::Heading || kind == Block::Item) FlushParagraph();
  }

  void Finish() { FlushParagraph(); }

private:
  HelpFile& File;
  // The open block's text, still with its markup; empty means no block is open, and then the type
  // and line below mean nothing.
  std::string Pending;
  Block::Kind PendingType = Block::Paragraph;
  int PendingLine = 0;
  bool Skipping = false; // inside a topic whose header was refused
  // Set when the topic limit is reached and not cleared again.
  bool Full = false;
};

std::string Escape(const std::string& s) { return plat::EscapeMarkup(s, plat::Apostrophe::Keep); }

// Topic ids to indexes, for the passes that follow every link of a file.
using IdIndex = std::unordered_map<std::string, std::size_t>;
// emplace keeps the first of equal ids, as Find does. The indexes are good only while Topics stays
// as it is.
IdIndex IndexIds(const HelpFile& file) {
  IdIndex index;
  for (std::size_t i = 0; i < file.Topics.size(); ++i) index.emplace(file.Topics[i].Id, i);
  return index;
}

// Prefers the link's own words, then the target's title, then the bare id. Without a file the
// title step is skipped.
std::string LinkText(const HelpFile* file, const Inline& in) {
  if (!in.Content.empty()) return in.Content;
  if (file)
    if (auto t = file->Find(in.Target)) return file->Topics[*t].Title;
  return in.Target;
}

std::string InlinesPlain(const std::vector<Inline>& text, const HelpFile* file) {
  std::string out;
  for (const Inline& in : text) out += in.Type == Inline::Link ? LinkText(file, in) : in.Content;
  return out;
}

std::string FigurePlain(const Figure& fig) {
  std::string out = fig.Picture + ' ' + fig.Caption;
  for (const auto& line : fig.Lines) out += ' ' + InlinesPlain(line, nullptr);
  return out;
}

// Content is escaped piece by piece as the tags are added around it; escaping the finished string
// would destroy the tags.
std::string InlinesHtml(const HelpFile& file, const IdIndex& ids, const std::vector<Inline>& text) {
  std::string out;
  for (const Inline& in : text) {
    switch (in.Type) {
    case Inline::Text: out += Escape(in.Content); break;
    case Inline::Bold: out += "<b>" + Escape(in.Content) + "</b>"; break;
    case Inline::Italic: out += "<i>" + Escape(in.Content) + "</i>"; break;
    case Inline::Link: {
      // A link to a topic that is not there shows as plain words.
      auto target = ids.find(in.Target);
      // The map has already answered the lookup, so LinkText gets no file and does not search the
      // topics again.
      std::string words = in.Content.empty() && target != ids.end()
                              ? file.Topics[target->second].Title
                              : LinkText(nullptr, in);
      if (target != ids.end())
        out += "<a href=\"topic:" + in.Target + "\">" + Escape(words) + "</a>";
      else
        out += Escape(words);
      break;
    }
    }
  }
  return out;
}

std::string FigureHtml(const HelpFile& file, const IdIndex& ids, const Figure& fig) {
  std::string lines;
  for (std::size_t i = 0; i < fig.Lines.size(); ++i)
    lines += std::string(i ? "<br>" : "") + InlinesHtml(file, ids, fig.Lines[i]);
  // The last, empty column takes the spare width, so that the picture keeps a snug frame.
  return "<table class=\"figure\" width=\"100%\" cellspacing=\"0\" cellpadding=\"6\"><tr>"
         "<td class=\"picture\"><span class=\"picture\">" +
         Escape(fig.Picture) + "</span><br><span class=\"caption\">" + Escape(fig.Caption) +
         "</span></td><td class=\"lines\">" + lines +
         "</td><td width=\"100%\"></td></tr></table>\n";
}

// The generic family closes the list unquoted, and it is all that remains when no faces are given.
// Names are not escaped, which LookLine's check on them allows for.
std::string FontList(const std::vector<std::string>& faces, const char* generic) {
  std::string out;
  for (const std::string& f : faces) out += "\"" + f + "\", ";
  return out + generic;
}

} // namespace

std::optional<std::size_t> HelpFile::Find(const std::string& id) const {
  for (std::size_t i = 0; i < Topics.size(); ++i)
    if (Topics[i].Id == id) return i;
  return std::nullopt;
}

// A topic without a number does not match any context, not even 0.
std::optional<std::size_t> HelpFile::FindContext(unsigned long context) const {
  for (std::size_t i = 0; i < Topics.size(); ++i)
    if (Topics[i].Context && *Topics[i].Context == context) return i;
  return std::nullopt;
}

// Hands back a HelpFile in every case: a wrong first line leaves Signed false and Topics empty,
// and other faults are found in Errors.
HelpFile Parse(const std::string& input) {
  HelpFile file;
  file.Title = "Help";
  Parser parser(file);
  std::string text = input;
  if (text.size() > MaxFileBytes) {
    parser.Error(0, "file larger than " + std::to_string(MaxFileBytes) + " bytes, cut");
    text.resize(MaxFileBytes);
  }
  // The byte order mark goes first, or the signature comparison would fail on it.
  if (StartsWith(text, "\xEF\xBB\xBF")) text.erase(0, 3);
  std::size_t pos = 0;
  int number = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    // The last line may lack its newline, while a newline at the very end adds no empty line.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++number;
    if (number == 1) {
      file.Signed = Trim(line) == Signature;
      if (!file.Signed) {
        parser.Error(1, std::string("the first line is not \"") + Signature + "\"");
        // Not a help file: there is nothing worth reading further.
        return file;
      }
      continue;
    }
    parser.Line(std::move(line), number);
  }
  if (number == 0) parser.Error(0, "empty file");
  // A paragraph that runs to the end of the file has no blank line to close it and would be lost
  // without this.
  parser.Finish();
  if (file.Signed && file.Topics.empty()) parser.Error(number, "no topic");
  return file;
}

// Nothing is returned when the file cannot be opened or read or is too large; faults in its text
// come back inside the parsed file.
std::optional<HelpFile> Load(const std::string& hostPath) {
  // Only a regular file: a FIFO under the name would hold the game until something wrote to it.
  int fd = plat::OpenRegularFile(hostPath, O_RDONLY);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[16384];
  bool failed = false;
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before any data came, so it is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed = true;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    // An oversized file is refused here, unlike in Parse, which cuts long text and parses the
    // rest.
    if (text.size() > MaxFileBytes) {
      failed = true;
      break;
    }
  }
  ::close(fd);
  if (failed) return std::nullopt;
  return Parse(text);
}

// Walks the links breadth first from topic 0, the contents, reporting links to unknown ids on the
// way and, at the end, the topics never met.
std::vector<ParseError> Check(const HelpFile& file) {
  std::vector<ParseError> problems;
  if (file.Topics.empty()) return problems;
  IdIndex ids = IndexIds(file);
  std::vector<bool> reached(file.Topics.size(), false);
  // The queue grows while it is being walked, so the loop goes by index; push_back could
  // invalidate iterators. Marking a topic as reached when it is queued keeps circular links from
  // looping.
  std::vector<std::size_t> queue{0};
  reached[0] = true;
  for (std::size_t q = 0; q < queue.size(); ++q) {
    const Topic& t = file.Topics[queue[q]];
    for (const Block& b : t.Blocks)
      for (const Inline& in : b.Text) {
        if (in.Type != Inline::Link) continue;
        auto target = ids.find(in.Target);
        if (target == ids.end()) {
          if (problems.size() < MaxErrors)
            problems.push_back({t.Line, "topic \"" + t.Id + "\" links to \"" + in.Target +
                                            "\", which is no topic"});
        } else if (!reached[target->second]) {
          reached[target->second] = true;
          queue.push_back(target->second);
        }
      }
  }
  for (std::size_t i = 0; i < file.Topics.size() && problems.size() < MaxErrors; ++i)
    if (!reached[i])
      problems.push_back({file.Topics[i].Line, "topic \"" + file.Topics[i].Id +
                                                   "\" cannot be reached from the contents"});
  return problems;
}

std::vector<std::size_t> Search(const HelpFile& file, const std::string& query) {
  std::vector<std::string> words;
  std::string cur;
  // The cuts to 200 bytes here and to ten words below bound the work of one search.
  std::string q = LowerAscii(query.substr(0, 200));
  for (char c : q) {
    if (IsAlnum(static_cast<unsigned char>(c))) {
      cur += c;
    } else if (!cur.empty()) {
      words.push_back(cur);
      cur.clear();
    }
  }
  if (!cur.empty()) words.push_back(cur);
  if (words.size() > 10) words.resize(10);
  // A query of blanks or punctuation finds nothing, where otherwise every topic would pass the
  // test for all words.
  if (words.empty()) return {};

  std::vector<std::pair<int, std::size_t>> ranked;
  for (std::size_t i = 0; i < file.Topics.size(); ++i) {
    const Topic& t = file.Topics[i];
    std::string title = LowerAscii(t.Title);
    std::string keywords;
    // The newline keeps a word from matching across two keywords, since no search word contains
    // one.
    for (const std::string& k : t.Keywords) keywords += LowerAscii(k) + '\n';
    std::string text = LowerAscii(PlainText(t));
    int score = 0;
    bool all = true;
    for (const std::string& w : words) {
      // Each word scores once, in the best place it is found, and parts of words count: "ice"
      // finds "dice". With one word in the title and another only in the text a topic gets 101; a
      // word found nowhere rules it out.
      if (title.find(w) != std::string::npos)
        score += 100;
      else if (keywords.find(w) != std::string::npos)
        score += 10;
      else if (text.find(w) != std::string::npos)
        score += 1;
      else
        all = false;
    }
    if (all) ranked.push_back({score, i});
  }
  // A stable sort leaves topics of equal score in the file's order.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::size_t> out;
  for (const auto& r : ranked) out.push_back(r.second);
  return out;
}

// Links without words appear here as their target's id, not its title, because no file is passed
// on; Search sees the same text.
std::string PlainText(const Topic& topic) {
  std::string out;
  for (const Block& b : topic.Blocks) {
    out += b.Type == Block::FigureBlock ? FigurePlain(b.Fig) : InlinesPlain(b.Text, nullptr);
    out += '\n';
  }
  return out;
}

std::string RenderHtml(const HelpFile& file, std::size_t index) {
  if (index >= file.Topics.size()) return {};
  const Topic& t = file.Topics[index];
  IdIndex ids = IndexIds(file);
  std::string out = "<html><body>\n<h1>" + Escape(t.Title) + "</h1>\n";
  bool inList = false;
  for (const Block& b : t.Blocks) {
    // Neighbouring items share one list, and the first block of another kind closes it before its
    // own markup is written.
    if (b.Type != Block::Item && inList) {
      out += "</ul>\n";
      inList = false;
    }
    switch (b.Type) {
    case Block::Paragraph: out += "<p>" + InlinesHtml(file, ids, b.Text) + "</p>\n"; break;
    case Block::Heading: out += "<h2>" + InlinesHtml(file, ids, b.Text) + "</h2>\n"; break;
    case Block::Item:
      if (!inList) out += "<ul>\n";
      inList = true;
      out += "<li>" + InlinesHtml(file, ids, b.Text) + "</li>\n";
      break;
    case Block::Note:
      out += "<table class=\"note\" width=\"100%\" cellspacing=\"0\" cellpadding=\"8\"><tr><td>" +
             InlinesHtml(file, ids, b.Text) + "</td></tr></table>\n";
      break;
    case Block::FigureBlock: out += FigureHtml(file, ids, b.Fig); break;
    }
  }
  // Closes the list when the topic ends with an item.
  if (inList) out += "</ul>\n";
  return out + "</body></html>\n";
}

// The class names have to match those written by FigureHtml and RenderHtml. Colours go in as they
// stand, so they must already be valid style sheet values.
std::string StyleSheet(const Look& look) {
  return "body { font-family: " + FontList(look.TextFonts, "serif") +
         "; font-size: 12pt; color: " + look.Text +
         "; }\n"
         "h1 { font-size: 19pt; color: " +
         look.Heading +
         "; margin-bottom: 6px; }\n"
         "h2 { font-size: 14pt; color: " +
         look.Heading +
         "; margin-top: 14px; margin-bottom: 2px; }\n"
         "p { margin-top: 4px; margin-bottom: 6px; }\n"
         "a { color: " +
         look.Link +
         "; }\n"
         "li { margin-bottom: 2px; }\n"
         "table.note { background-color: " +
         look.Note +
         "; margin-top: 6px; margin-bottom: 8px; }\n"
         "table.figure { margin-top: 4px; margin-bottom: 6px; margin-left: 16px; }\n"
         "td.picture { background-color: #ffffff; border: 1px solid " +
         look.Frame +
         "; white-space: nowrap; }\n"
         "span.picture { font-family: " +
         FontList(look.FigureFonts, "sans-serif") + "; font-size: 24pt; color: " + look.Figure +
         "; }\n"
         "span.caption { font-family: " +
         FontList(look.CaptionFonts, "monospace") + "; font-size: 9pt; color: " + look.Caption +
         "; }\n"
         "td.lines { padding-left: 10px; white-space: nowrap; }\n";
}

} // namespace plat::help

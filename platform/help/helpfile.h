// The help file: topics with titles, keywords, paragraphs, links and figures, parsed from the
// help text format (docs/help-format.md), searched, and rendered as rich text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace plat::help {

// Limits that keep a damaged or hostile file from costing more than a real one would.
constexpr std::size_t MaxFileBytes = 1u << 20;
constexpr std::size_t MaxLineBytes = 4000;
constexpr std::size_t MaxTopics = 500;
constexpr std::size_t MaxBlocksPerTopic = 2000;
constexpr std::size_t MaxKeywordsPerTopic = 100;
constexpr std::size_t MaxIdBytes = 40;
constexpr std::size_t MaxErrors = 100;

// A piece of running text: plain, bold or italic text, or a link to another topic.
struct Inline {
  enum Kind { Text, Bold, Italic, Link } Type = Text;
  std::string Content; // the words shown
  std::string Target;  // the topic id of a link
};

// A figure: a picture written in characters (symbols, a word), shown large, with a small
// caption under it and lines of running text beside it. What the picture means is the
// program's business; its own build checks that its figures say what it does.
struct Figure {
  std::string Picture;
  std::string Caption;
  std::vector<std::vector<Inline>> Lines;
  int Line = 0;
};

struct Block {
  enum Kind { Paragraph, Heading, Item, Note, FigureBlock } Type = Paragraph;
  std::vector<Inline> Text;
  Figure Fig; // for FigureBlock
};

// How the program wants its help to look: colours as "#rrggbb" and font families, each set by
// a #colour or #font line of the file. What the file does not set keeps a plain default.
struct Look {
  std::string Page = "#ffffff";    // the page behind the text
  std::string Text = "#000000";    // running text
  std::string Heading = "#000000"; // the topic's title and the headings in it
  std::string Link = "#0000ee";
  std::string Note = "#eeeeee";          // the box behind a note
  std::string Frame = "#808080";         // the frame around a figure's picture
  std::string Figure = "#000000";        // a figure's picture
  std::string Caption = "#555555";       // the caption under a picture
  std::vector<std::string> TextFonts;    // first choice first; a generic serif after them
  std::vector<std::string> FigureFonts;  // a generic sans-serif after them
  std::vector<std::string> CaptionFonts; // a generic monospace after them
};

struct Topic {
  std::string Id;
  std::string Title;
  std::vector<std::string> Keywords;
  std::optional<unsigned long> Context; // the number HELP_CONTEXT asks for
  std::vector<Block> Blocks;
  int Line = 0;
};

struct ParseError {
  int Line = 0;
  std::string Message;
};

struct HelpFile {
  bool Signed = false; // the first line is the format's signature
  std::string Title;   // from #title; "Help" when absent
  Look Style;          // from #colour and #font
  std::vector<Topic> Topics;
  std::vector<ParseError> Errors;

  // A file the viewer can show: signed and with at least one topic. Errors short of that are
  // shown around (a bad link becomes plain text, a bad figure is left out).
  bool Valid() const { return Signed && !Topics.empty(); }
  // The index of a topic by id, or nothing.
  std::optional<std::size_t> Find(const std::string& id) const;
  // The topic of a context number, or nothing.
  std::optional<std::size_t> FindContext(unsigned long context) const;
  // The contents topic: the first one.
  std::size_t Contents() const { return 0; }
};

// Parses the text of a help file. Never throws; problems are listed in Errors.
HelpFile Parse(const std::string& text);
// Reads and parses a file; nothing when it cannot be read or is larger than MaxFileBytes.
std::optional<HelpFile> Load(const std::string& hostPath);

// Further checks for a file that is to be shipped: every link leads to a topic, and every topic
// can be reached from the contents. Answers the problems found (empty: none).
std::vector<ParseError> Check(const HelpFile& file);

// Topics whose title, keywords or text hold every word of the query (case does not matter),
// best first: a title match before a keyword match before a match in the text only.
std::vector<std::size_t> Search(const HelpFile& file, const std::string& query);

// The text of a topic without markup, for searching and for tests.
std::string PlainText(const Topic& topic);
// The topic as HTML for a rich-text view; links read "topic:<id>".
std::string RenderHtml(const HelpFile& file, std::size_t topic);
// The style sheet that gives RenderHtml's topics the file's look.
std::string StyleSheet(const Look& look);

} // namespace plat::help

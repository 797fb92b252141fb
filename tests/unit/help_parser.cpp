// The help file parser: the shipped help, the markup, damaged input, the checks, the search and
// the rendering.
#include "platform/help/helpfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace plat::help;

namespace {

// The help text as stored, read in binary. If the file cannot be opened the text is empty, which
// the parser reports as an error, so the shipped-help test fails and does not pass on nothing.
std::string ShippedText() {
  std::ifstream in(std::string(DM_SOURCE_DIR) + "/resources/help/dm_help.txt", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Looks for PART anywhere in any message, so a test names only the telling words and does not
// depend on the order or number of errors.
bool HasError(const HelpFile& f, const std::string& part) {
  for (const auto& e : f.Errors)
    if (e.Message.find(part) != std::string::npos) return true;
  return false;
}

// One sample with each kind of block. The lines end in CR LF while the expected texts hold no CR,
// so the parser must drop it. A backslash of the markup is written twice here, as C++ asks.
const char* const Small =
    "#dmhelp 1\r\n"
    "#title Test Help\r\n"
    "#topic contents | Contents | index, start | 7\r\n"
    "First line\r\n"
    "goes on. See [[rules]] and [[rules|the rules]].\r\n"
    "\r\n"
    "= A heading\r\n"
    "- one *bold* item\r\n"
    "- _italic_ and \\*literal\\* and file_name_here in C:\\dicemr\r\n"
    "> a note\r\n"
    "> on two lines\r\n"
    "{figure: \xE2\x9A\x82\xE2\x9A\x82 | 3 3 | Pairs: *2* \\| or [[rules|a|b]] | two}\r\n"
    "#topic rules | The Rules | dice\r\n"
    "Back to [[contents]].\r\n";

// The processor time this thread has used: what another process does on the machine does not
// count here.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

} // namespace

// Faults of the parse and of the shipping check are added one by one with their line numbers and
// do not end the test, so a single run lists them all.
TEST(HelpParser, ShippedHelpHasNoFaultAndCoversTheGame) {
  HelpFile f = Parse(ShippedText());
  for (const auto& e : f.Errors) ADD_FAILURE() << "line " << e.Line << ": " << e.Message;
  for (const auto& e : Check(f)) ADD_FAILURE() << "line " << e.Line << ": " << e.Message;
  // Stops here if the file is not valid, before the next line indexes the topics.
  ASSERT_TRUE(f.Valid());
  EXPECT_EQ(f.Topics[f.Contents()].Id, "contents");
  EXPECT_EQ(f.Title, "Dicemere Help");

  // The topics a player looks for, and the texts they must find there exactly as the game
  // shows them.
  struct Need {
    const char* Topic;
    const char* Text;
  };
  // Each row pairs a topic's id with words that must stand in that topic. Rewording the help or
  // renaming an id means changing the row as well.
  const Need needs[] = {
      {"starting", "Play new game"},
      {"starting", "Play again"},
      {"turn", "NEXT"},
      {"computer", "hourglass"},
      {"oops", "Give me back my dice!"},
      {"oops", "I clicked the wrong category!"},
      {"sound", "Sound off"},
      {"sound", "Music off"},
      {"totals", "dmkel30a.dat"},
      {"totals", "Windows directory"},
      {"pointers", "ROLL"},
      {"installing", "C:\\dicemr"},
      {"surprises", "no bonus"},
      {"full-house", "sum of all five dice"},
  };
  for (const Need& n : needs) {
    auto t = f.Find(n.Topic);
    ASSERT_TRUE(t) << n.Topic;
    // Searches the plain text, so that bold marks or links around the words do not get in the way.
    EXPECT_NE(PlainText(f.Topics[*t]).find(n.Text), std::string::npos) << n.Topic << ": " << n.Text;
  }
}

TEST(HelpParser, ReadsTopicsBlocksAndRunningText) {
  HelpFile f = Parse(Small);
  // The message after << is evaluated only when the expectation fails, which is when there is an
  // Errors[0] to read.
  EXPECT_TRUE(f.Errors.empty()) << f.Errors[0].Message;
  ASSERT_EQ(f.Topics.size(), 2u);
  EXPECT_EQ(f.Title, "Test Help");
  const Topic& c = f.Topics[0];
  EXPECT_EQ(c.Title, "Contents");
  EXPECT_EQ(c.Keywords, (std::vector<std::string>{"index", "start"}));
  EXPECT_EQ(c.Context, 7ul);
  EXPECT_EQ(f.FindContext(7), 0u);
  EXPECT_FALSE(f.Topics[1].Context);

  // The empty line ends the paragraph and the two lines with > become one note, which makes
  // paragraph, heading, two items, note and figure: six.
  ASSERT_EQ(c.Blocks.size(), 6u);
  EXPECT_EQ(c.Blocks[0].Type, Block::Paragraph);
  EXPECT_EQ(c.Blocks[1].Type, Block::Heading);
  EXPECT_EQ(c.Blocks[2].Type, Block::Item);
  EXPECT_EQ(c.Blocks[3].Type, Block::Item);
  EXPECT_EQ(c.Blocks[4].Type, Block::Note);
  EXPECT_EQ(c.Blocks[5].Type, Block::FigureBlock);

  // Lines of a paragraph join with one space; links keep their target and words.
  const auto& p = c.Blocks[0].Text;
  // Text, link, " and ", link and the final full stop make five pieces.
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[0].Content, "First line goes on. See ");
  EXPECT_EQ(p[1].Type, Inline::Link);
  EXPECT_EQ(p[1].Target, "rules");
  // A link without words of its own keeps them empty here; the words to show are found when the
  // topic is rendered.
  EXPECT_EQ(p[1].Content, "");
  EXPECT_EQ(p[3].Content, "the rules");

  const auto& item = c.Blocks[3].Text;
  EXPECT_EQ(item[0].Type, Inline::Italic);
  EXPECT_EQ(item[0].Content, "italic");
  // Three rules in one string: an escaped star loses its backslash and opens no bold, underscores
  // inside a word are plain letters, and a backslash before an ordinary letter stays.
  EXPECT_EQ(item[1].Content, " and *literal* and file_name_here in C:\\dicemr");
  EXPECT_EQ(c.Blocks[2].Text[1].Type, Inline::Bold);
  EXPECT_EQ(PlainText(c).find("a note on two lines") != std::string::npos, true);

  // A figure's fields split at bars that are neither escaped nor inside a link.
  const Figure& fig = c.Blocks[5].Fig;
  EXPECT_EQ(fig.Picture, "\xE2\x9A\x82\xE2\x9A\x82");
  EXPECT_EQ(fig.Caption, "3 3");
  ASSERT_EQ(fig.Lines.size(), 2u);
  // "Pairs: ", the bold 2, " | or " and the link make four pieces.
  ASSERT_EQ(fig.Lines[0].size(), 4u);
  EXPECT_EQ(fig.Lines[0][1].Type, Inline::Bold);
  EXPECT_EQ(fig.Lines[0][2].Content, " | or ");
  EXPECT_EQ(fig.Lines[0][3].Type, Inline::Link);
  // Only the first bar in a link parts the target from the words, so a later one belongs to the
  // words.
  EXPECT_EQ(fig.Lines[0][3].Content, "a|b");
  EXPECT_EQ(fig.Lines[1][0].Content, "two");
  EXPECT_TRUE(Check(f).empty());
}

// Every row needs its message, but only a text without the signature line or without a topic is
// invalid as a whole. Any other fault leaves a file that can still be shown.
TEST(HelpParser, DamagedInputIsReportedAndShownAround) {
  struct Case {
    const char* Name;
    std::string Text;
    bool Valid;
    const char* Error; // part of the expected message, or empty for none
  };
  // The smallest text that parses without error. Rows that start with it add just the one fault
  // they are about.
  const std::string head = "#dmhelp 1\n#topic a | A\n";
  // The binary row gives its length of 10 because the bytes include zeros, at which a plain C
  // string would end. The row that is not UTF-8 has a lead byte with nothing after it, an overlong
  // form and a surrogate.
  const Case cases[] = {
      {"empty", "", false, "empty file"},
      {"no signature", "#topic a | A\ntext\n", false, "first line"},
      {"binary",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0",
                   10),
       false, "first line"},
      {"no topic", "#dmhelp 1\n", false, "no topic"},
      {"text before a topic", "#dmhelp 1\nstray\n#topic a | A\n", true, "before the first topic"},
      {"bad id", "#dmhelp 1\n#topic Bad Id! | X\n#topic a | A\n", true, "topic id"},
      {"duplicate id", head + "#topic a | Again\n", true, "used twice"},
      {"no title", "#dmhelp 1\n#topic a\n", true, "no title"},
      {"bad context", "#dmhelp 1\n#topic a | A | k | 12x\n", true, "context number"},
      {"unknown line", head + "#include other\n", true, "unknown line"},
      {"late title", head + "#title Late\n", true, "#title"},
      {"unclosed link", head + "see [[b|there\n", true, "not closed"},
      {"link to a bad id", head + "see [[B A D]]\n", true, "no valid topic id"},
      {"figure without lines", head + "{figure: X | caption}\n", true, "picture | caption | line"},
      {"figure without picture", head + "{figure:  | c | line}\n", true,
       "picture | caption | line"},
      {"figure with an empty line", head + "{figure: X | c | one |  }\n", true, "line is empty"},
      {"unclosed figure", head + "{figure: X | c | line\n", true, "closed with }"},
      {"bad colour", "#dmhelp 1\n#colour text red\n#topic a | A\n", true, "#rrggbb"},
      {"unknown colour", "#dmhelp 1\n#colour sky #123456\n#topic a | A\n", true, "no colour"},
      {"font that is not a name", "#dmhelp 1\n#font text A; } body {\n#topic a | A\n", true,
       "family"},
      {"late colour", head + "#colour text #123456\n", true, "before the first topic"},
      {"not UTF-8", head + "caf\xe9 \xc0\xaf \xed\xa0\x80\n", true, "UTF-8"},
      {"long line", head + std::string(MaxLineBytes + 10, 'x') + "\n", true, "longer than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    HelpFile f = Parse(c.Text);
    EXPECT_EQ(f.Valid(), c.Valid);
    EXPECT_TRUE(HasError(f, c.Error)) << (f.Errors.empty() ? "no error" : f.Errors[0].Message);
  }

  // What is left is still fit to show: a bad link shows its words, bad bytes become U+FFFD, a
  // long line is cut to the limit.
  HelpFile f = Parse(head + "see [[B A D|the words]] caf\xe9\n");
  // The bad target costs the link but not its words, and the single bad byte turns into the three
  // bytes of U+FFFD. PlainText ends the paragraph with a newline.
  EXPECT_EQ(PlainText(f.Topics[0]), "see the words caf\xEF\xBF\xBD\n");
  HelpFile cut = Parse(head + std::string(MaxLineBytes + 10, 'x') + "\n");
  // One more than the limit, for the newline that PlainText adds.
  EXPECT_EQ(PlainText(cut.Topics[0]).size(), MaxLineBytes + 1);
}

// The topic "lost" links to "b", yet nothing links to it: links that lead out of a topic do not
// make it reachable. The dangling link is expected first, the lost topic second.
TEST(HelpParser, ShippingCheckFindsDanglingLinksAndLostTopics) {
  HelpFile f = Parse("#dmhelp 1\n#topic contents | C\nsee [[gone]] and [[b]]\n"
                     "#topic b | B\n[[contents]]\n#topic lost | Lost\n[[b]]\n");
  // Neither fault is an error of the parse, which accepts a link to an unknown topic; only Check
  // reports them.
  EXPECT_TRUE(f.Errors.empty());
  auto problems = Check(f);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].Message.find("\"gone\""), std::string::npos);
  EXPECT_NE(problems[1].Message.find("\"lost\" cannot be reached"), std::string::npos);
}

TEST(HelpParser, LimitsHoldForHugeFiles) {
  // Many topics: the surplus is refused, not kept.
  std::string many = "#dmhelp 1\n";
  // The ids all differ, so the surplus is refused for the number of topics and not as duplicates.
  for (std::size_t i = 0; i < MaxTopics + 20; ++i)
    many += "#topic t" + std::to_string(i) + " | T\n";
  HelpFile f = Parse(many);
  EXPECT_EQ(f.Topics.size(), MaxTopics);
  EXPECT_TRUE(HasError(f, "too many topics"));

  // A text past the size limit is cut; a file past it is not read at all.
  std::string big = "#dmhelp 1\n#topic a | A\n" + std::string(MaxFileBytes, 'y');
  HelpFile g = Parse(big);
  // The two lines in front of the MaxFileBytes letters take 10 and 13 bytes, so the text is 23
  // bytes over the limit.
  EXPECT_TRUE(HasError(g, "larger than"));
  // The process id in the name keeps test runs at the same time out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("help-big-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before Load opens it.
  std::ofstream(dir / "big.hlp", std::ios::binary) << big;
  EXPECT_FALSE(Load((dir / "big.hlp").string()));
  EXPECT_FALSE(Load(dir.string())); // a directory is no file
  EXPECT_FALSE(Load((dir / "none.hlp").string()));
  std::filesystem::remove_all(dir);
}

// Markers that never close must not make the parse go back over the rest of the paragraph for
// each of them: four times the text may cost about four times the time, never sixteen. Times are
// compared with each other, not with a clock's figure.
TEST(HelpParser, DamagedMarkupParsesInLinearTime) {
  // Repeats UNIT in lines of just over 200 characters until the text has at least BYTES. For "*w "
  // a line is 67 units, 201 characters. No line is empty, so all of them form one paragraph, the
  // longest stretch a marker could be searched through.
  auto paragraph = [](const std::string& unit, std::size_t bytes) {
    std::string text = "#dmhelp 1\n#topic a | A\n";
    std::string line;
    while (text.size() < bytes) {
      line += unit;
      if (line.size() > 200) {
        text += line + "\n";
        line.clear();
      }
    }
    return text;
  };
  // The best of several runs of each, taken in turns, so that a busy spell slows both alike.
  auto ratio = [](const std::string& small, const std::string& large) {
    // Starting values far above any real run, so the first run of each size replaces them.
    double fastest[2] = {1e9, 1e9};
    // Fourteen runs are seven of each size: even ones parse the small text, odd ones the large.
    for (int run = 0; run < 14; ++run) {
      double start = ThreadSeconds();
      HelpFile f = Parse(run % 2 ? large : small);
      // The time is read while F still exists, so freeing the parsed file is not counted.
      fastest[run % 2] = std::min(fastest[run % 2], ThreadSeconds() - start);
      EXPECT_EQ(f.Topics.size(), 1u);
    }
    // The floor of a microsecond keeps the division sound if the clock shows no time for the small
    // text.
    return fastest[1] / std::max(fastest[0], 1e-6);
  };
  for (const char* unit : {"*w ", "_w ", "[[w ", "*a _b [[c \\* "}) {
    // 32768 and 131072 bytes, a factor of four.
    std::string small = paragraph(unit, 32 << 10), large = paragraph(unit, 128 << 10);
    // The markers stay in the text as they were typed.
    HelpFile f = Parse(small);
    // If the text fell apart into several paragraphs, each search for a closing marker would be
    // short and the timing would prove nothing.
    ASSERT_EQ(f.Topics[0].Blocks.size(), 1u);
    EXPECT_NE(PlainText(f.Topics[0]).find(std::string(unit).substr(0, 3)), std::string::npos);
    // Four times the text gives a ratio near 4 when the work is linear and near 16 when it is
    // quadratic; 10 lies between, with room for noise on both sides.
    EXPECT_LT(ratio(small, large), 10.0) << "unit \"" << unit << "\"";
  }
}

// The results are topic indexes, best first: 3 has the word in its title, 2 in its keywords, 1 in
// its text.
TEST(HelpParser, SearchRanksTitleThenKeywordThenText) {
  HelpFile f = Parse("#dmhelp 1\n"
                     "#topic contents | Contents\nnothing here\n"
                     "#topic text | Other | misc\nThe word Straight is in the text.\n"
                     "#topic key | Another | straight, run\nplain\n"
                     "#topic title | Large Straight | run\nplain\n");
  EXPECT_EQ(Search(f, "STRAIGHT"), (std::vector<std::size_t>{3, 2, 1}));
  // The words may match in different places: topic 3 has one in the title and the other in the
  // keywords. Topic 1 drops out, as "run" is nowhere in it.
  EXPECT_EQ(Search(f, "straight run"), (std::vector<std::size_t>{3, 2})); // every word must match
  EXPECT_EQ(Search(f, "large  straight!"), (std::vector<std::size_t>{3}));
  EXPECT_TRUE(Search(f, "yacht").empty());
  // A query of nothing but spaces and dots holds no word, and finds nothing rather than every
  // topic.
  EXPECT_TRUE(Search(f, "  ...  ").empty());

  HelpFile shipped = Parse(ShippedText());
  auto found = Search(shipped, "full house");
  // Must hold before found[0] is read. Only the best match is checked, so other topics may follow
  // it.
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(shipped.Topics[found[0]].Id, "full-house");
  found = Search(shipped, "wrong category");
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(shipped.Topics[found[0]].Id, "oops");
}

TEST(HelpParser, RendersEscapedHtmlWithTopicLinks) {
  HelpFile f = Parse("#dmhelp 1\n#topic contents | A <b> & \"c\"\n"
                     "x <script> & [[rules]], [[rules|own words]], [[missing|plain]]\n"
                     "- one\n- two\nafter\n"
                     "{figure: <1> | 1 2 | Large Straight: *30* points | [[rules]]}\n"
                     "#topic rules | The Rules\n");
  std::string html = RenderHtml(f, 0);
  EXPECT_NE(html.find("<h1>A &lt;b&gt; &amp; &quot;c&quot;</h1>"), std::string::npos);
  EXPECT_NE(html.find("x &lt;script&gt; &amp; "), std::string::npos);
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  // A link without words shows the title of the topic it leads to.
  EXPECT_NE(html.find("<a href=\"topic:rules\">The Rules</a>"), std::string::npos);
  EXPECT_NE(html.find("<a href=\"topic:rules\">own words</a>"), std::string::npos);
  // A link to a topic that does not exist is rendered as its words alone.
  EXPECT_EQ(html.find("topic:missing"), std::string::npos);
  EXPECT_NE(html.find("plain"), std::string::npos);
  // Items in a row share one list, and a plain line after them closes it and starts a paragraph
  // even without an empty line between.
  EXPECT_NE(html.find("<ul>\n<li>one</li>\n<li>two</li>\n</ul>\n<p>after</p>"), std::string::npos);
  EXPECT_NE(html.find("<span class=\"picture\">&lt;1&gt;</span>"), std::string::npos);
  EXPECT_NE(html.find("Large Straight: <b>30</b> points<br><a href=\"topic:rules\">"),
            std::string::npos);
  // An index past the last topic gives an empty page.
  EXPECT_EQ(RenderHtml(f, 99), "");
}

TEST(HelpParser, TheFileGivesTheLookOfItsTopics) {
  HelpFile plain = Parse("#dmhelp 1\n#topic a | A\n");
  HelpFile styled = Parse("#dmhelp 1\n#font text Liberation Serif, Times New Roman\n"
                          "#colour heading #6c2f42\n#colour page #fbf6e9\n#topic a | A\n");
  EXPECT_TRUE(styled.Errors.empty());
  EXPECT_EQ(styled.Style.Page, "#fbf6e9");
  std::string css = StyleSheet(styled.Style);
  // Each family of the #font line is quoted on its own, and the generic serif is put last as the
  // fallback.
  EXPECT_NE(css.find("font-family: \"Liberation Serif\", \"Times New Roman\", serif;"),
            std::string::npos);
  EXPECT_NE(css.find("h1 { font-size: 19pt; color: #6c2f42;"), std::string::npos);
  // Without look lines, nothing of any program's look: plain defaults.
  EXPECT_NE(StyleSheet(plain.Style).find("font-family: serif;"), std::string::npos);
  // The look belongs to each parsed file: the styled one, parsed just before, leaves no trace in
  // the plain one.
  EXPECT_EQ(StyleSheet(plain.Style).find("#6c2f42"), std::string::npos);
}

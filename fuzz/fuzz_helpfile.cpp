// The help file: any text parsed, checked, searched and rendered, as the viewer does with it.
#include "fuzz_common.h"
#include "platform/help/helpfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  plat::help::HelpFile file = plat::help::Parse(text);
  if (file.Errors.size() > plat::help::MaxErrors + 1) fuzz::Fail("more errors than the limit");
  if (file.Topics.size() > plat::help::MaxTopics) fuzz::Fail("more topics than the limit");
  plat::help::Check(file);
  // A query made of the text's own words.
  std::string query = text.substr(0, std::min<size_t>(text.size(), 12));
  plat::help::Search(file, query);
  for (size_t t = 0; t < file.Topics.size() && t < 8; ++t) {
    plat::help::PlainText(file.Topics[t]);
    plat::help::RenderHtml(file, t);
    for (const auto& block : file.Topics[t].Blocks)
      for (const auto& in : block.Text)
        if (in.Type == plat::help::Inline::Link) file.Find(in.Target);
    if (file.Topics[t].Context) file.FindContext(*file.Topics[t].Context);
  }
  return 0;
}

// Element description files ("<catalog><element>.des"): read through a
// catalog set made once in the scratch folder, whose one element has a
// description. What reads is written back and must read the same.
#include <string>

#include "catalog/engine/catalog_set.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

struct DescribedSet {
  std::string cat = tebin::fuzz::Scratch::Get().folder() + "cat/";
  std::string tmp = tebin::fuzz::Scratch::Get().folder() + "tmp/";
  std::string bak = tebin::fuzz::Scratch::Get().folder() + "bak/";
  std::string description;  // the element's description file
  tebin::CCatalogSet set;

  DescribedSet() {
    for (const std::string* f : {&cat, &tmp, &bak}) tebin::Env::Default()->CreateDir(*f);
    tebin::CatalogRecord r;
    r.Name = 'c';
    tebin::CatalogElement e;
    e.Name = "e";
    if (set.Open(cat, tmp, bak) != tebin::kCatalogOk || set.AddCatalog(&r, "") != tebin::kCatalogOk ||
        set.AddElement(1, &e) != tebin::kCatalogOk || set.WriteDescription(1, 1, "x") != tebin::kCatalogOk)
      __builtin_trap();
    std::vector<std::string> names;
    tebin::Env::Default()->ListDir(cat, &names);
    for (const std::string& n : names) {
      if (n.ends_with(".des")) description = cat + n;
    }
    if (description.empty()) __builtin_trap();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static DescribedSet s;
  const std::string_view bytes = tebin::fuzz::Bytes(data, size);
  tebin::fuzz::Scratch::Get().Put(s.description.substr(tebin::fuzz::Scratch::Get().folder().size()), bytes);
  std::string text;
  if (s.set.ReadDescription(1, 1, &text) == tebin::kCatalogOk) {
    std::string again;
    if (s.set.WriteDescription(1, 1, text) != tebin::kCatalogOk ||
        s.set.ReadDescription(1, 1, &again) != tebin::kCatalogOk || again != text)
      __builtin_trap();
  }
  return 0;
}

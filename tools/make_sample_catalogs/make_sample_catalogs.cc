// Makes the catalogs of a sample map set from a file of points of interest,
// through the program's own catalog set: one catalog per category group,
// with an icon each in the set's image folder.
//
//   make_sample_catalogs <pois.csv> <catalog folder> <image folder> <work folder> <stamp file>
//
// Exits with 1 and a message on stderr on any failure.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/make_sample_catalogs/sample_pois.h"
#include "tebin/core/env.h"

namespace {

std::string Folder(std::string path) {
  if (!path.empty() && path.back() != '/') path.push_back('/');
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s <pois.csv> <catalog folder> <image folder> <work folder> <stamp file>\n",
                 argv[0]);
    return 1;
  }
  std::vector<tebin::PoiRow> rows;
  std::vector<size_t> counts;
  std::string error;
  if (!tebin::ReadPoiFile(argv[1], &rows, &error) ||
      !tebin::BuildSampleCatalogs(rows, Folder(argv[2]), Folder(argv[3]), Folder(argv[4]), &counts, &error)) {
    std::fprintf(stderr, "make_sample_catalogs: %s\n", error.c_str());
    return 1;
  }
  std::string summary;
  for (size_t g = 0; g < counts.size(); ++g)
    summary += std::string(tebin::PoiGroups()[g].catalog_name) + ": " + std::to_string(counts[g]) + "\n";
  if (!tebin::Env::Default()->ReplaceFileContents(argv[5], summary)) {
    std::fprintf(stderr, "make_sample_catalogs: cannot write %s\n", argv[5]);
    return 1;
  }
  return 0;
}

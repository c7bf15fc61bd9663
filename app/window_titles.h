// Names that tell files apart, for window titles, the window list and the
// recent-file list: a file's name, with as many of its folders in front as
// it takes to differ from every other path of the list.
//
//   DistinctNames({"/a/monaco/monaco.ktr", "/b/monaco/monaco.ktr", "/c/vaduz.ktr"})
//     -> {"a/monaco/monaco.ktr", "b/monaco/monaco.ktr", "vaduz.ktr"}
#pragma once

#include <string>
#include <vector>

namespace tebin {

class Document;

// Equal paths get equal names.
std::vector<std::string> DistinctNames(const std::vector<std::string>& paths);

// The name the window title gives `doc` among the open documents; its title
// when it has no frame.
std::string DistinctDocumentName(const Document* doc);

// Titles every child frame: its document's distinct name, and ":n" after it
// when the document shows in more than one frame.
void RefreshChildFrameTitles();

}  // namespace tebin

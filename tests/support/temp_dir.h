// A fresh folder under the system's temporary folder, removed with its
// content when the object goes out of scope.
#pragma once

#include <string>
#include <vector>

namespace tebin::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, ending with '/'.
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

// Whole-file helpers for fixtures.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// The names of a folder's entries, sorted (none for a missing folder).
std::vector<std::string> FileNames(const std::string& folder);
// Copies a folder tree (for read-only shared data a test must open for writing).
void CopyTree(const std::string& from, const std::string& to);

}  // namespace tebin::testing

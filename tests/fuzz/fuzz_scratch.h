// A scratch folder for targets whose reader takes a path: made once per
// process under the system's temporary folder, removed at exit.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "tebin/core/env.h"

namespace tebin::fuzz {

class Scratch {
 public:
  static Scratch& Get() {
    static Scratch scratch;
    return scratch;
  }
  // The folder, ending with '/'.
  const std::string& folder() const { return folder_; }
  // Writes `bytes` as the whole of folder()/name and returns its path.
  std::string Put(const std::string& name, std::string_view bytes) const {
    const std::string path = folder_ + name;
    auto file = Env::Default()->Open(path, OpenMode::kCreate);
    if (file) {
      file->WriteAt(0, bytes.data(), bytes.size());
      file->Close();
    }
    return path;
  }

 private:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tebin-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern + "/";
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  std::string folder_;
};

inline std::string_view Bytes(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

}  // namespace tebin::fuzz

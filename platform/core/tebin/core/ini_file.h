// INI settings files with the semantics of the Windows profile functions:
// sections and keys compared without case, a default for a missing key,
// values trimmed, and a write that changes one key in place and keeps every
// other byte of the file. Texts are cp1252 bytes; new lines end in CRLF.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tebin/core/folder_lock.h"

namespace tebin {

class Env;

class IniFile {
 public:
  IniFile() = default;
  explicit IniFile(std::string path, Env* env = nullptr);

  const std::string& path() const { return path_; }

  // Reads the file; a missing file is an empty profile (true), an unreadable
  // one is an error (false) and leaves the profile empty.
  bool Load();
  // Replaces the file atomically with the current content. A profile with
  // no path (the application profile of an account without a home) keeps
  // nothing: nothing is written, and that is no failure. Nor is a file
  // that already holds the current content written again.
  bool Save() const;
  // Loads from / renders to bytes, for tests and embedded profiles.
  void Parse(std::string_view bytes);
  std::string Render() const;

  // The trimmed value, with one pair of surrounding quotes removed, or
  // `default_value` when the key is absent. A positive `max_chars` cuts the
  // result to that many characters, as a fixed caller buffer would.
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view default_value = {}, size_t max_chars = 0) const;
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  // Leading optional sign and decimal digits of the value; `default_value`
  // when the key is absent or holds no number.
  int32_t GetInt(std::string_view section, std::string_view key, int32_t default_value) const;

  // Changes the key's line in place, or adds it at the end of its section,
  // or adds the section at the end of the file. A section, key or value
  // holding CR or LF is refused (false): the profile stays as it was, and
  // the caller tells of the setting it could not keep.
  bool SetString(std::string_view section, std::string_view key, std::string_view value);
  bool SetInt(std::string_view section, std::string_view key, int32_t value);
  void DeleteKey(std::string_view section, std::string_view key);
  void DeleteSection(std::string_view section);

  std::vector<std::string> Sections() const;
  std::vector<std::string> Keys(std::string_view section) const;
  bool HasSection(std::string_view section) const;

 private:
  struct Line {
    std::string text;  // without its line end
    std::string eol;   // "\r\n", "\n" or "" for an unterminated last line
  };
  // Index of the section header line, or npos.
  size_t FindSection(std::string_view section) const;
  // One past the last line of the section that starts at `header`.
  size_t SectionEnd(size_t header) const;
  size_t FindKeyLine(size_t header, std::string_view key) const;
  // The lookups go through an index of the first section of each name and of
  // the first line of each key in it (case folded), made on first use and
  // kept while keys are only changed or added at the end of the file: filling
  // a profile with many keys stays linear instead of quadratic.
  void BuildIndex() const;
  void IndexLine(size_t line, size_t* header, bool* first_of_name) const;
  void DropIndex() { indexed_ = false; }

  std::string path_;
  Env* env_ = nullptr;
  std::vector<Line> lines_;
  mutable std::unordered_map<std::string, size_t> index_;
  mutable bool indexed_ = false;
  mutable size_t last_header_ = std::string::npos;  // of the index's last section line
  mutable bool last_first_of_name_ = false;
};

// One-call helpers over a file, for code that reads or writes a single key.
std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view default_value = {});
int32_t ReadProfileInt(const std::string& path, std::string_view section, std::string_view key,
                       int32_t default_value);
// False, writing nothing, for a text SetString refuses; true, writing
// nothing, for an empty path (no profile kept).
bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);

// The application profile: $XDG_CONFIG_HOME/tebin/tebin.ini (default
// ~/.config, the home taken from the account when HOME is unset); empty when
// the account has no home, or when the profile folder is a link of another
// account's (which would lead the profile wherever that account points it),
// and then no profile is kept.
std::string ApplicationProfilePath();
// The profile folder ApplicationProfilePath() refused as another account's
// link, the first time it is asked after that; empty otherwise. The person
// is told once that settings are not kept.
std::string RefusedProfileFolderToTell();

// Held around a read-change-write of the application profile. Every program
// of the user shares the profile and its scratch file: the edits of two
// programs ending together follow one another, so that neither fails nor
// drops the other's keys. The lock is on the profile's own folder (no lock
// file is left behind); for any other path it takes nothing, as a map set
// or network file has one program writing it.
class ProfileEditLock {
 public:
  explicit ProfileEditLock(const std::string& path);

 private:
  FolderLock lock_;
};

}  // namespace tebin

#include "tebin/core/ini_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "tebin/core/cp1252.h"
#include "tebin/core/env.h"
#include "tebin/core/paths.h"

namespace tebin {
namespace {

constexpr size_t npos = std::string::npos;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The name of a "[name]" line, or nullopt when the line is no header.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const size_t close = line.find(']');
  if (close == npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

// Key and raw value of a "key=value" line.
bool SplitKeyLine(std::string_view line, std::string_view* key, std::string_view* value) {
  const size_t eq = line.find('=');
  if (eq == npos) return false;
  *key = Trim(line.substr(0, eq));
  *value = line.substr(eq + 1);
  return true;
}

std::string Folded(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(Cp1252ToUpper(static_cast<unsigned char>(c)));
  return out;
}

std::string SectionIndexKey(std::string_view name) { return '\x01' + Folded(name); }

std::string KeyIndexKey(size_t header, std::string_view key) {
  return std::to_string(header) + "\x02" + Folded(key);
}

// True for the folder of the application profile and the folders below it.
bool InConfigurationFolder(const std::string& folder) {
  const std::string profile = ApplicationProfilePath();
  if (profile.empty()) return false;
  const std::string own = FolderOf(profile);
  const std::string asked = folder.back() == '/' ? folder : folder + '/';
  return asked.compare(0, own.size(), own) == 0;
}

}  // namespace

void IniFile::IndexLine(size_t line, size_t* header, bool* first_of_name) const {
  const std::string& text = lines_[line].text;
  if (auto name = SectionName(text)) {
    *header = line;
    *first_of_name = index_.emplace(SectionIndexKey(*name), line).second;
    return;
  }
  std::string_view k, v;
  if (*header != npos && *first_of_name && SplitKeyLine(text, &k, &v)) index_.emplace(KeyIndexKey(*header, k), line);
}

void IniFile::BuildIndex() const {
  index_.clear();
  last_header_ = npos;
  last_first_of_name_ = false;
  for (size_t i = 0; i < lines_.size(); ++i) IndexLine(i, &last_header_, &last_first_of_name_);
  indexed_ = true;
}

IniFile::IniFile(std::string path, Env* env) : path_(std::move(path)), env_(env) {}

bool IniFile::Load() {
  lines_.clear();
  DropIndex();
  Env* env = env_ ? env_ : Env::Default();
  if (!env->FileExists(path_)) return true;
  std::string bytes;
  if (!env->ReadFileToString(path_, &bytes)) return false;
  Parse(bytes);
  return true;
}

bool IniFile::Save() const {
  if (path_.empty()) return true;
  Env* env = env_ ? env_ : Env::Default();
  const std::string bytes = Render();
  // A file that holds these bytes already is saved: a set on a read-only
  // medium, closed as it was opened, has nothing that failed to tell.
  if (std::string now; env->FileExists(path_) && env->ReadFileToString(path_, &now) && now == bytes) return true;
  // Only the person's own configuration folder is made: a set's settings go
  // into a folder that is there, or fail, so that a set moved away or on a
  // medium taken out is never made again as an empty skeleton.
  const std::string folder = FolderOf(path_);
  if (!folder.empty() && !env->IsDirectory(folder) && !(InConfigurationFolder(folder) && env->CreateDir(folder)))
    return false;
  return env->ReplaceFileContents(path_, bytes);
}

void IniFile::Parse(std::string_view bytes) {
  lines_.clear();
  DropIndex();
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t nl = bytes.find('\n', start);
    Line line;
    if (nl == npos) {
      line.text = std::string(bytes.substr(start));
      start = bytes.size();
    } else {
      size_t end = nl;
      if (end > start && bytes[end - 1] == '\r') {
        --end;
        line.eol = "\r\n";
      } else {
        line.eol = "\n";
      }
      line.text = std::string(bytes.substr(start, end - start));
      start = nl + 1;
    }
    lines_.push_back(std::move(line));
  }
}

std::string IniFile::Render() const {
  std::string out;
  for (const Line& line : lines_) {
    out += line.text;
    out += line.eol;
  }
  return out;
}

size_t IniFile::FindSection(std::string_view section) const {
  if (!indexed_) BuildIndex();
  const auto it = index_.find(SectionIndexKey(Trim(section)));
  return it == index_.end() ? npos : it->second;
}

size_t IniFile::SectionEnd(size_t header) const {
  if (indexed_ && header == last_header_) return lines_.size();  // the file's last section
  size_t i = header + 1;
  while (i < lines_.size() && !SectionName(lines_[i].text)) ++i;
  return i;
}

size_t IniFile::FindKeyLine(size_t header, std::string_view key) const {
  if (!indexed_) BuildIndex();
  const auto it = index_.find(KeyIndexKey(header, Trim(key)));
  return it == index_.end() ? npos : it->second;
}

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const {
  const size_t header = FindSection(section);
  if (header == npos) return std::nullopt;
  const size_t line = FindKeyLine(header, key);
  if (line == npos) return std::nullopt;
  std::string_view k, v;
  SplitKeyLine(lines_[line].text, &k, &v);
  v = Trim(v);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  return std::string(v);
}

std::string IniFile::GetString(std::string_view section, std::string_view key, std::string_view default_value,
                               size_t max_chars) const {
  std::string value = Find(section, key).value_or(std::string(default_value));
  if (max_chars > 0 && value.size() > max_chars) value.resize(max_chars);
  return value;
}

int32_t IniFile::GetInt(std::string_view section, std::string_view key, int32_t default_value) const {
  const auto value = Find(section, key);
  if (!value) return default_value;
  const std::string& s = *value;
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  if (i >= s.size() || s[i] < '0' || s[i] > '9') return default_value;
  int64_t n = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    n = n * 10 + (s[i++] - '0');
    if (n > 0xFFFFFFFFLL) n = 0xFFFFFFFFLL;  // saturate, then wrap to 32 bits below
  }
  if (negative) n = -n;
  return static_cast<int32_t>(static_cast<uint32_t>(n));
}

bool IniFile::SetString(std::string_view section, std::string_view key, std::string_view value) {
  // A line break would end the line early and leave the rest as a line of
  // its own: such a text never enters the profile.
  for (std::string_view part : {section, key, value})
    if (part.find_first_of("\r\n") != npos) return false;
  const std::string text = std::string(Trim(key)) + "=" + std::string(value);
  size_t header = FindSection(section);
  if (header == npos) {
    if (!lines_.empty() && lines_.back().eol.empty()) lines_.back().eol = "\r\n";
    lines_.push_back({'[' + std::string(Trim(section)) + ']', "\r\n"});
    lines_.push_back({text, "\r\n"});
    if (indexed_) {
      IndexLine(lines_.size() - 2, &last_header_, &last_first_of_name_);
      IndexLine(lines_.size() - 1, &last_header_, &last_first_of_name_);
    }
    return true;
  }
  const size_t line = FindKeyLine(header, key);
  if (line != npos) {
    lines_[line].text = text;
    return true;
  }
  // After the last non-blank line of the section.
  size_t insert = SectionEnd(header);
  while (insert > header + 1 && Trim(lines_[insert - 1].text).empty()) --insert;
  if (lines_[insert - 1].eol.empty()) lines_[insert - 1].eol = "\r\n";
  const bool at_end = insert == lines_.size();
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert), Line{text, "\r\n"});
  // A line added at the end moves no other line; one added before others
  // shifts them, so the index is made again when next needed.
  if (at_end && indexed_) {
    IndexLine(insert, &last_header_, &last_first_of_name_);
  } else {
    DropIndex();
  }
  return true;
}

bool IniFile::SetInt(std::string_view section, std::string_view key, int32_t value) {
  return SetString(section, key, std::to_string(value));
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  const size_t header = FindSection(section);
  if (header == npos) return;
  const size_t line = FindKeyLine(header, key);
  if (line != npos) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(line));
  DropIndex();
}

void IniFile::DeleteSection(std::string_view section) {
  const size_t header = FindSection(section);
  if (header == npos) return;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
               lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
  DropIndex();
}

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> out;
  for (const Line& line : lines_) {
    if (auto name = SectionName(line.text)) out.emplace_back(*name);
  }
  return out;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
  std::vector<std::string> out;
  const size_t header = FindSection(section);
  if (header == npos) return out;
  const size_t end = SectionEnd(header);
  for (size_t i = header + 1; i < end; ++i) {
    std::string_view k, v;
    if (SplitKeyLine(lines_[i].text, &k, &v) && !k.empty() && k.front() != ';') out.emplace_back(k);
  }
  return out;
}

bool IniFile::HasSection(std::string_view section) const { return FindSection(section) != npos; }

std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view default_value) {
  IniFile ini(path);
  ini.Load();
  return ini.GetString(section, key, default_value);
}

int32_t ReadProfileInt(const std::string& path, std::string_view section, std::string_view key,
                       int32_t default_value) {
  IniFile ini(path);
  ini.Load();
  return ini.GetInt(section, key, default_value);
}

bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
  const ProfileEditLock lock(path);
  IniFile ini(path);
  if (!ini.Load()) return false;
  return ini.SetString(section, key, value) && ini.Save();
}

namespace {

// The profile folder refused, and whether the person was told.
struct ProfileRefusal {
  std::mutex mutex;
  std::string folder;
  bool told = false;
};

ProfileRefusal& Refusal() {
  static ProfileRefusal refusal;
  return refusal;
}

// A link at the profile folder's name that is not the person's own (nor one
// of theirs leading through another account's): its owner could lead the
// profile onto any file of the person's.
bool OthersLink(const std::string& folder) {
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  if (st.st_uid != ::geteuid()) return true;
  const std::string end = Env::Default()->TrustedLinkTarget(folder);
  return ::lstat(end.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

std::string RefusedProfileFolderToTell() {
  ProfileRefusal& refusal = Refusal();
  const std::lock_guard<std::mutex> lock(refusal.mutex);
  if (refusal.folder.empty() || refusal.told) return {};
  refusal.told = true;
  return refusal.folder;
}

std::string ApplicationProfilePath() {
  std::string base;
  // A relative folder would change with the working folder: the variable is
  // then ignored, as the base directory rules say.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const std::string home = HomeFolder(); !home.empty()) {
    base = JoinPath(home, ".config");
  } else {
    return {};
  }
  const std::string folder = JoinPath(base, "tebin");
  if (OthersLink(folder)) {
    ProfileRefusal& refusal = Refusal();
    const std::lock_guard<std::mutex> lock(refusal.mutex);
    refusal.folder = folder;
    return {};
  }
  return JoinPath(folder, "tebin.ini");
}

ProfileEditLock::ProfileEditLock(const std::string& path) {
  if (path.empty() || path != ApplicationProfilePath()) return;
  const std::string folder = FolderOf(path);
  // The first write of a new profile makes its folder.
  if (Env::Default()->CreateDir(folder)) lock_.Wait(folder);
}

}  // namespace tebin

/*
 * Brings street names into the form under which the network files them: a name is cut into words,
 * the words are corrected with the help of three word lists, and the result is joined again. The
 * lists come from text files and are handed to the normaliser, which does not change them, so one
 * instance can treat many names. The public Normalise first takes off a leading road-type word,
 * then runs Split and the private Normalise on the rest, and writes to its arguments only when it
 * returns true. A list that could not be read is empty and leaves its own rule without effect.
 * Letters are cp1252 bytes.
 */
#include "netdb/names/name_normaliser.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "foundation/util/text_utils.h"
#include "tebin/core/cp1252.h"
#include "tebin/core/env.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids_shown.h"

namespace tebin {
namespace {

constexpr size_t kMaxWord = 100;

// Compares byte for byte, so a given name must be written as in its list; FindIgnoreCase serves
// the lists where case does not matter.
bool Contains(const std::vector<std::string>& list, const std::string& word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

// Returns the list's own entry, whose spelling can then replace the word's. The pointer holds only
// while the list is unchanged.
const std::string* FindIgnoreCase(const std::vector<std::string>& list, const std::string& word) {
  for (const std::string& entry : list) {
    if (EqualsIgnoreCase(entry, word)) return &entry;
  }
  return nullptr;
}

// The cp1252 accented small vowel, 0 for any other letter.
char Accented(char vowel) {
  // Capital vowels give 0 as well, so a word in capitals such as "LIBERTA'" keeps its apostrophe.
  switch (vowel) {
    case 'a': return '\xE0';
    case 'e': return '\xE8';
    case 'i': return '\xEC';
    case 'o': return '\xF2';
    case 'u': return '\xF9';
    default: return 0;
  }
}

}  // namespace

bool LoadWordList(const std::string& path, Env* env, std::vector<std::string>* words) {
  words->clear();
  if (env == nullptr) env = Env::Default();
  std::string data;
  if (!env->ReadFileToString(path, &data)) return false;
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    // A last line without a line feed still counts; `start` then lands past the end and stops the
    // loop.
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxWord) line.resize(kMaxWord);
    if (!line.empty()) words->push_back(std::move(line));
    start = end + 1;
  }
  return true;
}

NormaliserLists LoadNormaliserLists(const std::string& folder, Env* env, std::vector<std::string>* missing) {
  NormaliserLists lists;
  const struct {
    const char* file;
    std::vector<std::string>* words;
    uint32_t message;
    const char* italian;
  } sources[] = {{"cong.dat", &lists.conjunctions, res::kStrNoConjunctionsFile, "File delle congiunzioni non trovato"},
                 {"names.dat", &lists.proper_names, res::kStrNoProperNamesFile, "File dei nomi propri non trovato"},
                 {"other.dat", &lists.other_names, res::kStrNoOtherNamesFile, "File degli altri nomi non trovato"}};
  // Resolved here too, not just in LoadWordList, because FileExists is called on it below.
  if (env == nullptr) env = Env::Default();
  for (const auto& source : sources) {
    const std::string path = folder + source.file;
    if (LoadWordList(path, env, source.words) || missing == nullptr) continue;
    missing->push_back(env->FileExists(path) ? LoadResString(res::kStrReadErrorShort, "Errore di lettura")
                                             : LoadResString(source.message, source.italian));
  }
  return lists;
}

StreetNameNormaliser::StreetNameNormaliser(NormaliserLists lists, uint8_t lungo_type, std::string lungo_name)
    : lists_(std::move(lists)), lungo_type_(lungo_type), lungo_name_(std::move(lungo_name)) {}

std::vector<StreetNameNormaliser::Word> StreetNameNormaliser::Split(const std::string& name) {
  std::vector<Word> words;
  std::string current;
  auto close = [&](bool blank_after) {
    // Several blanks in a row close a word that is still empty; skipping it keeps empty words out
    // of the list.
    if (current.empty()) return;
    words.push_back({std::move(current), blank_after});
    current.clear();
  };
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == ' ') {
      close(true);
      continue;
    }
    current += c;
    // An elision: "dell'Orto" is two words written together.
    const bool elision = c == '\'' && i > 0 && IsVowel(name[i - 1]) && i + 1 < name.size() && name[i + 1] != ' ';
    if (elision) close(false);
  }
  close(false);
  // Blanks at the end of the name leave no mark, so the join adds none there.
  if (!words.empty()) words.back().blank_after = false;
  return words;
}

bool StreetNameNormaliser::Normalise(std::vector<Word>* words, bool move_given_name) const {
  bool marked = false;
  for (size_t i = 0; i < words->size(); ++i) {
    Word& w = (*words)[i];
    // The first word keeps its case, since it begins the name.
    if (i > 0) {
      if (const std::string* spelled = FindIgnoreCase(lists_.conjunctions, w.text)) {
        w.text = *spelled;
      } else if (w.text.starts_with("D'") || w.text.starts_with("Dell'")) {
        w.text[0] = 'd';
      }
    }
    if (FindIgnoreCase(lists_.other_names, w.text) != nullptr) marked = true;
    // "Liberta'" stands for "Libertà"; an elided word keeps its apostrophe.
    const bool accent = w.text.size() >= 2 && w.text.back() == '\'' && (w.blank_after || i + 1 == words->size()) &&
                        w.text != "de'" && w.text != "De'";
    if (accent) {
      if (const char a = Accented(w.text[w.text.size() - 2]); a != 0) {
        // Vowel and apostrophe go together and one byte takes their place: "Liberta'" has 8 bytes,
        // is cut to 6 and ends with 7.
        w.text.resize(w.text.size() - 2);
        w.text += a;
      }
    }
  }
  // A leading given name goes behind: "Giuseppe Garibaldi" is filed as
  // "Garibaldi Giuseppe".
  if (move_given_name && words->size() >= 2 && (*words)[0].blank_after && Contains(lists_.proper_names, (*words)[0].text) &&
      FindIgnoreCase(lists_.other_names, (*words)[1].text) == nullptr) {
    // The blank flags must be refitted after the move. "Giuseppe" (blank after) and "Garibaldi"
    // (none) become "Garibaldi" (blank after) and "Giuseppe" (none), so the join puts one blank
    // between them.
    Word first = std::move(words->front());
    words->erase(words->begin());
    words->back().blank_after = true;
    first.blank_after = false;
    words->push_back(std::move(first));
  }
  return marked;
}

bool StreetNameNormaliser::Normalise(std::string* name, uint8_t* type) const {
  std::string text = *name;
  uint8_t new_type = *type;
  bool lungo = false;
  if (!lungo_name_.empty() && text.size() >= 6 && text.starts_with(lungo_name_)) {
    text.erase(0, lungo_name_.size());
    // With "Lungo" as the road type, "Lungo Tevere" leaves " Tevere" and then "Tevere", while
    // "Lungomare" leaves "mare", which becomes "Mare". If only blanks follow, the text ends up
    // empty and the original name is put back below.
    text.erase(0, text.find_first_not_of(' '));
    if (!text.empty()) {
      text[0] = static_cast<char>(Cp1252ToUpper(static_cast<unsigned char>(text[0])));
      new_type = lungo_type_;
      lungo = true;
    } else {
      text = *name;
    }
  }
  std::vector<Word> words = Split(text);
  // An empty or all-blank name has no words and is left as it is.
  if (words.empty()) return false;
  // After "Lungo" the road type took the first word's place: no given
  // name to move.
  const bool marked = Normalise(&words, !lungo);
  std::string joined;
  for (size_t i = 0; i < words.size(); ++i) {
    joined += words[i].text;
    if (words[i].blank_after && i + 1 < words.size()) joined += ' ';
  }
  const bool changed = marked || joined != *name || new_type != *type;
  if (changed) {
    *name = std::move(joined);
    *type = new_type;
  }
  return changed;
}

}  // namespace tebin

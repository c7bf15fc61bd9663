// Rewrites a street name into the network's house style: road-type words
// such as "Lungo" become the street's road type, a leading proper name moves
// behind the surname, connector words take the case their list gives them
// and an apostrophe standing for an accent becomes the accented vowel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tebin {

class Env;

// One word a line (longer lines are cut at 100 characters). False when the
// file cannot be read; the list is then empty.
bool LoadWordList(const std::string& path, Env* env, std::vector<std::string>* words);

struct NormaliserLists {
  std::vector<std::string> conjunctions;  // "cong.dat"
  std::vector<std::string> proper_names;  // "names.dat"
  std::vector<std::string> other_names;   // "other.dat"
};

// The three lists from "cong.dat", "names.dat" and "other.dat" in `folder`
// (ending with '/'). A list that is missing or cannot be read stays empty
// and adds its message to `missing`: "File delle congiunzioni non trovato"
// (and the like) or "Errore di lettura".
NormaliserLists LoadNormaliserLists(const std::string& folder, Env* env, std::vector<std::string>* missing);

class StreetNameNormaliser {
 public:
  // `lungo_type` is the road type whose full name (`lungo_name`) a name may
  // begin with ("Lungo" + "mare").
  StreetNameNormaliser(NormaliserLists lists, uint8_t lungo_type, std::string lungo_name);

  // True when the name or the type changed.
  bool Normalise(std::string* name, uint8_t* type) const;

 private:
  struct Word {
    std::string text;
    bool blank_after = false;  // false: cut at an elision ("dell'" + "Orto")
  };
  static std::vector<Word> Split(const std::string& name);
  bool Normalise(std::vector<Word>* words, bool move_given_name) const;

  NormaliserLists lists_;
  uint8_t lungo_type_;
  std::string lungo_name_;
};

}  // namespace tebin

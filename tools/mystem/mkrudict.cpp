// Build-time preparation of the Russian dictionary of "mystem".
//
// Reads the Russian morphological transducer of Apertium (with lttoolbox) and the
// Russian Hunspell dictionary (expanding every entry by its suffix rules), merges
// the two into one table form -> lemmas, orders the lemmas of every form and
// writes the table as a hashed file that mystem maps at start-up.
//
// Order of the lemmas of a form (chosen by measured accuracy on our word list):
// Apertium's lemmas first, ranked by part of speech (prepositions and
// conjunctions, personal pronouns,
// determiners, other pronouns, verbs, nouns, proper nouns, adjectives, numerals,
// adverbs), then by agreement with Hunspell, masculine before feminine before
// neuter, and by the number of Apertium readings; Hunspell's own lemmas follow.
// Words Apertium does not know take Hunspell's lemmas (verbs, nouns, adjectives);
// inflected nouns that Hunspell lists as headwords are linked to their lemma.
//
// Then the readings of running text are put first: a full participle yields to
// the adjective it is used as, an adverb to a short adjective form, a lemma
// that running text shows far more often wins (--freq, counted by
// lemma_freq.py), and hand-checked readings of frequent forms hold (--readings).
//
//   mkrudict --apertium FILE.bin --dic ru_RU.dic --aff ru_RU.aff --out mystem-ru.dict
//            [--freq ru_lemma_freq.tsv] [--readings ru_readings.tsv]
//            [--dump FILE.tsv] [--only apertium|hunspell]

#include <lttoolbox/alphabet.h>
#include <lttoolbox/file_utils.h>
#include <lttoolbox/transducer.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "analyser_text.h"
#include "ru_dict_format.h"

namespace va = vardex::analyser;

namespace {

struct Candidate {
  std::string lemma;
  int priority = 99;
  int sources = 0;  // 1 Apertium, 2 Hunspell
  int readings = 0;
  int gender = 3;  // 0 masculine, 1 feminine, 2 neuter, 3 none
  int order = 0;
  int participle_readings = 0;  // Apertium readings of the form as a full participle of this lemma
};

using Table = std::unordered_map<std::string, std::vector<Candidate>>;

// Lower-case Windows-1251 key of a string of code points; letters only
// (digits and marks such as homonym numbers are dropped). False when a
// character is neither a letter nor droppable, or has no Windows-1251 byte.
bool KeyOf(const std::u32string& word, std::string& key, bool drop_non_letters) {
  std::u32string letters;
  for (char32_t cp : word) {
    if (va::IsWordLetter(cp)) {
      letters += cp;
    } else if (!drop_non_letters) {
      return false;
    }
  }
  if (letters.empty()) return false;
  return va::DictionaryKey(letters, key);
}

bool EndsWith(const std::string& s, const char* tail_utf8) {
  std::string tail;
  std::u32string cps;
  const auto* p = reinterpret_cast<const unsigned char*>(tail_utf8);
  size_t n = std::strlen(tail_utf8);
  for (size_t i = 0; i < n;) {
    char32_t cp;
    int len = va::DecodeUtf8(p + i, n - i, cp);
    cps += cp;
    i += static_cast<size_t>(len);
  }
  va::DictionaryKey(cps, tail);
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Cp(const char* utf8) {
  std::string key;
  std::u32string cps;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  size_t n = std::strlen(utf8);
  for (size_t i = 0; i < n;) {
    char32_t cp;
    int len = va::DecodeUtf8(p + i, n - i, cp);
    cps += cp;
    i += static_cast<size_t>(len);
  }
  va::DictionaryKey(cps, key);
  return key;
}

int PartOfSpeechRank(const std::vector<std::string>& tags) {
  if (tags.empty()) return 9;
  const std::string& t = tags[0];
  // Prepositions and conjunctions are far more frequent than the rare
  // inflected forms they coincide with ("после" is not "посол" here).
  if (t == "pr" || t == "cnjcoo" || t == "cnjsub" || t == "cnjadv") return -1;
  if (t == "prn") {
    return std::find(tags.begin(), tags.end(), "pers") != tags.end() ? 0 : 2;
  }
  if (t == "det") return 1;
  if (t == "vblex" || t == "vbser" || t == "vbmod" || t == "vbhaver") return 3;
  if (t == "n") return 4;
  if (t == "np") return 5;
  if (t == "adj") return 6;
  if (t == "num") return 7;
  if (t == "adv") return 8;
  return 9;
}

int GenderRank(const std::vector<std::string>& tags) {
  int g = 3;
  for (const std::string& t : tags) {
    if (t == "m")
      g = std::min(g, 0);
    else if (t == "f")
      g = std::min(g, 1);
    else if (t == "nt")
      g = std::min(g, 2);
  }
  return g;
}

// Part of speech of a Hunspell headword from its ending: verb 3, noun 4, adjective 6.
int GuessRank(const std::string& lemma) {
  static const char* verb[] = {"ть", "ти", "чь", "ться", "тись", "чься"};
  static const char* adj[] = {"ый", "ий", "ой"};
  for (const char* e : verb)
    if (EndsWith(lemma, e)) return 3;
  if (lemma.size() > 3)
    for (const char* e : adj)
      if (EndsWith(lemma, e)) return 6;
  return 4;
}

void AddCandidate(Table& table, const std::string& form, const std::string& lemma, int priority, int source, int gender,
                  bool participle = false) {
  std::vector<Candidate>& list = table[form];
  for (Candidate& c : list) {
    if (c.lemma == lemma) {
      c.priority = std::min(c.priority, priority);
      c.sources |= source;
      if (source == 1) ++c.readings;
      if (participle) ++c.participle_readings;
      c.gender = std::min(c.gender, gender);
      return;
    }
  }
  Candidate c;
  c.lemma = lemma;
  c.priority = priority;
  c.sources = source;
  c.readings = source == 1 ? 1 : 0;
  c.participle_readings = participle ? 1 : 0;
  c.gender = gender;
  c.order = static_cast<int>(list.size());
  list.push_back(std::move(c));
}

// ---------------------------------------------------------------- Apertium

std::string TagName(const Alphabet& alphabet, int32_t symbol) {
  UString s;
  alphabet.getSymbol(s, symbol);
  std::string out;
  for (char16_t c : s)
    if (c != '<' && c != '>') out += static_cast<char>(c < 128 ? c : '?');
  return out;
}

struct ApertiumWalker {
  Alphabet* alphabet = nullptr;
  std::map<int, std::multimap<int, std::pair<int, double>>>* transitions = nullptr;
  std::map<int, double> finals;
  std::vector<char> on_path;
  std::u32string input, lemma;
  std::vector<std::string> tags;
  std::map<int32_t, std::string> tag_names;
  Table* table = nullptr;
  size_t paths = 0;

  void Emit() {
    std::string form, lem;
    if (!KeyOf(input, form, false)) return;
    if (!KeyOf(lemma, lem, true)) return;
    if (form.size() > 255 || lem.size() > 255) return;
    // Apertium reads reflexive forms as passives of the plain verb; the lemma of
    // "vozvrashchaetsya"-like forms keeps its "-sya".
    if (!tags.empty() && tags[0].rfind("vb", 0) == 0 && (EndsWith(form, "ся") || EndsWith(form, "сь")) &&
        !EndsWith(lem, "ся") && !EndsWith(lem, "сь")) {
      if (EndsWith(lem, "ть") || EndsWith(lem, "чь"))
        lem += Cp("ся");
      else if (EndsWith(lem, "ти"))
        lem += Cp("сь");
    }
    const bool verb = !tags.empty() && tags[0].rfind("vb", 0) == 0;
    const bool participle = verb && std::find(tags.begin(), tags.end(), "short") == tags.end() &&
                            (std::find(tags.begin(), tags.end(), "pp") != tags.end() ||
                             std::find(tags.begin(), tags.end(), "pprs") != tags.end());
    AddCandidate(*table, form, lem, PartOfSpeechRank(tags), 1, GenderRank(tags), participle);
    ++paths;
  }

  void Walk(int state) {
    if (finals.count(state) && !input.empty()) Emit();
    auto it = transitions->find(state);
    if (it == transitions->end()) return;
    for (const auto& [label, target] : it->second) {
      int dest = target.first;
      if (dest < 0 || static_cast<size_t>(dest) >= on_path.size() || on_path[dest]) continue;
      const auto& pair = alphabet->decode(label);
      int32_t in = pair.first, out = pair.second;
      if (in < 0) continue;  // tags on the input side: not a word form
      if (in > 0 && !va::IsWordLetter(static_cast<char32_t>(in))) continue;
      size_t input_size = input.size(), lemma_size = lemma.size(), tags_size = tags.size();
      if (in > 0) input += static_cast<char32_t>(in);
      if (out > 0) {
        if (tags.empty()) lemma += static_cast<char32_t>(out);
      } else if (out < 0) {
        auto name = tag_names.find(out);
        if (name == tag_names.end()) name = tag_names.emplace(out, TagName(*alphabet, out)).first;
        tags.push_back(name->second);
      }
      on_path[dest] = 1;
      Walk(dest);
      on_path[dest] = 0;
      input.resize(input_size);
      lemma.resize(lemma_size);
      tags.resize(tags_size);
    }
  }
};

bool ReadApertium(const std::string& path, Table& table) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    std::cerr << "mkrudict: cannot open " << path << "\n";
    return false;
  }
  std::set<UChar32> letters;
  Alphabet alphabet;
  std::map<UString, Transducer> transducers;
  readTransducerSet(f, letters, alphabet, transducers);
  std::fclose(f);
  size_t total = 0;
  for (auto& [name, transducer] : transducers) {
    ApertiumWalker walker;
    walker.alphabet = &alphabet;
    walker.transitions = &transducer.getTransitions();
    walker.finals = transducer.getFinals();
    walker.table = &table;
    int max_state = transducer.getInitial();
    for (const auto& [s, arcs] : *walker.transitions) {
      max_state = std::max(max_state, s);
      for (const auto& [l, t] : arcs) max_state = std::max(max_state, t.first);
    }
    walker.on_path.assign(static_cast<size_t>(max_state) + 1, 0);
    walker.on_path[transducer.getInitial()] = 1;
    walker.Walk(transducer.getInitial());
    total += walker.paths;
  }
  std::cerr << "mkrudict: Apertium readings " << total << "\n";
  return total > 0;
}

// ---------------------------------------------------------------- Hunspell

std::u32string DecodeUtf8String(const std::string& s) {
  std::u32string out;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  for (size_t i = 0; i < s.size();) {
    char32_t cp;
    int n = va::DecodeUtf8(p + i, s.size() - i, cp);
    if (n <= 0) {
      out += 0xFFFD;
      ++i;
    } else {
      out += cp;
      i += static_cast<size_t>(n);
    }
  }
  return out;
}

struct CharClass {
  bool any = false, negate = false;
  std::u32string chars;
  bool Match(char32_t c) const {
    if (any) return true;
    bool in = chars.find(c) != std::u32string::npos;
    return negate ? !in : in;
  }
};

struct SuffixRule {
  std::u32string strip, add;
  std::vector<CharClass> condition;
  bool Applies(const std::u32string& word) const {
    if (word.size() < strip.size() || word.size() < condition.size()) return false;
    if (word.compare(word.size() - strip.size(), strip.size(), strip) != 0) return false;
    size_t start = word.size() - condition.size();
    for (size_t i = 0; i < condition.size(); ++i)
      if (!condition[i].Match(word[start + i])) return false;
    return true;
  }
};

std::vector<CharClass> ParseCondition(const std::u32string& cond) {
  std::vector<CharClass> out;
  if (cond == U".") return out;
  for (size_t i = 0; i < cond.size(); ++i) {
    CharClass cc;
    if (cond[i] == '.') {
      cc.any = true;
    } else if (cond[i] == '[') {
      ++i;
      if (i < cond.size() && cond[i] == '^') {
        cc.negate = true;
        ++i;
      }
      while (i < cond.size() && cond[i] != ']') cc.chars += cond[i++];
    } else {
      cc.chars += cond[i];
    }
    out.push_back(cc);
  }
  return out;
}

std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

bool ReadHunspell(const std::string& dic_path, const std::string& aff_path, bool apertium_loaded, Table& table,
                  std::vector<std::string>& flagless) {
  std::ifstream aff(aff_path);
  if (!aff) {
    std::cerr << "mkrudict: cannot open " << aff_path << "\n";
    return false;
  }
  std::map<char32_t, std::vector<SuffixRule>> rules;
  std::string line;
  while (std::getline(aff, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> f = SplitFields(line);
    if (f.size() >= 2 && f[0] == "SET" && f[1] != "UTF-8") {
      std::cerr << "mkrudict: unsupported Hunspell encoding " << f[1] << "\n";
      return false;
    }
    if (f.size() >= 2 && f[0] == "FLAG") {
      std::cerr << "mkrudict: unsupported Hunspell flag type " << f[1] << "\n";
      return false;
    }
    if (f.size() < 5 || f[0] != "SFX") continue;
    std::u32string flag = DecodeUtf8String(f[1]);
    if (flag.size() != 1) continue;
    SuffixRule rule;
    if (f[2] != "0") rule.strip = DecodeUtf8String(f[2]);
    std::string add = f[3].substr(0, f[3].find('/'));
    if (add != "0") rule.add = DecodeUtf8String(add);
    rule.condition = ParseCondition(DecodeUtf8String(f[4]));
    rules[flag[0]].push_back(std::move(rule));
  }
  std::ifstream dic(dic_path);
  if (!dic) {
    std::cerr << "mkrudict: cannot open " << dic_path << "\n";
    return false;
  }
  std::getline(dic, line);  // entry count
  size_t entries = 0, forms = 0;
  std::string form_key, lemma_key;
  std::vector<std::pair<std::string, std::u32string>> pending;
  while (std::getline(dic, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t end = line.find_first_of(" \t");
    std::string entry = line.substr(0, end);
    size_t slash = entry.find('/');
    std::u32string word = DecodeUtf8String(entry.substr(0, slash));
    std::u32string flags = slash == std::string::npos ? U"" : DecodeUtf8String(entry.substr(slash + 1));
    if (!KeyOf(word, lemma_key, false) || lemma_key.size() > 255) continue;
    ++entries;
    int rank = GuessRank(lemma_key);
    if (flags.empty()) flagless.push_back(lemma_key);
    auto add = [&](const std::string& form) {
      auto it = table.find(form);
      bool known_to_apertium = false;
      if (apertium_loaded && it != table.end())
        for (const Candidate& c : it->second)
          if (c.sources & 1) known_to_apertium = true;
      AddCandidate(table, form, lemma_key, known_to_apertium ? 20 + rank : rank, 2, 3);
      ++forms;
    };
    add(lemma_key);
    for (char32_t flag : flags) {
      auto it = rules.find(flag);
      if (it == rules.end()) continue;
      for (const SuffixRule& rule : it->second) {
        if (!rule.Applies(word)) continue;
        std::u32string form = word.substr(0, word.size() - rule.strip.size()) + rule.add;
        if (KeyOf(form, form_key, false) && form_key.size() <= 255) add(form_key);
      }
    }
  }
  std::cerr << "mkrudict: Hunspell entries " << entries << ", forms " << forms << "\n";
  return entries > 0;
}

// Hunspell lists some inflected nouns as headwords of their own, without suffix
// rules ("перцем", "огурцов"): a noun stem with a fleeting vowel or a plural
// noun. Such a form, ending in a case ending, takes the lemma of the forms that
// share its stem and differ from it only in a case ending ("перца" -> "перец").
size_t RelinkInflectedHeadwords(Table& table, const std::vector<std::string>& flagless) {
  static const char* kFormEndings[] = {"ами", "ями", "ов", "ев", "ей", "ом", "ем", "ам", "ям", "ах", "ях"};
  static const char* kStemEndings[] = {"",   "а",  "у",  "ы",  "и",  "е",  "о",  "я",  "ю",  "ь",
                                       "ом", "ем", "ой", "ей", "ам", "ям", "ах", "ях", "ов", "ев"};
  std::vector<std::string> form_endings, stem_endings;
  for (const char* e : kFormEndings) form_endings.push_back(Cp(e));
  for (const char* e : kStemEndings) stem_endings.push_back(Cp(e));
  std::vector<const std::string*> forms;
  forms.reserve(table.size());
  for (const auto& [form, list] : table) forms.push_back(&form);
  std::sort(forms.begin(), forms.end(), [](const std::string* a, const std::string* b) { return *a < *b; });

  std::vector<std::pair<std::string, std::string>> links;
  for (const std::string& word : flagless) {
    auto it = table.find(word);
    if (it == table.end() || it->second.size() != 1 || it->second[0].lemma != word || it->second[0].sources != 2)
      continue;
    for (const std::string& ending : form_endings) {
      if (word.size() < ending.size() + 4 || word.compare(word.size() - ending.size(), ending.size(), ending) != 0)
        continue;
      const std::string stem = word.substr(0, word.size() - ending.size());
      std::vector<std::pair<std::string, int>> counts;
      auto pos = std::lower_bound(forms.begin(), forms.end(), stem,
                                  [](const std::string* a, const std::string& b) { return *a < b; });
      for (; pos != forms.end() && (*pos)->compare(0, stem.size(), stem) == 0; ++pos) {
        const std::string& form = **pos;
        if (form == word) continue;
        const std::string rest = form.substr(stem.size());
        if (std::find(stem_endings.begin(), stem_endings.end(), rest) == stem_endings.end()) continue;
        const std::string& lemma = table.at(form)[0].lemma;
        if (lemma == form || GuessRank(lemma) != 4 || EndsWith(lemma, "ой")) continue;
        auto c = std::find_if(counts.begin(), counts.end(), [&](const auto& p) { return p.first == lemma; });
        if (c == counts.end())
          counts.emplace_back(lemma, 1);
        else
          ++c->second;
      }
      if (!counts.empty()) {
        auto best = counts.begin();
        for (auto c = counts.begin(); c != counts.end(); ++c)
          if (c->second > best->second) best = c;
        links.emplace_back(word, best->first);
      }
      break;
    }
  }
  for (const auto& [word, lemma] : links) {
    Candidate& c = table[word][0];
    c.lemma = lemma;
  }
  return links.size();
}

// ---------------------------------------------------------------- output

class Writer {
public:
  uint32_t String(const std::string& s) {
    auto it = strings_.find(s);
    if (it != strings_.end()) return it->second;
    uint32_t off = static_cast<uint32_t>(pool_.size());
    pool_ += static_cast<char>(static_cast<unsigned char>(s.size()));
    pool_ += s;
    strings_.emplace(s, off);
    return off;
  }
  uint32_t List(const std::vector<uint32_t>& lemmas) {
    std::string key(reinterpret_cast<const char*>(lemmas.data()), lemmas.size() * 4);
    auto it = lists_index_.find(key);
    if (it != lists_index_.end()) return it->second;
    uint32_t off = static_cast<uint32_t>(lists_.size());
    lists_.push_back(static_cast<uint32_t>(lemmas.size()));
    lists_.insert(lists_.end(), lemmas.begin(), lemmas.end());
    lists_index_.emplace(std::move(key), off);
    return off;
  }
  std::string pool_;
  std::vector<uint32_t> lists_;

private:
  std::unordered_map<std::string, uint32_t> strings_;
  std::unordered_map<std::string, uint32_t> lists_index_;
};

bool WriteDictionary(const Table& table, const std::string& path) {
  std::vector<const std::string*> forms;
  forms.reserve(table.size());
  for (const auto& [form, list] : table) forms.push_back(&form);
  std::sort(forms.begin(), forms.end(), [](const std::string* a, const std::string* b) { return *a < *b; });

  Writer writer;
  std::vector<va::FormRecord> records(forms.size());
  for (size_t i = 0; i < forms.size(); ++i) {
    const std::vector<Candidate>& list = table.at(*forms[i]);
    std::vector<uint32_t> lemmas;
    for (const Candidate& c : list) lemmas.push_back(writer.String(c.lemma));
    records[i].key = writer.String(*forms[i]);
    records[i].list = writer.List(lemmas);
  }
  uint32_t slot_count = 1;
  while (slot_count < forms.size() * 2 + 16) slot_count <<= 1;
  std::vector<uint32_t> slots(slot_count, 0);
  for (size_t i = 0; i < forms.size(); ++i) {
    const std::string& f = *forms[i];
    uint32_t h = va::Fnv1a(reinterpret_cast<const unsigned char*>(f.data()), f.size()) & (slot_count - 1);
    while (slots[h] != 0) h = (h + 1) & (slot_count - 1);
    slots[h] = static_cast<uint32_t>(i + 1);
  }

  va::RuDictHeader header{};
  std::memcpy(header.magic, va::kRuDictMagic, 8);
  header.slot_count = slot_count;
  header.form_count = static_cast<uint32_t>(forms.size());
  header.slots_offset = sizeof(header);
  header.forms_offset = header.slots_offset + uint64_t{slot_count} * 4;
  header.lists_offset = header.forms_offset + records.size() * sizeof(va::FormRecord);
  header.lists_words = writer.lists_.size();
  header.strings_offset = header.lists_offset + writer.lists_.size() * 4;
  header.strings_size = writer.pool_.size();
  header.file_size = header.strings_offset + header.strings_size;

  std::string tmp = path + ".tmp";
  std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(&header), sizeof(header));
  out.write(reinterpret_cast<const char*>(slots.data()), static_cast<std::streamsize>(slots.size() * 4));
  out.write(reinterpret_cast<const char*>(records.data()),
            static_cast<std::streamsize>(records.size() * sizeof(va::FormRecord)));
  out.write(reinterpret_cast<const char*>(writer.lists_.data()),
            static_cast<std::streamsize>(writer.lists_.size() * 4));
  out.write(writer.pool_.data(), static_cast<std::streamsize>(writer.pool_.size()));
  out.close();
  if (!out) {
    std::cerr << "mkrudict: cannot write " << tmp << "\n";
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::cerr << "mkrudict: cannot rename " << tmp << "\n";
    return false;
  }
  std::cerr << "mkrudict: " << forms.size() << " forms, " << header.file_size << " bytes -> " << path << "\n";
  return true;
}

// Frequent prepositions, conjunctions, particles and pronouns are their own
// lemma. Apertium lacks some of them and Hunspell reads them as rare forms of
// other words ("при" as an imperative of "переть").
void AddFunctionWords(Table& table) {
  static const char* const kWords[] = {
      "а",     "без",  "будто",  "вдоль",  "ведь",  "вместо", "вокруг", "вон",   "вот",   "вроде", "да",     "даже",
      "для",   "если", "еще",    "зато",   "и",     "ибо",    "или",    "кроме", "либо",  "лишь",  "любой",  "между",
      "мимо",  "но",   "около",  "однако", "очень", "перед",  "пока",   "после", "почти", "при",   "против", "ради",
      "разве", "сей",  "сквозь", "среди",  "также", "тоже",   "только", "уже",   "хотя",  "через", "чтобы"};
  for (const char* w : kWords) {
    std::string form = Cp(w);
    AddCandidate(table, form, form, -2, 3, 3);
  }
}

// ---------------------------------------------------------------- readings in running text

// Lemma frequencies counted on running text (lemma_freq.py): the words whose
// only lemma it is.
std::unordered_map<std::string, long> ReadFrequencies(const std::string& path) {
  std::unordered_map<std::string, long> freq;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    freq[Cp(line.substr(0, tab).c_str())] = std::atol(line.c_str() + tab + 1);
  }
  return freq;
}

// Hand-checked readings of frequent ambiguous forms: "form<TAB>lemma" puts
// that lemma first for the form (adding it when the dictionaries lack it);
// "*<TAB>lemma" puts the lemma first wherever it is a candidate.
struct Readings {
  std::unordered_map<std::string, std::string> form_lemma;
  std::set<std::string> preferred;
};

Readings ReadReadings(const std::string& path) {
  Readings r;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::string form = line.substr(0, tab), lemma = Cp(line.substr(tab + 1).c_str());
    if (form == "*")
      r.preferred.insert(lemma);
    else
      r.form_lemma[Cp(form.c_str())] = lemma;
  }
  return r;
}

bool IsAdjectiveLemma(const std::string& lemma) {
  return lemma.size() > 3 && (EndsWith(lemma, "ый") || EndsWith(lemma, "ий") || EndsWith(lemma, "ой"));
}

void MoveToFront(std::vector<Candidate>& list, size_t i) {
  if (i > 0 && i < list.size())
    std::rotate(list.begin(), list.begin() + static_cast<long>(i), list.begin() + static_cast<long>(i) + 1);
}

// Reflexive verb forms that Hunspell lists as headwords of their own
// ("имеются") take the reflexive lemma of the plain form's verb ("иметься").
size_t RelinkReflexiveForms(Table& table) {
  size_t linked = 0;
  const std::string sya = Cp("ся"), s_ = Cp("сь");
  for (auto& [form, list] : table) {
    if (list.size() != 1 || list[0].lemma != form || list[0].sources != 2) continue;
    const bool ends_sya = EndsWith(form, "ся"), ends_s = EndsWith(form, "сь");
    if ((!ends_sya && !ends_s) || form.size() < 6) continue;
    auto base = table.find(form.substr(0, form.size() - 2));
    if (base == table.end() || base->second.empty()) continue;
    const std::string& verb = base->second[0].lemma;
    std::string lemma;
    if (EndsWith(verb, "ть") || EndsWith(verb, "чь"))
      lemma = verb + sya;
    else if (EndsWith(verb, "ти"))
      lemma = verb + s_;
    else
      continue;
    list[0].lemma = lemma;
    ++linked;
  }
  return linked;
}

// Puts first the lemma of the reading that running text most often means.
void RankReadings(const std::string& form, std::vector<Candidate>& list,
                  const std::unordered_map<std::string, long>& freq, const Readings& readings) {
  auto freqOf = [&](const std::string& lemma) {
    auto it = freq.find(lemma);
    return it == freq.end() ? 0L : it->second;
  };
  if (list.size() > 1) {
    // A lemma far more frequent in running text than the first one wins
    // ("минута", not "минуть"); pronouns and function words keep their place.
    if (list[0].priority >= 3) {
      const long first = freqOf(list[0].lemma);
      size_t best = 0;
      long bestFreq = 0;
      for (size_t i = 1; i < list.size(); ++i) {
        const long f = freqOf(list[i].lemma);
        if (list[i].priority >= 3 && f >= 30 && f >= 10 * (first + 1) && f > bestFreq) {
          best = i;
          bestFreq = f;
        }
      }
      MoveToFront(list, best);
    }
    // A full participle yields to the adjective it is used as ("текущий", not "течь").
    if (list[0].participle_readings > 0 && list[0].participle_readings == list[0].readings)
      for (size_t i = 1; i < list.size(); ++i)
        if (IsAdjectiveLemma(list[i].lemma)) {
          MoveToFront(list, i);
          break;
        }
    // An adverb that is also a short adjective or comparative form is read as
    // the adverb ("конечно", "легче").
    if ((EndsWith(form, "о") || EndsWith(form, "и") || EndsWith(form, "е")) && list[0].priority % 20 == 6 &&
        IsAdjectiveLemma(list[0].lemma))
      for (size_t i = 1; i < list.size(); ++i)
        if (list[i].lemma == form) {
          MoveToFront(list, i);
          break;
        }
    for (size_t i = 1; i < list.size(); ++i)
      if (readings.preferred.count(list[i].lemma)) {
        MoveToFront(list, i);
        break;
      }
  }
  // The short neuter form of an adjective is mostly its adverb in running text
  // ("необходимо", "совершенно"): the adverb comes first even where the
  // dictionaries list only the adjective.
  if (!list.empty() && EndsWith(form, "о") && list[0].priority % 20 == 6 && IsAdjectiveLemma(list[0].lemma) &&
      form.size() == list[0].lemma.size() - 1 &&
      form.compare(0, form.size() - 1, list[0].lemma, 0, form.size() - 1) == 0 &&
      std::none_of(list.begin(), list.end(), [&](const Candidate& c) { return c.lemma == form; })) {
    Candidate adverb;
    adverb.lemma = form;
    adverb.priority = 8;
    adverb.sources = 4;
    list.insert(list.begin(), adverb);
  }
  auto it = readings.form_lemma.find(form);
  if (it != readings.form_lemma.end()) {
    auto c = std::find_if(list.begin(), list.end(), [&](const Candidate& x) { return x.lemma == it->second; });
    if (c == list.end()) {
      Candidate added;
      added.lemma = it->second;
      added.sources = 4;
      list.insert(list.begin(), added);
    } else {
      MoveToFront(list, static_cast<size_t>(c - list.begin()));
    }
  }
}

// ---------------------------------------------------------------- guesses for unknown words

bool AllCyrillic(const std::string& key) {
  for (char ch : key) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0xC0 && c != 0xB8) return false;
  }
  return !key.empty();
}

// Suffix analogy: for every ending (up to 7 letters) of known Cyrillic forms,
// the change that turns most forms with that ending into their first lemma
// (letters to strip, letters to add; only letters of the ending change). The
// rules go into the table under the key kSuffixRuleMark + ending, as a list
// of one string: the strip count as one byte, then the letters to add. An
// ending whose rule is that of the ending one letter shorter is left out:
// the shorter one answers for it.
size_t AddSuffixRules(Table& table, const std::set<std::string>& unreliable) {
  constexpr size_t kMaxEnding = 7;
  std::vector<std::pair<std::string, uint32_t>> forms;  // reversed form, rule id
  std::unordered_map<std::string, uint32_t> rule_ids;
  std::vector<std::string> rules;
  for (const auto& [form, list] : table) {
    if (list.empty() || form.size() < 4 || !AllCyrillic(form) || !AllCyrillic(list[0].lemma)) continue;
    // Headwords Hunspell lists without rules and nothing else knows are often
    // inflected forms read as their own lemma: they teach no ending.
    if (list.size() == 1 && list[0].lemma == form && list[0].sources == 2 && unreliable.count(form)) continue;
    const std::string& lemma = list[0].lemma;
    size_t p = 0;
    while (p < form.size() && p < lemma.size() && form[p] == lemma[p]) ++p;
    const size_t strip = form.size() - p;
    if (strip > kMaxEnding) continue;
    std::string rule(1, static_cast<char>(strip));
    rule += lemma.substr(p);
    auto [it, fresh] = rule_ids.emplace(rule, static_cast<uint32_t>(rules.size()));
    if (fresh) rules.push_back(rule);
    forms.emplace_back(std::string(form.rbegin(), form.rend()), it->second);
  }
  std::sort(forms.begin(), forms.end());
  const std::string mark(1, va::kSuffixRuleMark);
  std::unordered_map<std::string, uint32_t> best_of;  // reversed ending -> its rule (for the longer ones)
  std::vector<std::pair<std::string, uint32_t>> emitted;
  for (size_t len = 1; len <= kMaxEnding; ++len) {
    std::unordered_map<std::string, uint32_t> next_best;
    for (size_t i = 0; i < forms.size();) {
      if (forms[i].first.size() < len + 2) {  // at least two letters stay before the ending
        ++i;
        continue;
      }
      const std::string ending = forms[i].first.substr(0, len);
      std::unordered_map<uint32_t, int> counts;
      size_t j = i;
      int total = 0;
      for (; j < forms.size() && forms[j].first.compare(0, len, ending) == 0; ++j) {
        if (forms[j].first.size() < len + 2) continue;
        if (static_cast<unsigned char>(rules[forms[j].second][0]) > len) continue;
        ++counts[forms[j].second];
        ++total;
      }
      i = j;
      if (total < 2) continue;
      uint32_t best = 0;
      int best_count = -1;
      for (const auto& [id, n] : counts)
        if (n > best_count || (n == best_count && id < best)) best = id, best_count = n;
      next_best[ending] = best;
      auto parent = best_of.find(ending.substr(0, len - 1));
      if (len > 1 && parent != best_of.end() && parent->second == best) continue;
      emitted.emplace_back(ending, best);
    }
    best_of = std::move(next_best);
  }
  for (const auto& [ending, id] : emitted) {
    Candidate c;
    c.lemma = rules[id];
    c.sources = 4;
    table[mark + std::string(ending.rbegin(), ending.rend())] = {c};
  }
  return emitted.size();
}

// Hunspell lists some inflected verb forms as headwords of their own, without
// suffix rules ("вышла", "берет"). Such a form takes the lemma the suffix
// rules give it when that lemma is a known headword ("вышла" -> "выйти").
size_t RelinkByAnalogy(Table& table, const std::vector<std::string>& flagless) {
  const std::string mark(1, va::kSuffixRuleMark);
  std::vector<std::pair<std::string, std::string>> links;
  for (const std::string& word : flagless) {
    auto it = table.find(word);
    if (it == table.end() || it->second.size() != 1 || it->second[0].lemma != word || it->second[0].sources != 2 ||
        !AllCyrillic(word))
      continue;
    for (size_t len = std::min<size_t>(7, word.size() >= 2 ? word.size() - 2 : 0); len >= 1; --len) {
      auto rule = table.find(mark + word.substr(word.size() - len));
      if (rule == table.end() || rule->second.empty()) continue;
      const std::string& r = rule->second[0].lemma;
      const size_t strip = static_cast<unsigned char>(r[0]);
      if (strip == 0 || strip > len) break;
      const std::string lemma = word.substr(0, word.size() - strip) + r.substr(1);
      auto known = table.find(lemma);
      if (lemma != word && known != table.end() && !known->second.empty() && known->second[0].lemma == lemma &&
          GuessRank(lemma) == 3)
        links.emplace_back(word, lemma);
      break;
    }
  }
  for (const auto& [word, lemma] : links) table[word][0].lemma = lemma;
  return links.size();
}
}  // namespace

int main(int argc, char** argv) {
  std::string apertium, dic, aff, out, dump, only, freq_file, readings_file;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--apertium")
      apertium = argv[i + 1];
    else if (a == "--dic")
      dic = argv[i + 1];
    else if (a == "--aff")
      aff = argv[i + 1];
    else if (a == "--out")
      out = argv[i + 1];
    else if (a == "--dump")
      dump = argv[i + 1];
    else if (a == "--only")
      only = argv[i + 1];
    else if (a == "--freq")
      freq_file = argv[i + 1];
    else if (a == "--readings")
      readings_file = argv[i + 1];
  }
  if (apertium.empty() || dic.empty() || aff.empty() || out.empty()) {
    std::cerr << "usage: mkrudict --apertium FILE.bin --dic FILE.dic --aff FILE.aff --out FILE"
                 " [--dump FILE.tsv] [--only apertium|hunspell]\n";
    return 2;
  }
  Table table;
  table.reserve(1 << 21);
  bool use_apertium = only != "hunspell", use_hunspell = only != "apertium";
  if (use_apertium && !ReadApertium(apertium, table)) return 1;
  std::vector<std::string> flagless;
  if (use_hunspell && !ReadHunspell(dic, aff, use_apertium, table, flagless)) return 1;
  AddFunctionWords(table);
  for (auto& [form, list] : table) {
    std::stable_sort(list.begin(), list.end(), [](const Candidate& a, const Candidate& b) {
      if (a.priority != b.priority) return a.priority < b.priority;
      bool a_both = a.sources == 3, b_both = b.sources == 3;
      if (a_both != b_both) return a_both;
      if (a.gender != b.gender) return a.gender < b.gender;
      if (a.readings != b.readings) return a.readings > b.readings;
      return a.order < b.order;
    });
  }
  std::cerr << "mkrudict: inflected headwords linked to their lemma " << RelinkInflectedHeadwords(table, flagless)
            << "\n";
  std::cerr << "mkrudict: reflexive forms linked to their verb " << RelinkReflexiveForms(table) << "\n";
  const auto freq = freq_file.empty() ? std::unordered_map<std::string, long>{} : ReadFrequencies(freq_file);
  const Readings readings = readings_file.empty() ? Readings{} : ReadReadings(readings_file);
  if (!freq_file.empty() && freq.empty()) std::cerr << "mkrudict: no lemma frequencies in " << freq_file << "\n";
  for (auto& [form, list] : table) RankReadings(form, list, freq, readings);
  const std::set<std::string> flagless_set(flagless.begin(), flagless.end());
  std::cerr << "mkrudict: suffix rules for unknown words " << AddSuffixRules(table, flagless_set) << "\n";
  std::cerr << "mkrudict: verb forms linked by analogy " << RelinkByAnalogy(table, flagless) << "\n";
  if (!dump.empty()) {
    std::ofstream d(dump, std::ios::binary);
    for (const auto& [form, list] : table) {
      d << va::Cp1251ToUtf8(form) << '\t';
      for (size_t i = 0; i < list.size(); ++i) d << (i ? "|" : "") << va::Cp1251ToUtf8(list[i].lemma);
      d << '\n';
    }
  }
  return WriteDictionary(table, out) ? 0 : 1;
}

/*
 * Turns a settings text with one setting per line into an ArtmSettings. Each line is trimmed, cut
 * into tokens and dispatched on its lower-cased first token. Plain values are stored at once, but
 * regularizers wait in pending lists, because the number of background topics their topic sets may
 * depend on can come on a later line; after the last line the sets become one flag per topic. The
 * helpers report bad input by throwing, and the line loop turns the first such error into a
 * message with the line number. In modality lists index 0 means the words and index i dictionary
 * i.
 */
#include "artm_command.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace bigartm {
namespace {

// A type of its own, so that the line loop catches input errors only. Other exceptions, such as a
// failed allocation, leave ParseArtmCommand.
struct LineError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Changes ASCII letters only and does not depend on the locale. Bytes of other alphabets stay as
// they are, so keywords ignore case but such names do not.
std::string Lower(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

std::string Trim(const std::string& s) {
  // The cast matters where char is signed: bytes from 0x80 up would be negative there and be
  // trimmed as blanks. Control characters go too, among them the '\r' of Windows line ends.
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// Blanks separate tokens; double quotes group blanks into a token (and are dropped).
std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  // The flag any tells an empty quoted token from no token at all: "" yields an empty string,
  // while two blanks in a row yield nothing. Quotes also work inside a token, so modality="my
  // dict" stays one token.
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && static_cast<unsigned char>(c) <= ' ') {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (quoted) throw LineError("a double quote is not closed");
  if (any) out.push_back(cur);
  return out;
}

// A real number with a point or a comma as decimal separator.
double Real(const std::string& text, const char* what) {
  // The change is made on a copy so that the message can quote the input as typed. "1,5" reads as
  // 1.5, whereas "1,000,5" becomes "1.000.5" and is rejected, as strtod stops at the second point.
  std::string t = text;
  for (auto& c : t)
    if (c == ',') c = '.';
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // The whole text must be used up, so "3x" fails. The isfinite test is needed because strtod
  // accepts "inf" and "nan" without an error.
  if (t.empty() || end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(v))
    throw LineError(std::string(what) + " \"" + text + "\" is not a number");
  return v;
}

// Reads decimal digits only, so "010" is 10, and takes both bounds as allowed values. Overflow is
// caught through errno before the range test, since strtoll then returns a clamped number.
long long Integer(const std::string& text, const char* what, long long lo, long long hi) {
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE)
    throw LineError(std::string(what) + " \"" + text + "\" is not a whole number");
  if (v < lo || v > hi)
    throw LineError(std::string(what) + " " + text + " is outside " + std::to_string(lo) + " ... " +
                    std::to_string(hi));
  return v;
}

// Returns at least one part and keeps empty ones: "1,,3" gives "1", "" and "3". In a topic list
// the empty part is then refused by Integer instead of being skipped silently.
std::vector<std::string> SplitCommas(const std::string& s) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    const size_t at = s.find(',', from);
    parts.push_back(Trim(s.substr(from, at == std::string::npos ? std::string::npos : at - from)));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return parts;
}

// A topic set before the number of background topics is known.
struct TopicSpec {
  // The list is filled for Kind::List alone; it then has one flag per topic, with topic 1 at index
  // 0.
  enum class Kind { All, Subject, Background, List } kind = Kind::All;
  std::vector<char> list;
};

// Keeps a reference to the dictionary names, so the vector given to the constructor must outlive
// the parser.
class Parser {
public:
  Parser(int K, const std::vector<std::string>& names) : m_K(K), m_names(names) {}

  TopicSpec Topics(const std::string& value) {
    const std::string v = Lower(value);
    TopicSpec spec;
    if (v == "all") return spec;
    if (v == "subject") {
      spec.kind = TopicSpec::Kind::Subject;
      return spec;
    }
    if (v == "background") {
      spec.kind = TopicSpec::Kind::Background;
      return spec;
    }
    // The three set names work only on their own. In "subject,3" the first part is taken as a
    // topic number and fails.
    spec.kind = TopicSpec::Kind::List;
    spec.list.assign(static_cast<size_t>(m_K), 0);
    for (const std::string& part : SplitCommas(value)) {
      // The search starts at position 1 so that a leading minus is not taken for a range: "-3" is
      // read as a number and fails the range test. For "2-5" the dash is at 1, and flags 1 to 4
      // are set. Overlapping parts do no harm, as a flag is just set again.
      const size_t dash = part.find('-', 1);
      long long a, b;
      if (dash == std::string::npos) {
        a = b = Integer(part, "topic", 1, m_K);
      } else {
        a = Integer(Trim(part.substr(0, dash)), "topic", 1, m_K);
        b = Integer(Trim(part.substr(dash + 1)), "topic", 1, m_K);
        if (b < a) throw LineError("topic range " + part + " runs backwards");
      }
      for (long long t = a; t <= b; ++t) spec.list[static_cast<size_t>(t - 1)] = 1;
    }
    return spec;
  }

  // Modality flags: words, dictN, dicts, all, or a dictionary's name.
  std::vector<char> Modalities(const std::string& value) {
    std::vector<char> flags(m_names.size() + 1, 0);
    for (const std::string& part : SplitCommas(value)) {
      const std::string p = Lower(part);
      if (p == "all") {
        flags.assign(flags.size(), 1);
      } else if (p == "words") {
        flags[0] = 1;
      } else if (p == "dicts") {
        for (size_t i = 1; i < flags.size(); ++i) flags[i] = 1;
      } else {
        // Hands over the part as typed, not the lower-cased p, because dictionary names are
        // compared with their case.
        flags[static_cast<size_t>(Dictionary(part))] = 1;
      }
    }
    return flags;
  }

  // The modality number (1-based) of "dictN" or of a dictionary name.
  int Dictionary(const std::string& part) {
    const std::string p = Lower(part);
    // The number form is tried before the names, so "dict2" means the second dictionary even if
    // another one bears that name. A bare "dict" or "dictx" falls through to the name search, and
    // "dict0" fails the lower bound of 1.
    if (p.size() > 4 && p.compare(0, 4, "dict") == 0 && p.find_first_not_of("0123456789", 4) == std::string::npos) {
      const long long n = Integer(p.substr(4), "dictionary", 1, 1000000);
      if (n > static_cast<long long>(m_names.size()))
        throw LineError("there is no dictionary " + std::to_string(n) + " (the run has " +
                        std::to_string(m_names.size()) + ")");
      return static_cast<int>(n);
    }
    for (size_t i = 0; i < m_names.size(); ++i)
      if (m_names[i] == part) return static_cast<int>(i + 1);
    throw LineError("\"" + part + "\" is neither words, dicts, all, dictN nor a dictionary of the run");
  }

  int m_K;
  const std::vector<std::string>& m_names;
};

struct PendingPhi {
  PhiRegularizer reg;
  TopicSpec topics;
};
struct PendingTopics {
  double tau;
  TopicSpec topics;
  int line;
  bool ethnonym;
};

// Splits "key=value" options; every key at most once, only the allowed ones.
std::map<std::string, std::string> Options(const std::vector<std::string>& tokens, size_t from,
                                           std::initializer_list<const char*> allowed) {
  std::map<std::string, std::string> opts;
  for (size_t i = from; i < tokens.size(); ++i) {
    // The cut is at the first '=', so a value may contain more of them. A token without '=' or
    // with nothing before it is refused.
    const size_t eq = tokens[i].find('=');
    if (eq == std::string::npos || eq == 0) throw LineError("unexpected \"" + tokens[i] + "\"");
    const std::string key = Lower(tokens[i].substr(0, eq));
    bool ok = false;
    for (const char* a : allowed) ok |= key == a;
    if (!ok) throw LineError("unknown option \"" + key + "\"");
    // emplace leaves an existing entry alone and reports false, which is how a repeated key is
    // noticed.
    if (!opts.emplace(key, tokens[i].substr(eq + 1)).second) throw LineError("option \"" + key + "\" given twice");
    if (opts[key].empty()) throw LineError("option \"" + key + "\" has no value");
  }
  return opts;
}

// Checks a minimum only, for settings with optional values after the required ones; Options then
// checks the rest.
void Need(const std::vector<std::string>& t, size_t n, const char* usage) {
  if (t.size() < n) throw LineError(std::string("too few values; usage: ") + usage);
}

}  // namespace

bool ParseArtmCommand(const std::string& text, int K, const std::vector<std::string>& dictNames, ArtmSettings& out,
                      std::string& error) {
  // Earlier contents of out are dropped. On failure out keeps whatever was read before the bad
  // line, so it should be used only after a true result.
  out = ArtmSettings{};
  out.weights.assign(dictNames.size() + 1, 1.0);
  // Marks the weights given explicitly. The value cannot tell, since a user may also write the
  // default of 1.
  std::vector<char> weightSet(dictNames.size() + 1, 0);
  std::vector<PendingPhi> phi;
  std::vector<PendingTopics> topicRegs;
  std::map<std::string, int> seen;  // single settings and the line that gave them
  Parser parser(K, dictNames);
  bool zeroGiven = false;

  int lineNo = 0;
  size_t from = 0;
  // The comparison includes the end so that an empty text still counts as one blank line. A last
  // line without a line end is handled like the others, and the tests of end against the size
  // leave the loop after it.
  while (from <= text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    const std::string raw = text.substr(from, end - from);
    from = end + 1;
    ++lineNo;
    const std::string line = Trim(raw);
    // A '#' starts a comment only at the beginning of a line; after a setting it is an ordinary
    // token. Skipped lines have been counted already, so reported numbers match the text.
    if (line.empty() || line[0] == '#') {
      if (end == text.size()) break;
      continue;
    }
    try {
      const std::vector<std::string> t = Tokens(line);
      // t has at least one token here: the trimmed line is not empty and starts with a quote or a
      // non-blank character.
      const std::string key = Lower(t[0]);
      auto single = [&](const std::string& name) {
        auto [it, added] = seen.emplace(name, lineNo);
        if (!added) throw LineError("\"" + name + "\" was already set in line " + std::to_string(it->second));
      };
      auto exact = [&](size_t n, const char* usage) {
        if (t.size() != n) throw LineError(std::string("usage: ") + usage);
      };
      if (key == "seed") {
        exact(2, "seed N");
        single(key);
        out.seed = static_cast<uint64_t>(Integer(t[1], "seed", 0, INT64_MAX));
      } else if (key == "threads") {
        exact(2, "threads N");
        single(key);
        out.threads = static_cast<int>(Integer(t[1], "threads", 1, 64));
      } else if (key == "document_passes") {
        exact(2, "document_passes N");
        single(key);
        out.documentPasses = static_cast<int>(Integer(t[1], "document_passes", 1, 100));
      } else if (key == "background_topics") {
        exact(2, "background_topics N");
        single(key);
        // The upper bound K keeps K - B from going negative when the topic sets are resolved.
        out.backgroundTopics = static_cast<int>(Integer(t[1], "background_topics", 0, K));
      } else if (key == "weight") {
        exact(3, "weight MODALITY W");
        const std::vector<char> mods = parser.Modalities(t[1]);
        const double w = Real(t[2], "weight");
        if (w < 0) throw LineError("a weight cannot be negative");
        // Repeats are checked per modality, not per line. After "weight dicts 0.5" a line "weight
        // dict1 2" fails, because dictionary 1 already has its weight.
        for (size_t m = 0; m < mods.size(); ++m) {
          if (!mods[m]) continue;
          if (weightSet[m])
            throw LineError("the weight of " + (m == 0 ? std::string("words") : dictNames[m - 1]) + " was already set");
          weightSet[m] = 1;
          out.weights[m] = w;
        }
      } else if (key == "smooth_phi" || key == "sparse_phi" || key == "decorrelate_phi") {
        Need(t, 2, "smooth_phi TAU [topics=SET] [modality=LIST]");
        const auto opts = Options(t, 2, {"topics", "modality"});
        PendingPhi p;
        p.reg.kind = key == "decorrelate_phi" ? PhiRegularizer::Kind::Decorrelate : PhiRegularizer::Kind::SmoothSparse;
        p.reg.tau = Real(t[1], "tau");
        // Sparsing is stored as smoothing with the opposite sign: "sparse_phi 0.1" gives tau -0.1.
        // A negative number after sparse_phi therefore smooths.
        if (key == "sparse_phi") p.reg.tau = -p.reg.tau;
        if (key == "decorrelate_phi" && p.reg.tau < 0) throw LineError("decorrelation takes tau >= 0");
        p.reg.line = lineNo;
        p.topics = opts.count("topics") ? parser.Topics(opts.at("topics")) : TopicSpec{};
        p.reg.modalities = opts.count("modality") ? parser.Modalities(opts.at("modality"))
                                                  : std::vector<char>(dictNames.size() + 1, 1);
        phi.push_back(std::move(p));
      } else if (key == "smooth_theta" || key == "sparse_theta") {
        Need(t, 2, "smooth_theta TAU [topics=SET]");
        const auto opts = Options(t, 2, {"topics"});
        double tau = Real(t[1], "tau");
        if (key == "sparse_theta") tau = -tau;
        topicRegs.push_back(
            {tau, opts.count("topics") ? parser.Topics(opts.at("topics")) : TopicSpec{}, lineNo, false});
      } else if (key == "ethnonyms") {
        Need(t, 2, "ethnonyms smooth|sparse TAU [topics=SET], ethnonyms off, ethnonyms zero ignore|word");
        const std::string what = Lower(t[1]);
        if (what == "off") {
          exact(2, "ethnonyms off");
          // Only flags are set here. Ethnonym regularizers from other lines are still collected,
          // so out can hold both.
          out.ethnonymsOff = true;
          out.ethnonymsGiven = true;
        } else if (what == "zero") {
          exact(3, "ethnonyms zero ignore|word");
          if (zeroGiven) throw LineError("\"ethnonyms zero\" was already set");
          zeroGiven = true;
          const std::string v = Lower(t[2]);
          if (v != "ignore" && v != "word") throw LineError("ethnonyms zero takes \"ignore\" or \"word\"");
          out.ethnonymZeroIsWord = v == "word";
        } else if (what == "smooth" || what == "sparse") {
          Need(t, 3, "ethnonyms smooth|sparse TAU [topics=SET]");
          const auto opts = Options(t, 3, {"topics"});
          double tau = Real(t[2], "tau");
          if (what == "sparse") tau = -tau;
          out.ethnonymsGiven = true;
          topicRegs.push_back(
              {tau, opts.count("topics") ? parser.Topics(opts.at("topics")) : TopicSpec{}, lineNo, true});
        } else {
          throw LineError("ethnonyms takes smooth, sparse, off or zero, not \"" + t[1] + "\"");
        }
      } else {
        throw LineError("unknown setting \"" + t[0] + "\"");
      }
    } catch (const LineError& e) {
      error = "line " + std::to_string(lineNo) + ": " + e.what() + " (\"" + line + "\")";
      return false;
    }
    if (end == text.size()) break;
  }

  // Topic sets now that the background topics are known: the last B topics.
  const int B = out.backgroundTopics;
  // With K = 10 and B = 3, topics 1 to 7 are subject topics and 8 to 10 background. With B = 0 the
  // background set is empty and the subject set equals all topics.
  auto resolve = [&](const TopicSpec& s) {
    std::vector<char> flags(static_cast<size_t>(K), 0);
    for (int t = 0; t < K; ++t) {
      switch (s.kind) {
        case TopicSpec::Kind::All:
          flags[static_cast<size_t>(t)] = 1;
          break;
        case TopicSpec::Kind::Subject:
          flags[static_cast<size_t>(t)] = t < K - B;
          break;
        case TopicSpec::Kind::Background:
          flags[static_cast<size_t>(t)] = t >= K - B;
          break;
        case TopicSpec::Kind::List:
          flags[static_cast<size_t>(t)] = s.list[static_cast<size_t>(t)];
          break;
      }
    }
    return flags;
  };
  // Entries keep the order of their lines within each output list. Moving is fine because the
  // pending entries are not used again.
  for (auto& p : phi) {
    p.reg.topics = resolve(p.topics);
    out.phi.push_back(std::move(p.reg));
  }
  for (auto& r : topicRegs) {
    if (r.ethnonym)
      out.ethnonyms.push_back({r.tau, resolve(r.topics), r.line});
    else
      out.theta.push_back({r.tau, resolve(r.topics), r.line});
  }
  return true;
}

}  // namespace bigartm

/*
 * Keeps the description of a fitted model as a text file beside its Phi file, one keyword and its
 * value on each line. WriteTopicModelInfo and ReadTopicModelInfo must agree on the keywords; the
 * reader skips blank lines, lines starting with # and keywords it does not know. ModelCorpusFor
 * uses the description to find a model's corpus and falls back on the name of the Phi file.
 */
#include "models/topic_model_info.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "models/model_files.h"
#include "platform/atomic_output.h"
#include "platform/text_trim.h"

namespace vardex {

namespace {

// The shortest text that reads back as the same value, with a point in any
// locale.
std::string Number(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Succeeds only when the number fills the whole text: "0.5x" stops at the x and fails. Like
// Number, it does not depend on the locale.
bool ParseDouble(std::string_view s, double& out) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The type of out sets the range: a number too large for it, or a minus sign for an unsigned type,
// fails instead of wrapping.
template <typename Int>
bool ParseInt(std::string_view s, Int& out) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

const char* EngineName(TModelEngine e) { return e == TModelEngine::Artm ? "artm" : "gibbs"; }

}  // namespace

double TTopicModelInfo::Alpha(int k) const {
  if (alpha.empty()) return 0;
  // A single value is symmetric and answers for any k, while a list gives 0 for an index outside
  // it.
  if (alpha.size() == 1) return alpha[0];
  return k >= 0 && static_cast<size_t>(k) < alpha.size() ? alpha[static_cast<size_t>(k)] : 0;
}

std::string TopicModelInfoFileFor(const std::string& phiFile) { return ReplaceExtension(phiFile, "_model.txt"); }

std::string ModelCorpusFor(const std::string& phiFile) {
  std::error_code ec;
  TTopicModelInfo info;
  std::string error;
  // The recorded path counts only if the file is still there. A description that is absent or
  // unreadable is no error here; the search goes on by name, where x_phi.bin leads to x.vdlda.
  if (ReadTopicModelInfo(TopicModelInfoFileFor(phiFile), info, error) && !info.corpus.empty() &&
      std::filesystem::is_regular_file(info.corpus, ec))
    return info.corpus;
  const std::string ending = "_phi.bin";
  if (phiFile.size() > ending.size() && phiFile.compare(phiFile.size() - ending.size(), ending.size(), ending) == 0) {
    const std::string corpus = phiFile.substr(0, phiFile.size() - ending.size()) + ".vdlda";
    if (std::filesystem::is_regular_file(corpus, ec)) return corpus;
  }
  return {};
}

bool WriteTopicModelInfo(const std::string& file, const TTopicModelInfo& info, std::string& error) {
  std::ostringstream s;
  s << "# A topic model as its run fitted it, for applying it to new texts (vardex-cli infer)\n";
  s << "engine " << EngineName(info.engine) << "\n";
  s << "topics " << info.topics << "\n";
  // Left out when unknown, because the reader refuses an alpha line without values.
  if (!info.alpha.empty()) {
    s << "alpha";
    for (double a : info.alpha) s << " " << Number(a);
    s << "\n";
  }
  if (info.engine == TModelEngine::Gibbs) s << "beta " << Number(info.beta) << "\n";
  s << "iterations " << info.iterations << "\n";
  s << "seed " << info.seed << "\n";
  if (!info.corpus.empty()) s << "corpus " << info.corpus << "\n";
  for (const std::string& line : info.command) s << "command " << line << "\n";
  for (const std::string& name : info.dictNames) s << "dictionary " << name << "\n";
  const std::string text = s.str();
  TAtomicOutput out(file);
  {
    std::ofstream f(out.TempName(), std::ios::binary);
    f.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes what is still buffered, so a late write error shows in the check below,
    // before Commit is tried.
    f.close();
    if (!f) {
      error = "Cannot write file " + file + ".";
      return false;
    }
  }
  if (!out.Commit(&error)) {
    if (error.empty()) error = "Cannot write file " + file + ".";
    return false;
  }
  return true;
}

bool ReadTopicModelInfo(const std::string& file, TTopicModelInfo& info, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open " + file;
    return false;
  }
  // Filled in place of info, so the caller's value is unchanged when the file is refused.
  TTopicModelInfo m;
  std::string raw;
  int lineNo = 0;
  bool gotEngine = false;
  while (std::getline(in, raw)) {
    ++lineNo;
    // Binary mode leaves the carriage return of a file saved with Windows line ends.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const std::string_view line = TrimBlanks(raw);
    if (line.empty() || line[0] == '#') continue;
    const size_t sp = line.find(' ');
    const std::string_view key = line.substr(0, sp);
    // The value keeps its inner spaces (command lines, dictionary names).
    const std::string_view value = sp == std::string_view::npos ? std::string_view() : TrimBlanks(line.substr(sp + 1));
    bool ok = true;
    if (key == "engine") {
      ok = value == "gibbs" || value == "artm";
      m.engine = value == "artm" ? TModelEngine::Artm : TModelEngine::Gibbs;
      gotEngine = ok;
    } else if (key == "topics") {
      ok = ParseInt(value, m.topics) && m.topics > 0;
    } else if (key == "alpha") {
      m.alpha.clear();
      std::string_view rest = value;
      while (ok && !rest.empty()) {
        // One number is taken in each round, and the trim lets several spaces stand between two.
        // Zero or a negative value refuses the file.
        const size_t e = rest.find(' ');
        double a = 0;
        ok = ParseDouble(rest.substr(0, e), a) && a > 0;
        m.alpha.push_back(a);
        rest = e == std::string_view::npos ? std::string_view() : TrimBlanks(rest.substr(e + 1));
      }
      ok = ok && !m.alpha.empty();
    } else if (key == "beta") {
      ok = ParseDouble(value, m.beta);
    } else if (key == "iterations") {
      ok = ParseInt(value, m.iterations);
    } else if (key == "seed") {
      ok = ParseInt(value, m.seed);
    } else if (key == "corpus") {
      m.corpus = std::string(value);
    } else if (key == "command") {
      m.command.emplace_back(value);
    } else if (key == "dictionary") {
      m.dictNames.emplace_back(value);
    }
    if (!ok) {
      error = file + ", line " + std::to_string(lineNo) + ": cannot read \"" + std::string(line) + "\"";
      return false;
    }
  }
  // getline ends the loop at the end of the file and on a read error alike; bad tells them apart,
  // so a partly read file is not accepted.
  if (in.bad()) {
    error = "cannot read " + file;
    return false;
  }
  // Lines may come in any order, so what must be present is checked after the last one.
  if (!gotEngine || m.topics <= 0) {
    error = file + " does not describe a model (it needs an engine and a topic count)";
    return false;
  }
  // One value serves all topics; otherwise there must be one for each. The topic count may follow
  // the alpha line, which is why this waits until here.
  if (m.alpha.size() > 1 && m.alpha.size() != static_cast<size_t>(m.topics)) {
    error = file + ": " + std::to_string(m.alpha.size()) + " alpha values for " + std::to_string(m.topics) + " topics";
    return false;
  }
  info = std::move(m);
  return true;
}

}  // namespace vardex

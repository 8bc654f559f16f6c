#include "hdp/hdp_corpus.h"

#include <cstdio>
#include <limits>

namespace vardex::hdp {
namespace {

// A buffered byte stream over a FILE*, with the offset of the next byte.
class ByteReader {
public:
  explicit ByteReader(std::FILE* f) : m_file(f), m_buf(1 << 20) {}
  int Peek() {
    if (m_pos == m_len && !Fill()) return EOF;
    return static_cast<unsigned char>(m_buf[m_pos]);
  }
  void Skip() { ++m_pos; ++m_offset; }
  long long Offset() const { return m_offset; }

private:
  bool Fill() {
    m_len = std::fread(m_buf.data(), 1, m_buf.size(), m_file);
    m_pos = 0;
    return m_len > 0;
  }
  std::FILE* m_file;
  std::vector<char> m_buf;
  size_t m_pos = 0;
  size_t m_len = 0;
  long long m_offset = 0;
};

bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

enum class Scan { Ok, End, Bad };

// One integer as "%10d" reads it: white space skipped, then at most ten
// characters of an optional sign and digits. Anything else - no digits, an
// eleventh digit, a value outside int32 - is a token we cannot consume.
Scan ReadInt(ByteReader& in, bool skipSpace, int64_t& value, std::string& why) {
  if (skipSpace)
    while (IsSpace(in.Peek())) in.Skip();
  int c = in.Peek();
  if (c == EOF) {
    why = "unexpected end of the file";
    return Scan::End;
  }
  bool negative = false;
  int width = 0;
  if (c == '+' || c == '-') {
    negative = c == '-';
    in.Skip();
    ++width;
    c = in.Peek();
  }
  if (!IsDigit(c)) {
    why = "not a number";
    return Scan::Bad;
  }
  int64_t v = 0;
  while (IsDigit(c) && width < 10) {
    v = v * 10 + (c - '0');
    in.Skip();
    ++width;
    c = in.Peek();
  }
  if (IsDigit(c)) {
    why = "a number longer than ten characters";
    return Scan::Bad;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min()) {
    why = "a number that does not fit 32 bits";
    return Scan::Bad;
  }
  value = v;
  return Scan::Ok;
}

}  // namespace

void Corpus::Release() {
  docs.clear();
  num_docs = 0;
  size_vocab = 0;
  num_total_words = 0;
  read_problem.clear();
}

bool Corpus::Read(const std::string& path, int32_t word_offset, std::FILE* out) {
  Release();
  if (!out) out = stdout;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    read_problem = "the file cannot be opened";
    return false;
  }
  std::fprintf(out, "Reading data from %s.\n", path.c_str());

  ByteReader in(f);
  int64_t vocab = 0;
  int64_t totalWords = 0;
  std::string why;
  long long problemAt = -1;
  for (;;) {
    while (IsSpace(in.Peek())) in.Skip();
    if (in.Peek() == EOF) break;  // the normal end of the corpus
    long long docStart = in.Offset();
    int64_t n = 0;
    if (ReadInt(in, false, n, why) != Scan::Ok) {
      problemAt = docStart;
      break;
    }
    if (n < 0) {
      why = "a negative entry count";
      problemAt = docStart;
      break;
    }
    auto doc = std::make_unique<Document>();
    int64_t docTotal = 0;
    int64_t docVocab = vocab;
    bool ok = true;
    for (int64_t i = 0; i < n && ok; ++i) {
      int64_t word = 0, count = 0;
      while (IsSpace(in.Peek())) in.Skip();
      long long pairAt = in.Offset();
      ok = false;
      if (ReadInt(in, false, word, why) != Scan::Ok) {
        problemAt = pairAt;
      } else if (in.Peek() != ':') {
        why = "a word identifier not followed by a colon";
        problemAt = in.Offset();
      } else {
        in.Skip();
        if (ReadInt(in, true, count, why) != Scan::Ok) {
          problemAt = pairAt;
        } else {
          word -= word_offset;
          if (word < 0) {
            why = "a negative word identifier";
          } else if (word >= std::numeric_limits<int32_t>::max()) {
            why = "a word identifier too large for the vocabulary size";
          } else if (count < 0) {
            why = "a negative count";
          } else if (docTotal + count > std::numeric_limits<int32_t>::max() ||
                     totalWords + docTotal + count > std::numeric_limits<int32_t>::max()) {
            why = "more tokens than 32 bits can count";
          } else {
            ok = true;
          }
          if (!ok) problemAt = pairAt;
        }
      }
      if (!ok) break;
      doc->words.push_back(static_cast<int32_t>(word));
      doc->counts.push_back(static_cast<int32_t>(count));
      docTotal += count;
      if (word >= docVocab) docVocab = word + 1;
    }
    if (!ok) break;  // a document cut short is not kept
    doc->length = static_cast<int32_t>(n);
    doc->total = static_cast<int32_t>(docTotal);
    doc->id = static_cast<int32_t>(docs.size());
    totalWords += docTotal;
    vocab = docVocab;
    docs.push_back(std::move(doc));
    if (docs.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) break;
  }
  std::fclose(f);

  num_docs = static_cast<int32_t>(docs.size());
  size_vocab = static_cast<int32_t>(vocab);
  num_total_words = static_cast<int32_t>(totalWords);
  if (problemAt >= 0) {
    read_problem = "reading stopped at byte " + std::to_string(problemAt) + " of the input: " + why +
                   "; the run uses the " + std::to_string(num_docs) + " documents read before it";
    std::fprintf(out, "%s.\n", read_problem.c_str());
  }
  std::fprintf(out, "number of docs  : %d\n", num_docs);
  std::fprintf(out, "number of terms : %d\n", size_vocab);
  std::fprintf(out, "number of total words : %d\n", num_total_words);
  std::fflush(out);
  return true;
}

}  // namespace vardex::hdp

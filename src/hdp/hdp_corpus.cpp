/*
 * Reads a corpus in LDA-C form, where each document is an entry count followed by that many
 * word:count pairs, and checks such files without keeping them. ScanLdaC is the one parser behind
 * both: it takes integers through ReadInt from a ByteReader and hands each complete document to a
 * callback. Corpus::Read stores the documents there, while CheckLdaCFile ignores them and judges
 * the totals. A bad token ends the scan but keeps the documents before it. Line breaks are plain
 * white space; the entry count alone tells where a document ends.
 */
#include "hdp/hdp_corpus.h"

#include <sys/stat.h>

#include <cstdio>
#include <limits>

namespace vardex::hdp {
namespace {

// A buffered byte stream over a FILE*, with the offset of the next byte.
class ByteReader {
public:
  // The buffer holds 1 MiB; the file stays the caller's to close.
  explicit ByteReader(std::FILE* f) : m_file(f), m_buf(1 << 20) {}
  int Peek() {
    if (m_pos == m_len && !Fill()) return EOF;
    // As unsigned char, byte 0xFF reads as 255 and cannot be mistaken for EOF.
    return static_cast<unsigned char>(m_buf[m_pos]);
  }
  // Needs a preceding Peek that did not return EOF, as the position is not checked here.
  void Skip() {
    ++m_pos;
    ++m_offset;
  }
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
  // Callers that need the token's offset skip the white space themselves and pass false.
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
  // The sign uses up one of the ten characters: 2147483647 passes, -1234567890 stops at its last
  // digit. Ten digits cannot overflow the 64-bit value.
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

namespace {

// What a scan of an LDA-C file found.
struct ScanResult {
  int64_t docs = 0;
  int64_t vocab = 0;
  int64_t totalWords = 0;
  long long problemAt = -1;  // byte offset of the token that stopped the scan, or -1
  std::string why;
};

// Reads the documents of an LDA-C stream one by one and hands each complete
// one to onDoc (which may take its arrays). Stops at the end of the file or
// at the first token that cannot be read; a document cut short is not given.
template <class OnDoc>
ScanResult ScanLdaC(std::FILE* f, int32_t word_offset, OnDoc&& onDoc) {
  ScanResult r;
  ByteReader in(f);
  Document doc;
  for (;;) {
    while (IsSpace(in.Peek())) in.Skip();
    if (in.Peek() == EOF) break;  // the normal end of the corpus
    long long docStart = in.Offset();
    int64_t n = 0;
    if (ReadInt(in, false, n, r.why) != Scan::Ok) {
      r.problemAt = docStart;
      break;
    }
    if (n < 0) {
      r.why = "a negative entry count";
      r.problemAt = docStart;
      break;
    }
    // The callback may have moved these arrays away; clear() makes them empty and usable again.
    doc.words.clear();
    doc.counts.clear();
    int64_t docTotal = 0;
    // Totals of the current document stay local until it is complete, so one cut short adds
    // nothing to the result.
    int64_t docVocab = r.vocab;
    // An entry count of 0 skips the loop and leaves this true, which yields an empty document.
    bool ok = true;
    for (int64_t i = 0; i < n && ok; ++i) {
      int64_t word = 0, count = 0;
      while (IsSpace(in.Peek())) in.Skip();
      long long pairAt = in.Offset();
      // Each pair starts out as failed, and only passing every check below sets this again.
      ok = false;
      if (ReadInt(in, false, word, r.why) != Scan::Ok) {
        r.problemAt = pairAt;
      } else if (in.Peek() != ':') {
        r.why = "a word identifier not followed by a colon";
        r.problemAt = in.Offset();
      } else {
        in.Skip();
        // White space may follow the colon but not precede it: "3: 2" is read, "3 :2" stops the
        // scan.
        if (ReadInt(in, true, count, r.why) != Scan::Ok) {
          r.problemAt = pairAt;
        } else {
          // With an offset of 1, identifier 5 becomes 4, and 0 becomes -1 and is refused.
          word -= word_offset;
          if (word < 0) {
            r.why = "a negative word identifier";
          } else if (word >= std::numeric_limits<int32_t>::max()) {
            r.why = "a word identifier too large for the vocabulary size";
          } else if (count < 0) {
            r.why = "a negative count";
          } else if (docTotal + count > std::numeric_limits<int32_t>::max() ||
                     r.totalWords + docTotal + count > std::numeric_limits<int32_t>::max()) {
            r.why = "more tokens than 32 bits can count";
          } else {
            ok = true;
          }
          if (!ok) r.problemAt = pairAt;
        }
      }
      if (!ok) break;
      doc.words.push_back(static_cast<int32_t>(word));
      doc.counts.push_back(static_cast<int32_t>(count));
      docTotal += count;
      // The vocabulary size is the highest identifier plus one, used or not: 0 and 7 give 8. That
      // is why the largest 32-bit value is refused as an identifier.
      if (word >= docVocab) docVocab = word + 1;
    }
    if (!ok) break;  // a document cut short is not kept
    // The length counts pairs and the total sums their counts: "2 0:3 4:1" has length 2 and total
    // 4, and needs a vocabulary of 5.
    doc.length = static_cast<int32_t>(n);
    doc.total = static_cast<int32_t>(docTotal);
    doc.id = static_cast<int32_t>(r.docs);
    r.totalWords += docTotal;
    r.vocab = docVocab;
    ++r.docs;
    onDoc(doc);
    // Keeps document numbers and their count within 32 bits.
    if (r.docs >= static_cast<int64_t>(std::numeric_limits<int32_t>::max())) break;
  }
  return r;
}

}  // namespace

bool Corpus::Read(const std::string& path, int32_t word_offset, std::FILE* out) {
  // Emptied first, so a failed open leaves no documents of an earlier read behind.
  Release();
  if (!out) out = stdout;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    read_problem = "the file cannot be opened";
    return false;
  }
  std::fprintf(out, "Reading data from %s.\n", path.c_str());
  const ScanResult r = ScanLdaC(f, word_offset, [this](Document& d) {
    auto kept = std::make_unique<Document>();
    kept->id = d.id;
    // Moving is allowed because the scanner clears its scratch document before using it again.
    kept->words = std::move(d.words);
    kept->counts = std::move(d.counts);
    kept->length = d.length;
    kept->total = d.total;
    docs.push_back(std::move(kept));
  });
  std::fclose(f);

  num_docs = static_cast<int32_t>(docs.size());
  size_vocab = static_cast<int32_t>(r.vocab);
  num_total_words = static_cast<int32_t>(r.totalWords);
  // A scan that stopped early still returns true; callers recognise the shortened corpus by a
  // non-empty read_problem.
  if (r.problemAt >= 0) {
    read_problem = "reading stopped at byte " + std::to_string(r.problemAt) + " of the input: " + r.why +
                   "; the run uses the " + std::to_string(num_docs) + " documents read before it";
    std::fprintf(out, "%s.\n", read_problem.c_str());
  }
  std::fprintf(out, "number of docs  : %d\n", num_docs);
  std::fprintf(out, "number of terms : %d\n", size_vocab);
  std::fprintf(out, "number of total words : %d\n", num_total_words);
  std::fflush(out);
  return true;
}

LdaCCheck CheckLdaCFile(const std::string& path) {
  LdaCCheck c;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    c.reason = "the file does not exist";
    return c;
  }
  // Tested separately because on Linux fopen can open a folder for reading, and only the reads
  // fail.
  if (S_ISDIR(st.st_mode)) {
    c.reason = "it is a folder, not a file";
    return c;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    c.reason = "the file cannot be opened";
    return c;
  }
  // Identifiers are taken as written: a highest one of 5 gives a vocabulary of 6 here, but 5 in a
  // Read with offset 1.
  const ScanResult r = ScanLdaC(f, 0, [](Document&) {});
  std::fclose(f);
  c.documents = static_cast<int32_t>(r.docs);
  c.words = static_cast<int32_t>(r.totalWords);
  c.vocabulary = static_cast<int32_t>(r.vocab);
  // Offset 0 means that the very first entry count was refused.
  if (r.problemAt == 0) {
    c.reason = "it is not an LDA-C file (" + r.why + " at its first byte)";
  } else if (r.problemAt > 0) {
    c.reason = "it is not a valid LDA-C file: " + r.why + " at byte " + std::to_string(r.problemAt) + ", after " +
               std::to_string(r.docs) + " documents";
  } else if (r.docs == 0) {
    // An empty file or one of white space alone ends here, as the scan reports no problem for it.
    c.reason = "it holds no documents";
  } else if (r.totalWords == 0) {
    c.reason = "its documents hold no words";
  } else {
    c.ok = true;
  }
  return c;
}

}  // namespace vardex::hdp

// The corpus of an HDP run: the documents of one LDA-C file.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vardex::hdp {

struct Document {
  int32_t id = -1;              // position in the file, from 0
  std::vector<int32_t> words;   // word identifier of each entry, in file order
  std::vector<int32_t> counts;  // count of each entry
  int32_t length = 0;           // number of entries as written in the file
  int32_t total = 0;            // sum of the counts: the number of tokens
};

struct Corpus {
  int32_t num_docs = 0;
  int32_t size_vocab = 0;  // largest word identifier + 1
  int32_t num_total_words = 0;
  std::vector<std::unique_ptr<Document>> docs;

  // Empty when the whole file was consumed; otherwise why reading stopped
  // early (the documents read before the bad token are kept).
  std::string read_problem;

  void Release();
  // Replaces the content by the documents of the LDA-C file `path`; word
  // identifiers are reduced by `word_offset`. Returns false when the file
  // cannot be opened (the corpus is then empty). Progress lines go to `out`
  // (standard output when null).
  bool Read(const std::string& path, int32_t word_offset = 0, std::FILE* out = nullptr);
};

// Whether a run on an LDA-C file can give a model: the file is read as a
// run reads it, without keeping it. Refused (ok false, reason set) when it
// does not exist or cannot be opened, when reading stops before its end (not
// an LDA-C file, or a damaged one), or when it holds no document or no word.
struct LdaCCheck {
  bool ok = false;
  int32_t documents = 0;   // documents read
  int32_t words = 0;       // tokens of those documents
  int32_t vocabulary = 0;  // largest word identifier + 1
  std::string reason;      // why a run cannot use it ("it is not an LDA-C file (...)")
};
LdaCCheck CheckLdaCFile(const std::string& path);

}  // namespace vardex::hdp

// The corpus file reader (corpus/binary_doc.h) on arbitrary bytes: the index,
// every document's texts and metadata block, the bag-of-words walk, the word
// map, and the model-data load that the model tabs run on the same file.
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "corpus/binary_doc.h"
#include "corpus/meta_block.h"
#include "corpus/word_map_index.h"
#include "models/model_data.h"
#include "platform/progress.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vardex::fuzz::ScratchFile file(".vdlda");
  const std::string& path = file.Write(data, size);
  try {
    vardex::TBinaryDoc doc(path, false);
    doc.GetDocumentCount();
    // The index may hold many records over few bytes; a window is enough.
    const size_t shown = std::min<size_t>(doc.Index().size(), 256);
    std::vector<int> ids;
    for (size_t i = 0; i < shown; ++i) ids.push_back(doc.Index()[i].docid);
    for (int id : ids) {
      std::string text, meta;
      doc.GetDocument(id, text);
      doc.GetOrigDocument(id, text, meta);
      vardex::SplitMetaBlock(meta.data(), static_cast<int>(meta.size()));
      doc.GetLemDocument(id, text, meta);
      char small[100];
      int len = sizeof small;
      doc.GetOrigDocument(id, text, small, len);
      doc.GetMetaData(id, meta);
    }
    const int count = doc.GetLDADocumentsBinaryCount();
    int docid = 0, words = 0, walked = 0;
    std::vector<uint32_t> buffer;
    for (bool more = doc.GetLDADocumentBinaryFirst(docid, words); more && walked < 4096;
         more = doc.GetLDADocumentBinaryNext(docid, words), ++walked) {
      if (words < 0 || words > 65536) break;
      buffer.resize(static_cast<size_t>(words));
      if (!doc.GetLDADocumentBinary(buffer.data(), words)) break;
    }
    (void)count;
    std::vector<vardex::TWordAndFreq> wordMap;
    vardex::ReadWordMap(doc, wordMap);
  } catch (const std::runtime_error&) {
    return 0;
  }
  std::vector<vardex::TldaDocument> docs;
  std::vector<vardex::TWordAndFreq> wordMap;
  vardex::NullProgress progress;
  vardex::ReadModelData(path, 1, docs, wordMap, progress);
  return 0;
}

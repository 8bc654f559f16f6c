// vardex-cli corpus info FILE: what a corpus file (.vdlda) holds.
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "cli/cli_status.h"
#include "cli/commands/corpus.h"
#include "corpus/binary_doc.h"

namespace vardex::cli {
namespace {

// The signature bytes, with anything unprintable shown as \xNN.
std::string Printable(const std::string& bytes) {
  std::string out;
  // The loop variable must be unsigned: where char is signed, a byte such as 0xE0 would turn
  // negative and %02X would print FFFFFFE0 instead of E0.
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      // Room for the backslash, the x, two hex digits and the closing zero.
      char hex[5];
      std::snprintf(hex, sizeof(hex), "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

// Every index record must point into the document area (between the header
// and the index).
bool IndexFitsDocumentArea(const TBinaryDoc& bd, std::string& problem) {
  const auto& index = bd.Index();
  // The start of the index is found by counting back from LDAOffset over 4 bytes and all the
  // records. With an offset of 1000 and 300 bytes of records it is 696.
  const int64_t indexOffs = bd.LDAOffset() - 4 - static_cast<int64_t>(index.size() * sizeof(TBinaryDocIdxFile));
  for (size_t i = 0; i < index.size(); ++i) {
    const TBinaryDocIdxFile rec = index[i];
    const int64_t parts[3][2] = {
        {rec.origoffs, rec.origsize}, {rec.docoffs, rec.docsize}, {rec.dataoffs, rec.datasize}};
    for (const auto& part : parts) {
      const int64_t offs = part[0], size = part[1];
      // An empty part may have any offset. Comparing offs with indexOffs - size avoids the sum
      // offs + size, which a damaged record could make overflow. With the index at 696, a part of
      // 100 bytes may start at 596 at the latest.
      if (size < 0 || (size > 0 && (offs < kCorpusHeaderSize || offs > indexOffs - size))) {
        problem = "index record " + std::to_string(i) + " (document " + std::to_string(rec.docid) +
                  ") points outside the document area";
        return false;
      }
    }
  }
  return true;
}

}  // namespace

void RunCorpusInfo(const std::string& file) {
  try {
    TBinaryDoc bd(file, false);
    std::string problem;
    // BagOfWordsProblem is asked only after the index has passed; its answer replaces problem, and
    // an empty text means that nothing was found.
    if (!IndexFitsDocumentArea(bd, problem) || !(problem = bd.BagOfWordsProblem()).empty()) {
      Fail("The file \"" + file + "\" is not a valid corpus file: " + problem);
      return;
    }
    const std::string& sig = bd.Signature();
    std::string note;
    // An unknown signature only adds a note, and the counts are still printed.
    if (sig != kCorpusSignatureV3 && sig != kCorpusSignatureV2)
      note = " (unknown signature: an older layout or not a corpus)";
    std::cout << "File: " << file << "\n"
              << "Signature: " << Printable(sig) << note << "\n"
              << "Documents: " << bd.GetDocumentCount() << "\n"
              << "Bag-of-words documents: " << bd.GetLDADocumentsBinaryCount() << "\n"
              << "Word map size: " << bd.GetLDAWordmapBinarySize() << "\n";
  } catch (const std::exception& e) {
    Fail(e.what());
  }
}

}  // namespace vardex::cli

/*
 * Runs a rule-driven copy inside one try block, so a failure or a stop request comes back as an
 * error text in the result. One walk lambda reads the bag-of-words records and hands each to a
 * visitor. The first visitor applies the rule, writes documents and notes the kept source docids;
 * the second looks the docids up in that set and appends the word identifiers. The two writers use
 * the same temporary file one after the other, so the first must be closed before the second opens
 * it, and the second before the commit.
 */
#include "corpus_tools/corpus_copy.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "corpus/binary_doc.h"
#include "corpus/field_captions.h"
#include "corpus/word_forms.h"
#include "corpus/word_map_index.h"
#include "corpus_tools/docid_set.h"
#include "corpus_tools/output_file.h"
#include "platform/output_io.h"

namespace vardex {
namespace {

// A writer that received no document leaves no index, and such a file is no
// corpus: the empty copy is written whole (header, empty index, a section
// without records, the word map).
void WriteEmptyCorpus(const std::string& file, const std::vector<TWordAndFreq>& wordMap,
                      const std::string& formsBlock) {
  std::FILE* f = OpenOutputStream(file);
  if (!f) throw std::runtime_error(WriteErrorText(file));
  const int64_t indexOffset = kCorpusHeaderSize;
  const int32_t zero = 0;
  const int32_t words = static_cast<int32_t>(wordMap.size());
  // The chain of && stops at the first short write, so no later field lands at a wrong offset. The
  // empty checks avoid passing the data pointer of an empty container to fwrite.
  bool ok =
      std::fwrite(kCorpusSignatureV3, 1, 8, f) == 8 && std::fwrite(&indexOffset, 8, 1, f) == 1 &&
      std::fwrite(&zero, 4, 1, f) == 1 &&  // index size
      std::fwrite(&zero, 4, 1, f) == 1 &&  // section marker
      std::fwrite(&zero, 4, 1, f) == 1 &&  // no bag-of-words records
      std::fwrite(&words, 4, 1, f) == 1 &&
      (wordMap.empty() || std::fwrite(wordMap.data(), sizeof(TWordAndFreq), wordMap.size(), f) == wordMap.size()) &&
      (formsBlock.empty() || std::fwrite(formsBlock.data(), 1, formsBlock.size(), f) == formsBlock.size());
  // fclose comes first in the condition so the stream is closed even after a failed write; it also
  // reports buffered bytes that could not be flushed.
  if (std::fclose(f) != 0 || !ok) throw std::runtime_error(WriteErrorText(file));
}

}  // namespace

CorpusCopyResult CopyCorpus(const std::string& source, const std::string& outFile,
                            const std::vector<TWordAndFreq>* wordMap, const CorpusCopyRule& rule, IProgress& progress) {
  CorpusCopyResult result;
  result.outFile = outFile;
  try {
    // Made before the source is opened, so an unusable output name fails before any reading. If
    // anything below throws, its destructor removes the temporary file.
    OutputFile output(outFile, source);
    const std::string& temp = output.TempName();
    TBinaryDoc src(source, false);
    std::vector<TWordAndFreq> ownWordMap;
    if (!wordMap) {
      if (!ReadWordMap(src, ownWordMap)) throw std::runtime_error("cannot read the word map of " + source);
      // From here on both branches use the same pointer; ownWordMap is declared outside the if so
      // that it lives until the map is written after the second pass.
      wordMap = &ownWordMap;
    }
    TWordForms forms;  // the forms people see travel with the word map
    std::string formsError;
    if (!forms.Read(src, &formsError))
      throw std::runtime_error("cannot read the word forms of " + source + ": " + formsError);
    const int n = src.GetLDADocumentsBinaryCount();
    result.sourceRecords = n;
    // With 50 records the first pass moves the gauge from 1 to 50 and the second from 51 to 100.
    progress.SetMaximum(2LL * n);

    std::vector<uint32_t> words;
    // Records of size 0 are visited too, so the gauge keeps pace with k; the visitors themselves
    // skip them. The words vector is one shared buffer that holds the current record only during
    // its visit.
    auto walk = [&](const std::function<void(int k, int docid, int size)>& visit) {
      for (int k = 0; k < n; ++k) {
        int docid = 0, size = 0;
        // Asking for the first record at k == 0 starts the sequence over, which lets the same
        // lambda serve both passes.
        bool ok = k == 0 ? src.GetLDADocumentBinaryFirst(docid, size) : src.GetLDADocumentBinaryNext(docid, size);
        if (!ok || size < 0) throw std::runtime_error("cannot read bag-of-words record " + std::to_string(k));
        words.resize(static_cast<size_t>(size));
        if (size > 0 && !src.GetLDADocumentBinary(words.data(), size))
          throw std::runtime_error("cannot read the words of document " + std::to_string(docid));
        visit(k, docid, size);
        // A stop is raised as an exception, so it takes the same way out as a read error and the
        // unfinished output is removed.
        if (progress.StopRequested()) throw std::runtime_error(kStoppedText);
      }
    };

    DocidSet kept;  // source docids kept in pass 1
    {
      auto out = std::make_unique<TBinaryDoc>(temp, true);
      int next = 0;
      std::string orig, lem, meta, before;
      walk([&](int k, int docid, int size) {
        if (size > 0 && (!rule.keepWords || rule.keepWords(words.data(), size))) {
          if (!src.GetOrigDocument(docid, orig, meta) || !src.GetLemDocument(docid, lem, meta))
            throw std::runtime_error("cannot read document " + std::to_string(docid));
          bool keep = true;
          if (rule.editMeta) {
            // The old text is kept for comparison: a rule that returns the block with the same
            // bytes does not count as a change, nor does a document that the rule drops.
            before = meta;
            keep = rule.editMeta(meta);
            if (keep && meta != before) ++result.changedDocuments;
          }
          if (keep) {
            // With docids 4, 7 and 9 and 7 dropped, the output numbers are 0 and 1, or 4 and 9
            // when docids are kept. The counter advances in both modes because it also gives
            // keptDocuments.
            const int newId = rule.keepDocids ? docid : next;
            if (!out->AddDocuments(newId, orig, lem, meta.empty() ? nullptr : meta.data(),
                                   static_cast<int>(meta.size())))
              throw std::runtime_error(WriteErrorText(outFile));
            ++next;
            // The source docid is stored, not the new number, because the second pass meets the
            // source's records again.
            kept.Insert(docid);
          }
        }
        progress.SetPosition(k + 1);
        progress.Pump();
      });
      result.keptDocuments = next;
      if (!out->Close()) throw std::runtime_error("cannot write the index of " + outFile);
    }

    if (result.keptDocuments == 0) {
      // Overwrites the temporary file left by the closed writer; the gauge then jumps to its end
      // as the second pass is skipped.
      WriteEmptyCorpus(temp, *wordMap, forms.Encode(*wordMap));
      progress.SetPosition(2LL * n);
    } else {
      TBinaryDoc out(temp, false);
      // Starts again at 0, so the records are numbered from the same start as the documents were.
      int next = 0;
      walk([&](int k, int docid, int size) {
        if (size > 0 && kept.Contains(docid)) {
          if (!out.AddLDADocumentBinary(words.data(), size, rule.keepDocids ? docid : next))
            throw std::runtime_error(WriteErrorText(outFile));
          ++next;
        }
        progress.SetPosition(static_cast<long long>(n) + k + 1);
        progress.Pump();
      });
      // The map must follow the last record, and the word forms follow the map; if the map fails,
      // the forms are not attempted.
      if (!out.AddLDAWordmapBinary(wordMap->data(), static_cast<int>(wordMap->size())) || !forms.Write(out, *wordMap))
        throw std::runtime_error("cannot write the word map of " + outFile);
      if (!out.Close()) throw std::runtime_error(WriteErrorText(outFile));
    }
    output.Commit();
    // The copy's fields are the source's: their captions go along.
    CopyFieldCaptions(source, outFile);
    result.ok = true;
  } catch (const std::exception& e) {
    // The counts keep the values reached before the failure, so a caller has to look at ok first.
    result.ok = false;
    result.error = e.what();
  }
  return result;
}

}  // namespace vardex

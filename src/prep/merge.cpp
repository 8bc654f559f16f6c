/*
 * Checks a list of corpus and CSV sources, then copies their documents one after another into a
 * single new corpus. CheckMergeSources runs first, and its total becomes the progress maximum of
 * MergeCorpora. CSV records come through a reader object, while corpus documents are located by
 * the source's index and read as raw bytes, so only metadata blocks in the oldest layout are
 * rebuilt on the way. One counter runs across the sources and gives both the new document number
 * and the progress position. The result keeps a temporary name until it has been closed without
 * error.
 */
#include "prep/merge.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "corpus/binary_doc.h"
#include "corpus/meta_block.h"
#include "corpus/metadata.h"
#include "platform/codepage.h"
#include "platform/output_io.h"
#include "platform/paths.h"

namespace vardex {
namespace fs = std::filesystem;

// Only the last extension counts: "a.vdlda.csv" is a CSV name, and so is a file called just
// ".vdlda", which has no extension for std::filesystem.
bool IsCorpusSourceName(const std::string& name) {
  std::string ext = fs::path(name).extension().string();
  return Utf8Lower(ext) == ".vdlda";
}

std::string MergeInvalidFormatText(const std::string& name) { return "File " + name + " has an invalid format."; }
std::string MergeMissingFileText(const std::string& name) { return "File " + name + " does not exist."; }

// Example: a 13-byte block with the lengths 3 and 2 sums to 7, then 13, so k is 2. The result is
// 84 header bytes (3, 2 and 19 zeros) plus the 5 data bytes, 89 in all. An empty block gives a
// header of zeros.
bool ConvertOldMetaBlock(const std::string& block, std::string& converted) {
  const int64_t L = static_cast<int64_t>(block.size());
  int64_t sum = 0;
  int k = 0;
  std::vector<int32_t> lengths;
  while (sum < L) {
    // Keeps the 4-byte read below inside the block. The sum is 64-bit, so large lengths from a
    // damaged block cannot overflow it.
    if (k >= kMetaFieldCount || 4 * static_cast<int64_t>(k) + 4 > L) return false;
    int32_t len;
    std::memcpy(&len, block.data() + 4 * k, 4);
    if (len < 0) return false;
    lengths.push_back(len);
    ++k;
    sum += 4 + static_cast<int64_t>(len);
  }
  if (sum != L) return false;
  converted.clear();
  converted.reserve(static_cast<size_t>(L + kMetaHeaderSize - 4 * k));
  for (int i = 0; i < kMetaFieldCount; ++i) {
    int32_t len = i < k ? lengths[static_cast<size_t>(i)] : 0;
    converted.append(reinterpret_cast<const char*>(&len), 4);
  }
  converted.append(block, static_cast<size_t>(4 * k), std::string::npos);
  return true;
}

TMergeCheck CheckMergeSources(const std::vector<std::string>& files) {
  TMergeCheck check;
  for (const auto& name : files) {
    std::error_code ec;
    if (!fs::exists(name, ec)) {
      check.missing.push_back(name);
      continue;
    }
    if (IsCorpusSourceName(name)) {
      // The constructor reports a file it cannot open by throwing, which here only marks the
      // source as invalid and lets the check go on.
      try {
        TBinaryDoc doc(name, false);
        check.total += doc.GetDocumentCount();
      } catch (const std::exception&) {
        check.invalid.push_back(name);
      }
      continue;
    }
    TCsvDocumentReader csv(name);
    bool valid = false;
    if (csv.IsOpen() && csv.DocCount() > 0) {
      std::string orig, lem;
      std::vector<char> buf(kMergeCsvMetaCapacity);
      // Goes in as the buffer's capacity and comes back as the size of the block, so it has to be
      // set anew before each read.
      int len = kMergeCsvMetaCapacity;
      if (csv.GetOrigAndLemDocument(0, orig, lem, buf.data(), len))
        valid = !orig.empty() && !lem.empty() && len > kMetaHeaderSize;
    }
    if (valid)
      check.total += csv.DocCount();
    else
      check.invalid.push_back(name);
  }
  return check;
}

// Sources read in index order are not mentioned, because their documents lose nothing.
std::string MergeWarningText(const TMergeReport& r) {
  const int n = r.csvWithoutMetadata + r.blocksWithoutMetadata;
  if (n == 0) return {};
  return std::to_string(n) + " document(s) were merged without metadata: their metadata could not be read" +
         " or did not fit the buffer (CSV records: " + std::to_string(r.csvWithoutMetadata) +
         ", damaged metadata blocks: " + std::to_string(r.blocksWithoutMetadata) + ").";
}

namespace {

// Reads exactly size bytes at offs. pread may deliver fewer than asked, hence the loop; reaching
// the end of the file early counts as failure. A size of zero or less gives an empty text and
// true.
bool PRead(int fd, int64_t offs, int32_t size, std::string& out) {
  out.assign(static_cast<size_t>(std::max(0, size)), '\0');
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n =
        ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offs + static_cast<int64_t>(done)));
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Compares the files themselves, not the spelling of their paths, so a link to the same file is
// found too. An output that does not exist yet is never the same.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec);
}

}  // namespace

bool MergeCorpora(const std::vector<std::string>& files, const std::string& out, long long total, IProgress& progress,
                  TMergeReport& report, std::string& error) {
  report = TMergeReport{};
  for (const auto& f : files) {
    // Has to come before anything is written, since the final rename would replace that source.
    if (SameFile(f, out)) {
      error = "The result file " + out + " is one of the files to merge.";
      return false;
    }
  }
  progress.SetMaximum(total);
  // Written under a temporary name; the output gets its name when complete.
  const std::string tmp = TemporarySiblingName(out);
  std::unique_ptr<TBinaryDoc> output;
  try {
    output = std::make_unique<TBinaryDoc>(tmp, true);
  } catch (const std::exception&) {
    error = WriteErrorText(out);
    return false;
  }
  // Releases the output before removing its temporary file, and returns false so that callers can
  // return its result directly. It knows nothing of fd, which callers inside the read loop close
  // first.
  auto failed = [&](std::string text) {
    error = std::move(text);
    output.reset();
    std::error_code ec;
    fs::remove(tmp, ec);
    return false;
  };

  int counter = 0;
  // False when the caller asked to stop.
  auto step = [&](long long j) {
    // j starts again at 0 for each source, so the first document of a source always updates the
    // progress. The stop request is looked at after every document.
    if (j % 100 == 0) {
      progress.SetPosition(counter);
      progress.Pump();
    }
    return !progress.StopRequested();
  };

  for (const auto& name : files) {
    if (!IsCorpusSourceName(name)) {
      TCsvDocumentReader csv(name);
      if (!csv.IsOpen()) return failed("Cannot open file " + name);
      std::vector<char> buf(kMergeCsvMetaCapacity);
      for (int j = 0; j < csv.DocCount(); ++j) {
        std::string orig, lem;
        int len = kMergeCsvMetaCapacity;
        bool ok = csv.GetOrigAndLemDocument(j, orig, lem, buf.data(), len);
        // A record whose read fails is still written, with null metadata, so it keeps its place in
        // the numbering.
        if (!ok) ++report.csvWithoutMetadata;
        if (!output->AddDocuments(counter, orig, lem, ok ? buf.data() : nullptr, ok ? len : 0))
          return failed(WriteErrorText(out));
        ++counter;
        if (!step(j)) return failed(kStoppedText);
      }
      continue;
    }

    std::unique_ptr<TBinaryDoc> src;
    try {
      src = std::make_unique<TBinaryDoc>(name, false);
    } catch (const std::exception& e) {
      return failed(e.what());
    }
    const std::string sig = src->Signature();
    const bool currentLayout = sig == kCorpusSignatureV3 || sig == kCorpusSignatureV2;
    const auto& index = src->Index();
    const size_t count = index.size();
    // Documents are taken in number order 0 .. count - 1 when the docids are
    // exactly those numbers; otherwise every index record once, in index order.
    std::vector<size_t> order(count);
    // Maps a docid to its index position; SIZE_MAX marks a number not seen yet. The docids 2, 0, 1
    // give the order 1, 2, 0. The docids 1, 2, 3 fail at 3, which is not below count, so the index
    // order 0, 1, 2 is used. When count numbers in range show no duplicate, every slot is filled.
    std::vector<size_t> byNumber(count, SIZE_MAX);
    bool exact = true;
    for (size_t i = 0; i < count && exact; ++i) {
      const int32_t d = index[i].docid;
      if (d < 0 || static_cast<size_t>(d) >= count || byNumber[static_cast<size_t>(d)] != SIZE_MAX)
        exact = false;
      else
        byNumber[static_cast<size_t>(d)] = i;
    }
    for (size_t i = 0; i < count; ++i) order[i] = exact ? byNumber[i] : i;
    if (!exact) ++report.corpusSourcesByIndex;

    // A separate descriptor for reading by offset; each way out of the loop below has to close it.
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failed("Cannot open file " + name);
    std::string orig, lem, block, converted;
    for (size_t j = 0; j < count; ++j) {
      const TBinaryDocIdxFile& rec = index[order[j]];
      if (!PRead(fd, rec.origoffs, rec.origsize, orig) || !PRead(fd, rec.docoffs, rec.docsize, lem) ||
          !PRead(fd, rec.dataoffs, rec.datasize, block)) {
        ::close(fd);
        return failed("Cannot read document " + std::to_string(rec.docid) + " of " + name);
      }
      const std::string* meta = &block;
      // An empty block must skip the conversion, which would turn it into a header of zeros and so
      // into metadata.
      if (!currentLayout && !block.empty()) {
        if (ConvertOldMetaBlock(block, converted)) {
          meta = &converted;
        } else {
          meta = nullptr;
          ++report.blocksWithoutMetadata;
        }
      }
      const bool withMeta = meta && !meta->empty();
      if (!output->AddDocuments(counter, orig, lem, withMeta ? meta->data() : nullptr,
                                withMeta ? static_cast<int>(meta->size()) : 0)) {
        ::close(fd);
        return failed(WriteErrorText(out));
      }
      ++counter;
      if (!step(static_cast<long long>(j))) {
        ::close(fd);
        return failed(kStoppedText);
      }
    }
    ::close(fd);
  }
  report.documents = counter;
  // Writing can still fail while closing, so the result is checked before the file gets its final
  // name.
  if (!output->Close()) return failed(WriteErrorText(out));
  output.reset();
  std::error_code ec;
  if (!OutRename(tmp, out, ec)) {
    fs::remove(tmp, ec);
    error = RenameErrorText(out, ec);
    return false;
  }
  progress.SetPosition(0);
  return true;
}

}  // namespace vardex

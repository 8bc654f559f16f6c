/*
 * Stores token dictionaries of metadata fields and builds them together with an extended copy of
 * the corpus. The build reads the bag-of-words records in batches, turns each non-empty value of a
 * chosen field into one token, has that field's DictBuilder give it an index, and appends words,
 * markers and indices to the copy. Those indices have a meaning only beside the dictionary file of
 * the same run, so both files are made under temporary names and take their final ones last.
 * FileGuard objects remove what an early return or an exception leaves unfinished.
 */
#include "models/artm_dicts.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <unordered_map>

#include "corpus/binary_doc.h"
#include "corpus/meta_block.h"
#include "corpus/metadata.h"
#include "corpus/word_forms.h"
#include "corpus/word_id.h"
#include "corpus/word_map_index.h"
#include "corpus_tools/corpus_repair.h"
#include "platform/paths.h"
#include "platform/text_trim.h"

namespace fs = std::filesystem;

namespace vardex {
namespace {

// Copies the value's bytes as the machine holds them, so the file is little-endian because the
// host is. The caller must make sure that at + n lies within buf.
void PutLE(std::string& buf, size_t at, const void* v, size_t n) { std::memcpy(&buf[at], v, n); }

// A name beside `target` that no other run uses; renamed to `target` at the end.
std::string TemporaryName(const std::string& target) { return TemporarySiblingName(target); }

// equivalent() needs files that exist; the comparison of the resolved paths also covers a name
// that is still to be created.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

// Removes the file when the object goes out of scope, unless released.
struct FileGuard {
  // An empty name means there is nothing to remove; clearing it is how a finished file is
  // released.
  std::string name;
  ~FileGuard() {
    if (!name.empty()) {
      std::error_code ec;
      fs::remove(name, ec);
    }
  }
};

// The bag-of-words section of a copy to which no record was appended: the
// old section dropped, an empty one and the word map written in its place.
void WriteEmptySection(const std::string& file, int64_t sectionOffset, const std::vector<TWordAndFreq>& wordMap,
                       const std::string& formsBlock) {
  std::error_code ec;
  fs::resize_file(file, static_cast<uintmax_t>(sectionOffset), ec);
  if (ec) throw std::runtime_error("cannot write " + file + ": " + ec.message());
  // Opening for reading and writing keeps the contents; opening for output alone would empty the
  // copy.
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  if (!f) throw std::runtime_error("cannot write " + file);
  // The section starts with two zeros and the number of word map entries; the entries and the
  // forms block follow directly.
  const int32_t head[3] = {0, 0, static_cast<int32_t>(wordMap.size())};
  f.seekp(0);
  // The signature lies at the very start of the file, outside the section, and is replaced
  // whatever the copied one was.
  f.write(kCorpusSignatureV3, 8);
  f.seekp(sectionOffset);
  f.write(reinterpret_cast<const char*>(head), sizeof head);
  if (!wordMap.empty())
    f.write(reinterpret_cast<const char*>(wordMap.data()),
            static_cast<std::streamsize>(wordMap.size() * sizeof(TWordAndFreq)));
  f.write(formsBlock.data(), static_cast<std::streamsize>(formsBlock.size()));
  // Flushed before the test, so that an error in writing buffered bytes is seen here and not lost
  // when the stream closes.
  f.flush();
  if (!f) throw std::runtime_error("cannot write " + file);
}

// One dictionary being built: records in first-met order, looked up by CRC.
struct DictBuilder {
  DwDict dict;
  std::unordered_map<uint32_t, uint32_t> byCrc;
  // Returns the token's position in dict.words, adding a record at the first meeting. The CRC is
  // the token's identity: the first token gets 0, the next new one 1, and the first one met again
  // gives 0 and adds nothing.
  uint32_t IndexOf(const std::string& token) {
    const uint32_t crc = WordId(token);
    // The size is taken before the push, so it is exactly the place the new record will get.
    auto [it, added] = byCrc.try_emplace(crc, static_cast<uint32_t>(dict.words.size()));
    if (added) dict.words.push_back(MakeDwDictWord(token));
    return it->second;
  }
};

// A metadata value as one category token: "Нижний Новгород" and
// "Ростов-на-Дону" are one city each, not words to lemmatize; blanks inside
// it become one space.
std::string CategoryToken(std::string_view value) {
  std::string token;
  bool blank = false;
  for (char c : TrimBlanks(value)) {
    // The cast keeps 8-bit letters above 127 from counting as negative and so as blanks.
    if (static_cast<unsigned char>(c) <= ' ') {
      blank = true;
      continue;
    }
    // A blank is only remembered until the next visible character, so a run of them gives one
    // space and blanks at the end give none.
    if (blank) token += ' ';
    blank = false;
    token += c;
  }
  return token;
}

}  // namespace

TDWDictWordsCrc32 MakeDwDictWord(const std::string& token) {
  // Zeroing the record first leaves the bytes after a short token zero.
  TDWDictWordsCrc32 rec{};
  rec.wcrc32 = WordId(token);
  // wfWord has room for the length byte and 56 characters: a token of 60 bytes is stored as length
  // 56 and its first 56 bytes.
  const size_t n = std::min<size_t>(token.size(), kDwDictMaxWordLength);
  rec.wfWord[0] = static_cast<uint8_t>(n);
  std::memcpy(rec.wfWord + 1, token.data(), n);
  return rec;
}

std::string DwDictWordText(const TDWDictWordsCrc32& rec) {
  // The length byte may come from a file and can say up to 255; the limit keeps the read inside
  // the record.
  const size_t n = std::min<size_t>(rec.wfWord[0], kDwDictMaxWordLength);
  return std::string(reinterpret_cast<const char*>(rec.wfWord + 1), n);
}

std::string DwDictHeaderBytes(const DwDictFile& file) {
  // Starting from zeros supplies the unused slots, the bytes after byte 776 and the zero that ends
  // each name.
  std::string h(kDwDictHeaderSize, '\0');
  const int32_t count = static_cast<int32_t>(std::min<size_t>(file.dicts.size(), kDwDictSlots));
  PutLE(h, 0, &file.version, 4);
  PutLE(h, 4, &count, 4);
  for (int i = 0; i < count; ++i) {
    const std::string& name = file.dicts[static_cast<size_t>(i)].name;
    // One byte of the slot is kept for the ending zero, so at most 15 bytes of a name are stored.
    const size_t n = std::min<size_t>(name.size(), kDwDictNameSize - 1);
    std::memcpy(&h[8 + kDwDictNameSize * static_cast<size_t>(i)], name.data(), n);
    const int64_t size = static_cast<int64_t>(file.dicts[static_cast<size_t>(i)].words.size());
    // The sizes begin where the 32 name slots end, 8 + 32 * 16 = 520. Dictionary 1 thus has its
    // name at 24 and its size at 528.
    PutLE(h, 520 + 8 * static_cast<size_t>(i), &size, 8);
  }
  h[kDwDictDateFieldOffset] = static_cast<char>(file.dateField);
  return h;
}

bool WriteDwDictFile(const std::string& fileName, const DwDictFile& file, std::string* error) {
  const std::string tmp = TemporaryName(fileName);
  FileGuard guard{tmp};
  {
    // The stream lives in this inner block so that it is closed before the file is renamed.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      if (error) *error = "cannot create " + fileName;
      return false;
    }
    const std::string header = DwDictHeaderBytes(file);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    // The same limit as for the count in the header, so that the records present match the sizes
    // announced.
    for (size_t i = 0; i < file.dicts.size() && i < static_cast<size_t>(kDwDictSlots); ++i) {
      const auto& words = file.dicts[i].words;
      if (!words.empty())
        out.write(reinterpret_cast<const char*>(words.data()),
                  static_cast<std::streamsize>(words.size() * sizeof(TDWDictWordsCrc32)));
    }
    out.flush();
    if (!out) {
      if (error) *error = "cannot write " + fileName;
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, fileName, ec);
  if (ec) {
    if (error) *error = "cannot write " + fileName + ": " + ec.message();
    return false;
  }
  guard.name.clear();
  return true;
}

// Checks the header before the records and stops at the first fault. After a status other than Ok,
// out may hold the part read so far, so callers must look at the status first.
DwDictReadStatus ReadDwDictFile(const std::string& fileName, DwDictFile& out, std::string* error) {
  out = DwDictFile{};
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + fileName;
    return DwDictReadStatus::CannotOpen;
  }
  std::string h(kDwDictHeaderSize, '\0');
  if (!in.read(h.data(), kDwDictHeaderSize)) {
    if (error) *error = fileName + " is shorter than its header";
    return DwDictReadStatus::Truncated;
  }
  int32_t version = 0, count = 0;
  std::memcpy(&version, &h[0], 4);
  std::memcpy(&count, &h[4], 4);
  // Set before the test, so that the caller can see the version even when it is refused.
  out.version = version;
  if (version != kDwDictVersion) {
    if (error) *error = "version " + std::to_string(version) + " of " + fileName + " is not 2";
    return DwDictReadStatus::BadVersion;
  }
  if (count < 0 || count > kDwDictSlots) {
    if (error) *error = "bad dictionary count in " + fileName;
    return DwDictReadStatus::Truncated;
  }
  out.dateField = static_cast<uint8_t>(h[kDwDictDateFieldOffset]);
  // The record counts come from the file: a count larger than the bytes that
  // follow the header is a cut or damaged file, refused before any memory is
  // claimed for it.
  std::error_code sizeError;
  const uintmax_t fileSize = std::filesystem::file_size(fileName, sizeError);
  uintmax_t recordBytesLeft =
      sizeError || fileSize < static_cast<uintmax_t>(kDwDictHeaderSize) ? 0 : fileSize - kDwDictHeaderSize;
  out.dicts.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const char* name = &h[8 + kDwDictNameSize * static_cast<size_t>(i)];
    // strnlen stops at the slot's end, since a name that fills all 16 bytes has no ending zero.
    out.dicts[static_cast<size_t>(i)].name.assign(name, strnlen(name, kDwDictNameSize));
  }
  for (int i = 0; i < count; ++i) {
    int32_t size = 0;  // readers take the low 32 bits of the slot
    std::memcpy(&size, &h[520 + 8 * static_cast<size_t>(i)], 4);
    if (size < 0) {
      if (error) *error = "bad dictionary size in " + fileName;
      return DwDictReadStatus::Truncated;
    }
    // Computed in the wide type. With 122 bytes after the header there is room for two records: a
    // size of 2 passes, a size of 3 needs 183 bytes and is refused before the resize.
    const uintmax_t bytes = static_cast<uintmax_t>(size) * sizeof(TDWDictWordsCrc32);
    if (bytes > recordBytesLeft) {
      if (error) *error = fileName + " ends inside dictionary " + std::to_string(i + 1);
      return DwDictReadStatus::Truncated;
    }
    // What this dictionary takes is subtracted, so the next one is measured against the rest of
    // the file only.
    recordBytesLeft -= bytes;
    auto& words = out.dicts[static_cast<size_t>(i)].words;
    words.resize(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(words.data()),
                             static_cast<std::streamsize>(words.size() * sizeof(TDWDictWordsCrc32)))) {
      if (error) *error = fileName + " ends inside dictionary " + std::to_string(i + 1);
      return DwDictReadStatus::Truncated;
    }
  }
  return DwDictReadStatus::Ok;
}

std::string ArtmCorpusCopyName(const std::string& source) {
  // The name up to its last point after the last separator, then the ending.
  const size_t slash = source.find_last_of('/');
  const size_t dot = source.find_last_of('.');
  // A point counts only after the last separator: "/a/news.txt" gives "/a/news_bigartm.vdlda",
  // while "/a.b/news" has no extension and gives "/a.b/news_bigartm.vdlda".
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExt ? source.substr(0, dot) : source) + "_bigartm.vdlda";
}

// Every failure inside, a stop by the user included, is thrown as an exception and turned into ok
// = false with the reason in result.error. The fields and names are checked before any file is
// created.
ArtmDictResult BuildArtmDictionaries(const std::string& source, const std::string& dictFile,
                                     const ArtmDictOptions& options, IProgress& progress) {
  ArtmDictResult result;
  result.corpusCopy = ArtmCorpusCopyName(source);
  result.dictFile = dictFile;
  FileGuard copyGuard;
  try {
    // Chosen fields in list order; the date field position among them.
    std::vector<int> fields = options.fields;
    if (fields.size() > static_cast<size_t>(kDwDictMaxFields))
      throw std::runtime_error("at most five fields can be chosen");
    for (int k : fields)
      if (k < 1 || k > 20) throw std::runtime_error("field " + std::to_string(k) + " does not exist (1 ... 20)");
    if (options.dateField < 0 || options.dateField > 20)
      throw std::runtime_error("field " + std::to_string(options.dateField) + " does not exist (1 ... 20)");
    // Stays -1 when the date field is not among the chosen ones; 0 for "None" cannot match, since
    // field numbers start at 1.
    int datePos = -1;
    for (size_t p = 0; p < fields.size(); ++p)
      if (fields[p] == options.dateField) datePos = static_cast<int>(p);
    if (SameFile(dictFile, source) || SameFile(dictFile, result.corpusCopy))
      throw std::runtime_error("the dictionary file cannot take the name of the corpus or of its copy");

    DwDictFile header;
    header.dateField = static_cast<uint8_t>(options.dateField);
    std::vector<DictBuilder> dicts(fields.size());
    for (size_t p = 0; p < fields.size(); ++p) dicts[p].dict.name = "Field " + std::to_string(fields[p]);

    // The copy, byte for byte, under a temporary name.
    const std::string tmpCopy = TemporaryName(result.corpusCopy);
    // Set before copying starts, so that a copy broken off half way is removed too.
    copyGuard.name = tmpCopy;
    std::error_code ec;
    fs::copy_file(source, tmpCopy, fs::copy_options::overwrite_existing, ec);
    if (ec) throw std::runtime_error("cannot copy " + source + " to " + result.corpusCopy + ": " + ec.message());

    std::vector<TWordAndFreq> wordMap;
    TWordForms forms;  // the forms people see travel with the word map
    int64_t sectionOffset = 0;
    {
      TBinaryDoc src(source, false);
      TBinaryDoc copy(tmpCopy, false);
      // Taken before the first append; WriteEmptySection cuts the file here if no record gets
      // written.
      sectionOffset = copy.LDAOffset();
      const int n = src.GetLDADocumentsBinaryCount();
      result.sourceRecords = n;
      // No records but a word map present is accepted and ends in an empty section; only a corpus
      // with neither is refused.
      if (n == 0 && src.GetLDAWordmapBinarySize() == 0)
        throw std::runtime_error(source + " has no bag-of-words (run the vocabulary step first)");
      if (!ReadWordMap(src, wordMap)) throw std::runtime_error("cannot read the word map of " + source);
      std::string formsError;
      if (!forms.Read(src, &formsError))
        throw std::runtime_error("cannot read the word forms of " + source + ": " + formsError);
      progress.SetMaximum(n);

      // The dates of the date field: the column's values decide whether
      // they put the day or the month first.
      const TDateReader dates =
          datePos >= 0 ? ObserveDateField(source, options.dateField) : TDateReader(SystemFormatSettings());
      struct Record {
        int docid = 0;
        std::vector<uint32_t> words;
        std::vector<std::string> values;  // trimmed value of each chosen field
      };
      const int perBatch = std::max(1, options.documentsPerBatch);
      std::vector<Record> batch;
      std::string orig, meta;
      int j = 0;
      bool first = true;
      while (j < n) {
        // Read a batch of records with their field values.
        batch.clear();
        // Number of the batch's first record; together with the place in the batch it gives back
        // the record number.
        const int begin = j;
        while (j < n && static_cast<int>(batch.size()) < perBatch) {
          Record r;
          int size = 0;
          const bool got =
              first ? src.GetLDADocumentBinaryFirst(r.docid, size) : src.GetLDADocumentBinaryNext(r.docid, size);
          first = false;
          if (!got || size < 0) throw std::runtime_error("cannot read bag-of-words record " + std::to_string(j));
          r.words.resize(static_cast<size_t>(size));
          if (size > 0 && !src.GetLDADocumentBinary(r.words.data(), size))
            throw std::runtime_error("cannot read the words of document " + std::to_string(r.docid));
          ++j;
          // A record without words is not written, but it keeps its place in the batch so that the
          // record numbers stay right.
          if (size == 0) {
            batch.push_back(std::move(r));
            continue;
          }
          // The document text is fetched only when there are fields to look up in it.
          if (!fields.empty()) {
            meta.clear();
            if (!src.GetOrigDocument(r.docid, orig, meta))
              throw std::runtime_error("cannot read document " + std::to_string(r.docid));
            for (size_t p = 0; p < fields.size(); ++p) {
              std::string v(TrimBlanks(GetMetaField(meta.data(), static_cast<int>(meta.size()), fields[p])));
              if (!v.empty() && static_cast<int>(p) != datePos) ++result.fieldValues;
              r.values.push_back(std::move(v));
            }
          }
          batch.push_back(std::move(r));
        }
        progress.Pump();
        if (progress.StopRequested()) throw std::runtime_error("stopped by the user");

        // Extend and append the records in their stored order.
        std::vector<uint32_t> ext;
        for (size_t b = 0; b < batch.size(); ++b) {
          const Record& r = batch[b];
          const int jr = begin + static_cast<int>(b);
          if (!r.words.empty()) {
            ext.assign(r.words.begin(), r.words.end());
            for (size_t p = 0; p < fields.size(); ++p) {
              // This is -1 as an int32. It is written for an empty value too, so the block number
              // always tells the field: words 5 and 9, an empty first field and index 3 in the
              // second give 5, 9, -1, -1, 3.
              ext.push_back(0xFFFFFFFFu);
              const std::string& v = r.values[p];
              if (v.empty()) continue;
              // One date in one form, or one category token.
              ext.push_back(
                  dicts[p].IndexOf(static_cast<int>(p) == datePos ? NormalizeDate(v, dates) : CategoryToken(v)));
            }
            if (!copy.AddLDADocumentBinary(ext.data(), static_cast<int>(ext.size()), r.docid))
              throw std::runtime_error("cannot write " + result.corpusCopy);
            ++result.writtenRecords;
          }
          if (jr % 50 == 0) {
            progress.SetPosition(jr + 1);
            progress.Pump();
          }
        }
      }
      // The word map goes in after the last record; with no record written, the section is made
      // below once both documents are closed.
      if (result.writtenRecords > 0 &&
          (!copy.AddLDAWordmapBinary(wordMap.data(), static_cast<int>(wordMap.size())) || !forms.Write(copy, wordMap)))
        throw std::runtime_error("cannot write the word map of " + result.corpusCopy);
    }
    if (result.writtenRecords == 0) WriteEmptySection(tmpCopy, sectionOffset, wordMap, forms.Encode(wordMap));

    // The dictionary file is written last; then both take their names.
    for (auto& d : dicts) {
      // The size is noted before the move below empties the builder.
      result.dictSizes.push_back(static_cast<int64_t>(d.dict.words.size()));
      header.dicts.push_back(std::move(d.dict));
    }
    const std::string tmpDict = TemporaryName(dictFile);
    FileGuard dictGuard{tmpDict};
    std::string error;
    if (!WriteDwDictFile(tmpDict, header, &error)) throw std::runtime_error(error);
    // An old dictionary file goes first, so that a run killed between the
    // two renames never leaves the new copy beside the old dictionaries.
    fs::remove(dictFile, ec);
    fs::rename(tmpCopy, result.corpusCopy, ec);
    if (ec) throw std::runtime_error("cannot write " + result.corpusCopy + ": " + ec.message());
    // The copy has its final name now, so there is no temporary file left to remove.
    copyGuard.name.clear();
    fs::rename(tmpDict, dictFile, ec);
    if (ec) {
      copyGuard.name = result.corpusCopy;  // no copy without its dictionaries
      throw std::runtime_error("cannot write " + dictFile + ": " + ec.message());
    }
    dictGuard.name.clear();
    progress.SetPosition(result.sourceRecords);
    result.ok = true;
  } catch (const std::exception& e) {
    result.ok = false;
    result.error = e.what();
  }
  return result;
}

}  // namespace vardex

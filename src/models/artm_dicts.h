// Metadata dictionaries for ARTM runs: up to five metadata fields become
// extra modalities of every document. For each chosen field a dictionary of
// its tokens goes into one ".dwdict" file: every value is one category token
// ("Нижний Новгород", "Ростов-на-Дону"; blanks inside it one space), the
// date field's values one date each in one form (NormalizeDate with the
// column's order of day and month), and a copy of the corpus, named with
// "_bigartm", carries after each document's words one block per chosen
// field: the value -1, then the dictionary indices of the field's tokens.
//
// ".dwdict" file (little-endian):
//   0      int32 version, 2
//   4      int32 F, number of dictionaries (0 ... 5)
//   8+16i  (i = 0 ... 31) name of dictionary i, "Field N", zero-ended; unused slots zero
//   520+8i (i = 0 ... 31) int64 record count of dictionary i; unused slots zero
//   776    byte: field number of the date column (1 ... 20), 0 for none
//   777 ... 1023 zero
//   1024   the records of dictionary 0, then 1, ..., each a TDWDictWordsCrc32
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/progress.h"

namespace vardex {

inline constexpr int32_t kDwDictVersion = 2;
inline constexpr int kDwDictMaxFields = 5;  // dictionaries a run builds
inline constexpr int kDwDictSlots = 32;     // name and count slots of the header
inline constexpr int kDwDictHeaderSize = 1024;
inline constexpr int kDwDictNameSize = 16;
inline constexpr int kDwDictDateFieldOffset = 776;
inline constexpr int kDwDictMaxWordLength = 56;

#pragma pack(push, 1)
// One dictionary record, 61 bytes: the CRC-32 of the token's 8-bit text, its
// length byte and at most 56 characters (longer tokens are cut; the CRC is
// of the whole token). Bytes after the characters are written as zero.
struct TDWDictWordsCrc32 {
  uint32_t wcrc32;
  uint8_t wfWord[57];
};
#pragma pack(pop)
static_assert(sizeof(TDWDictWordsCrc32) == 61, "dictionary records are 61 bytes");

TDWDictWordsCrc32 MakeDwDictWord(const std::string& token8bit);
std::string DwDictWordText(const TDWDictWordsCrc32& rec);

struct DwDict {
  std::string name;  // "Field N" (8-bit text, at most 15 bytes are stored)
  std::vector<TDWDictWordsCrc32> words;
};

struct DwDictFile {
  int32_t version = kDwDictVersion;
  uint8_t dateField = 0;  // byte 776
  std::vector<DwDict> dicts;
};

// The 1024-byte header of `file` (names, final counts, date byte).
std::string DwDictHeaderBytes(const DwDictFile& file);
// Writes the header and the records (under a temporary name, renamed at the
// end; an existing file is replaced). False with the reason in error.
bool WriteDwDictFile(const std::string& fileName, const DwDictFile& file, std::string* error);

enum class DwDictReadStatus { Ok, CannotOpen, BadVersion, Truncated };
// Reads a ".dwdict" file whole: version (must be 2), the count (at most 32
// dictionaries), each name, each size (the low 32 bits of its slot), the
// date byte and the records.
DwDictReadStatus ReadDwDictFile(const std::string& fileName, DwDictFile& out, std::string* error = nullptr);

// What the dictionary command builds.
struct ArtmDictOptions {
  std::vector<int> fields;       // chosen field numbers 1 ... 20 in list order, at most five
  int dateField = 0;             // field number shown by the date selector, 0 for "None"
  int documentsPerBatch = 1000;  // documents read at a time
};

struct ArtmDictResult {
  bool ok = false;
  std::string error;
  std::string corpusCopy;  // the "_bigartm" corpus
  std::string dictFile;
  int sourceRecords = 0;   // bag-of-words records of the source
  int writtenRecords = 0;  // records with words, written to the copy
  std::vector<int64_t> dictSizes;
  int fieldValues = 0;  // non-empty, non-date field values
};

// The source name with its extension replaced by "_bigartm.vdlda".
std::string ArtmCorpusCopyName(const std::string& source);

// The dictionary command on the corpus `source`: the copy and the
// dictionary file, both complete or neither (temporary names, renamed at the
// end; a failed or stopped run leaves nothing behind and keeps any earlier
// files of the same names). Progress: maximum = the source's records,
// position every 50 records.
ArtmDictResult BuildArtmDictionaries(const std::string& source, const std::string& dictFile,
                                     const ArtmDictOptions& options, IProgress& progress);

}  // namespace vardex

/*
 * Turns delimited text into document metadata along two separate paths. A metadata table is
 * brought to Windows-1251 or UTF-8 according to its detected encoding, cut into lines, and parsed
 * into records that are found by position or identifier. A document file is instead scanned once
 * for record offsets; each later request seeks to its record, splits it and packs the metadata
 * into a block. Those requests move one shared stream, so two threads must not use the same reader
 * object at once.
 */
#include "corpus/metadata.h"

#include <charconv>
#include <iterator>
#include <sstream>

#include "platform/codepage.h"
#include "platform/date_reader.h"
#include "platform/format_settings.h"
#include "platform/text_encoding.h"
#include "platform/text_trim.h"

namespace vardex {
namespace {

constexpr int kMaxSeparators = 20;

// A decimal integer: optional sign and digits only, within int32.
bool ParseDecimalId(std::string_view s, int32_t& out) {
  if (s.empty()) return false;
  size_t start = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  if (start == s.size()) return false;
  for (size_t i = start; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  // from_chars takes a minus sign but no plus, so the plus is dropped: "+7" gives 7. A number
  // beyond int32, such as 3000000000, fails in from_chars, and the caller then keeps the
  // identifier as text.
  std::string_view digits = s[0] == '+' ? s.substr(1) : s;
  int32_t v = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc() || p != digits.data() + digits.size()) return false;
  out = v;
  return true;
}

std::string Decode(std::string_view s, bool bUTF) { return bUTF ? Utf8ToCp1251(s) : std::string(s); }

}  // namespace

std::array<std::string, kMetaFieldCount> TDocMetaData::BlockFields() const {
  std::array<std::string, kMetaFieldCount> f;
  f[0] = auth;
  for (int k = 1; k <= kMetaAddFieldCount; ++k) f[static_cast<size_t>(k)] = AddField(k);
  return f;
}

std::string BuildMetaBlock(const TDocMetaData& md) { return BuildMetaBlock(md.BlockFields()); }

// Works on the stream buffer directly, so reaching the end sets no flag on the stream. An empty
// result is the only sign of the end, since any record found holds at least one byte.
std::string ReadCsvLine(std::istream& in, bool crlf) {
  std::streambuf* sb = in.rdbuf();
  std::string line;
  if (!sb) return line;
  using traits = std::streambuf::traits_type;
  // Skip the CR and LF bytes left by the previous record.
  for (;;) {
    int c = sb->sgetc();
    if (c == traits::eof()) return line;
    if (c != '\r' && c != '\n') break;
    sb->sbumpc();
  }
  for (;;) {
    int c = sb->sbumpc();
    if (c == traits::eof()) break;
    if (!crlf) {
      if (c == '\r' || c == '\n') break;  // left just after the terminator
      line += static_cast<char>(c);
      continue;
    }
    // The LF is only peeked at; the next call skips it with the other leftover line-end bytes.
    if (c == '\r' && sb->sgetc() == '\n') break;  // left at the LF
    line += static_cast<char>(c);
  }
  return line;
}

// --- TMetadataTable ---------------------------------------------------------

bool TMetadataTable::ParseLine(const std::string& line, bool bUTF, TDocMetaData& md) {
  if (line.empty()) return false;
  md = TDocMetaData{};
  const size_t len = line.size();
  // Separator positions: the next "," if the rest of the line holds one,
  // otherwise the next ";"; at most 20 of them.
  std::vector<size_t> seps;
  size_t p = 0;
  // A comma wins wherever one remains ahead: "5;Ann,x" is cut into "5;Ann" and "x", while
  // "5,Ann;x" gives three fields. Text after the twentieth separator stays whole in the last
  // field, which also keeps the AddField index within its array.
  while (p + 1 < len && static_cast<int>(seps.size()) < kMaxSeparators) {
    size_t s = line.find(',', p);
    if (s == std::string::npos) s = line.find(';', p);
    if (s == std::string::npos) break;
    seps.push_back(s);
    p = s + 1;
  }
  auto field = [&](size_t k) -> std::string_view {  // k = 0 .. seps.size()
    size_t b = k == 0 ? 0 : seps[k - 1] + 1;
    size_t e = k < seps.size() ? seps[k] : len;
    return std::string_view(line).substr(b, e - b);
  };
  std::string_view idf = field(0);
  int32_t id = 0;
  // A textual identifier leaves id at kNoNumericId, the mark by which GetDocMetaDataByStrId
  // recognises such records.
  if (ParseDecimalId(idf, id))
    md.id = id;
  else
    md.idstr = Decode(idf, bUTF);
  if (!seps.empty()) md.auth = Decode(field(1), bUTF);
  // Only additional fields are trimmed. The identifier and author keep their blanks, so " 5" is a
  // textual identifier.
  for (size_t k = 2; k <= seps.size(); ++k)
    md.AddField(static_cast<int>(k - 1)) = std::string(TrimBlanks(Decode(field(k), bUTF)));
  return true;
}

void TMetadataTable::Parse(std::istream& in, bool bUTF) {
  for (;;) {
    std::string line = ReadCsvLine(in, false);
    if (line.empty()) break;  // ReadCsvLine skips empty lines; empty = end of file
    auto md = std::make_unique<TDocMetaData>();
    try {
      if (ParseLine(line, bUTF, *md)) m_records.push_back(std::move(md));
    } catch (const std::exception&) {
      // A line that cannot be turned into a record is dropped.
    }
  }
}

TMetadataTable::TMetadataTable(const std::string& mdfile, bool bUTF) {
  std::ifstream in(mdfile, std::ios::binary);
  if (!in) return;
  // The table's encoding is its own, whatever the step's code page says.
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  const TTextEncoding e = DetectTextEncoding(bytes);
  std::istringstream text;
  // Parse decodes by bUTF, so each branch other than ASCII sets it to match the form its bytes now
  // have. Leaving it true for Windows-1251 bytes would decode them as UTF-8.
  if (e == TTextEncoding::Ascii) {
    text.str(bytes);
  } else if (e == TTextEncoding::Windows1251) {
    text.str(bytes);
    bUTF = false;
  } else if (e == TTextEncoding::Koi8R) {
    text.str(Koi8rToCp1251(bytes));
    bUTF = false;
  } else {
    text.str(TextToUtf8(bytes, e));
    bUTF = true;
  }
  Parse(text, bUTF);
}

// No encoding is detected here; bUTF alone decides how the fields are decoded.
TMetadataTable TMetadataTable::FromStream(std::istream& in, bool bUTF) {
  TMetadataTable t;
  t.Parse(in, bUTF);
  return t;
}

void TMetadataTable::GetDocMetaData(int index, TDocMetaData& md) const {
  if (index < 0 || index >= Count()) return;
  md = *m_records[static_cast<size_t>(index)];
}

const TDocMetaData* TMetadataTable::GetDocMetaDataById(int32_t id) const {
  // Records with a textual identifier hold this value, so searching for it would return the first
  // of them.
  if (id == kNoNumericId) return nullptr;
  for (const auto& r : m_records)
    if (r->id == id) return r.get();
  return nullptr;
}

const TDocMetaData* TMetadataTable::GetDocMetaDataByStrId(const std::string& id) const {
  // Numeric records have an empty idstr; the id test keeps an empty search text from matching
  // them.
  for (const auto& r : m_records)
    if (r->id == kNoNumericId && r->idstr == id) return r.get();
  return nullptr;
}

// --- TCsvDocumentReader ---------------------------------------------------------

TCsvDocumentReader::TCsvDocumentReader(const std::string& fn) {
  m_in.open(fn, std::ios::binary);
  if (!m_in) return;
  constexpr size_t kBlock = 4096;
  std::vector<char> buf(kBlock);
  int64_t offs = 0;                    // offset of buf[0]
  int64_t start = 0;                   // start of the current record
  bool prevCR = false;                 // the previous block ended with CR
  auto addRecord = [&](int64_t end) {  // end: offset of the terminating CR (or file end)
    // Empty records get no entry, so blank lines do not count in docid.
    if (end > start) {
      m_starts.push_back(start);
      m_lengths.push_back(end - start);
    }
  };
  for (;;) {
    m_in.read(buf.data(), static_cast<std::streamsize>(kBlock));
    std::streamsize got = m_in.gcount();
    if (got <= 0) break;
    for (std::streamsize i = 0; i < got; ++i) {
      char c = buf[static_cast<size_t>(i)];
      // prevCR outlives the block, so a CR LF pair split between two reads still ends a record. In
      // "ab", CR, LF, "cd" the LF is at 3: the first record has start 0 and length 2, and the next
      // starts at 4.
      if (c == '\n' && prevCR) {
        int64_t lfpos = offs + i;
        addRecord(lfpos - 1);
        start = lfpos + 1;
      }
      prevCR = (c == '\r');
    }
    offs += got;
    if (got < static_cast<std::streamsize>(kBlock)) break;
  }
  addRecord(offs);  // a last record without its CR LF ends at the end of the file
  // Reading to the end leaves the eof and fail flags set, which would make later reads fail.
  m_in.clear();
}

// A semicolon separates fields only right after a double quote, so semicolons inside a text
// survive: "a;b";"c" gives a;b and c. For c, the closing quote goes with the record's last
// character and the opening one is erased below.
std::vector<std::string> TCsvDocumentReader::SplitRecord(const std::string& rec) {
  std::vector<std::string> fields;
  const size_t len = rec.size();
  size_t start = 0;
  while (start < len) {
    size_t i = start;
    while (i < len && !(rec[i] == ';' && i > 0 && rec[i - 1] == '"')) ++i;
    std::string f;
    bool last = (i >= len);
    // The last field stops before the record's last character (its closing quote).
    if (last)
      f = rec.substr(start, len - 1 > start ? len - 1 - start : 0);
    else
      f = rec.substr(start, i - start);
    if (!f.empty() && f.back() == '"') f.pop_back();
    if (!f.empty() && f.front() == '"') f.erase(0, 1);
    fields.push_back(std::move(f));
    if (last) break;
    start = i + 1;
  }
  return fields;
}

bool TCsvDocumentReader::GetOrigAndLemDocument(int docid, std::string& orig, std::string& lemdoc, void* pdata,
                                               int& pdatalen) {
  if (docid < 0 || docid >= DocCount() || !m_in.is_open()) return false;
  const int64_t start = m_starts[static_cast<size_t>(docid)];
  const int64_t len = m_lengths[static_cast<size_t>(docid)];
  std::string rec(static_cast<size_t>(len), '\0');
  m_in.clear();
  m_in.seekg(start);
  m_in.read(rec.data(), static_cast<std::streamsize>(len));
  if (!m_in || m_in.gcount() != len) {
    m_in.clear();
    return false;
  }
  std::vector<std::string> f = SplitRecord(rec);
  orig = f.size() > 0 ? f[0] : std::string();
  lemdoc = f.size() > 1 ? f[1] : std::string();
  std::array<std::string, kMetaFieldCount> meta;
  // Fields 0 and 1 are the two texts, so the author comes from f[2] and additional field 20 from
  // f[22]. Fields the record lacks stay empty, and later ones are ignored.
  for (size_t k = 0; k < meta.size(); ++k)
    if (k + 2 < f.size()) meta[k] = f[k + 2];
  std::string block = BuildMetaBlock(meta);
  // Even without metadata the block takes 84 bytes for its lengths, so a null pdata or a smaller
  // capacity fails here, before anything is copied and with pdatalen unchanged.
  if (static_cast<int64_t>(block.size()) > pdatalen || (!pdata && !block.empty())) return false;
  std::copy(block.begin(), block.end(), static_cast<char*>(pdata));
  pdatalen = static_cast<int>(block.size());
  return true;
}

// --- NormalizeDate --------------------------------------------------------------

std::string NormalizeDate(const std::string& s) { return NormalizeDate(s, TDateReader()); }

std::string NormalizeDate(const std::string& s, const TDateReader& reader) {
  DateTime dt;
  // The result follows the system's date settings, so the same input can give different texts on
  // differently configured machines.
  return reader.Read(s, dt) ? FormatShortDate(dt, SystemFormatSettings()) : s;
}

}  // namespace vardex

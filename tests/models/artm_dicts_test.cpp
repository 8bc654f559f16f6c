// The ARTM dictionary command: the ".dwdict" bytes, the "_bigartm" records,
// the date field, fields without values, and what a failed run leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <map>

#include "corpus/binary_doc.h"
#include "corpus/meta_block.h"
#include "corpus/word_id.h"
#include "models/artm_dicts.h"
#include "platform/codepage.h"
#include "platform/format_settings.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace vardex {
namespace {

// Builds small corpora with known words and metadata, runs the dictionary command on them and
// checks both outputs, down to single bytes. WriteCorpus turns Doc values into a corpus file, the
// fixture's Build runs the command on it, and DictBytes and Records read back the dictionary file
// and the corpus copy. For each chosen field a record gets a 0xFFFFFFFF separator and then the
// position of the document's value in that field's dictionary, so the two outputs only make sense
// together. The system date format is global state, which the fixture sets and puts back.
struct Doc {
  std::vector<std::string> words;
  std::map<int, std::string> fields;  // field number -> UTF-8 value
};

// Documents 0..n-1 with their metadata, bag-of-words records in document order.
void WriteCorpus(const std::string& file, const std::vector<Doc>& docs, const std::vector<std::string>& vocab) {
  {
    // The inner block ends this writer's life before the same file is opened again below, where
    // the bag-of-words records are added to a corpus that already holds its documents.
    TBinaryDoc w(file, true);
    for (size_t i = 0; i < docs.size(); ++i) {
      std::array<std::string, kMetaFieldCount> fields{};
      // The field number indexes the array unchecked, so a test must keep it within 0 to
      // kMetaFieldCount - 1. Fields a test does not name stay empty strings.
      for (const auto& [k, v] : docs[i].fields) fields[static_cast<size_t>(k)] = Utf8ToCp1251(v);
      const std::string block = BuildMetaBlock(fields);
      w.AddDocuments(static_cast<int>(i), "text " + std::to_string(i), "lem", block.data(),
                     static_cast<int>(block.size()));
    }
  }
  TBinaryDoc r(file, false);
  for (size_t i = 0; i < docs.size(); ++i) {
    // A document without words still gets a record here, of size 0; the command is expected to
    // leave it out of the copy.
    std::vector<uint32_t> ids;
    for (const auto& word : docs[i].words) ids.push_back(WordId(word));
    r.AddLDADocumentBinary(ids.data(), static_cast<int>(ids.size()), static_cast<int>(i));
  }
  std::vector<TWordAndFreq> wm;
  for (const auto& v : vocab) wm.push_back(MakeWordAndFreq(WordId(v), 1, v, 0.5));
  r.AddLDAWordmapBinary(wm.data(), static_cast<int>(wm.size()));
}

struct Record {
  int docid;
  std::vector<uint32_t> ids;
};

// Walks the records with a cursor: First for record 0, Next for the later ones, each giving a
// document id and a size, then GetLDADocumentBinary for the ids of that record. The calls must
// stay in this order.
std::vector<Record> Records(const std::string& file, std::vector<TWordAndFreq>* wordMap = nullptr) {
  TBinaryDoc doc(file, false);
  std::vector<Record> out;
  const int n = doc.GetLDADocumentsBinaryCount();
  for (int k = 0; k < n; ++k) {
    Record r{};
    int size = 0;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one. After a failure the walk goes on.
    EXPECT_TRUE(k == 0 ? doc.GetLDADocumentBinaryFirst(r.docid, size) : doc.GetLDADocumentBinaryNext(r.docid, size));
    r.ids.resize(static_cast<size_t>(size));
    if (size > 0) EXPECT_TRUE(doc.GetLDADocumentBinary(r.ids.data(), size));
    out.push_back(std::move(r));
  }
  if (wordMap) {
    wordMap->resize(static_cast<size_t>(doc.GetLDAWordmapBinarySize()));
    if (!wordMap->empty()) EXPECT_TRUE(doc.GetLDAWordmapBinary(wordMap->data(), static_cast<int>(wordMap->size())));
  }
  return out;
}

template <typename T>
T At(const std::string& bytes, size_t offset) {
  // Copying the bytes works at offsets that are not aligned for T. Nothing checks the range, so
  // offset + sizeof(T) must lie within the string, and T must be trivially copyable.
  T v{};
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

class ArtmDicts : public ::testing::Test {
protected:
  void SetUp() override {
    // The settings outlive a test, so they are saved here and restored in TearDown; otherwise
    // later tests in the same process would inherit the Russian date form.
    saved = SystemFormatSettings();
    SetSystemFormatSettings(FormatSettingsForLocale("ru_RU"));  // short dates dd.MM.yyyy
  }
  void TearDown() override { SetSystemFormatSettings(saved); }
  ArtmDictResult Build(std::vector<int> fields, int dateField, const std::string& dict = "d.dwdict") {
    ArtmDictOptions o;
    o.fields = std::move(fields);
    o.dateField = dateField;
    NullProgress progress;
    return BuildArtmDictionaries(corpus, dir.file(dict), o, progress);
  }
  std::string DictBytes(const std::string& dict = "d.dwdict") { return test::ReadFile(dir.file(dict)); }

  FormatSettings saved;
  // Must stay declared before corpus, whose initialiser calls dir.file().
  test::TempDir dir;
  std::string corpus = dir.file("c.vdlda");
};

TEST_F(ArtmDicts, WritesTheDictionaryFileAndTheExtendedRecords) {
  WriteCorpus(corpus,
              {{{"alpha", "beta"}, {{3, "Москва"}, {5, "15.03.2015 10:00"}, {7, "Иван Петров, Иван"}}},
               {{}, {{3, "Тверь"}, {5, "01.01.2001"}, {7, "Никто"}}},  // no words: not in the copy
               {{"beta"}, {{3, "  Москва "}, {5, "2015-03-15 12:00:00"}, {7, ""}}},
               {{"alpha"}, {{3, "Казань"}, {7, "Петров"}}}},
              {"alpha", "beta"});
  // Every value is one token; both dates normalise to one form, 15.03.2015.
  const ArtmDictResult r = Build({3, 5, 7}, 5);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.corpusCopy, dir.file("c_bigartm.vdlda"));
  EXPECT_EQ(r.writtenRecords, 3);

  const std::string d = DictBytes();
  // A header of 1024 bytes plus 61 per word: 5 words give 1329. The document without words adds
  // none of its values, the spaces around the second Москва are trimmed, and its date is the same
  // day as the first, so neither makes a new word.
  ASSERT_EQ(d.size(), 1024u + 61u * (2 + 1 + 2));  // cities: Москва, Казань; one date; two names
  EXPECT_EQ(At<int32_t>(d, 0), 2);
  EXPECT_EQ(At<int32_t>(d, 4), 3);
  EXPECT_EQ(d.substr(8, 16), std::string("Field 3") + std::string(9, '\0'));
  EXPECT_EQ(d.substr(24, 16), std::string("Field 5") + std::string(9, '\0'));
  EXPECT_EQ(d.substr(40, 16), std::string("Field 7") + std::string(9, '\0'));
  // Names take 16 bytes each from offset 8 to 520, room for 32; the word counts follow as 8-byte
  // integers up to 776, again 32. Slots past the three dictionaries in use must be zero.
  EXPECT_EQ(d.substr(56, 520 - 56), std::string(520 - 56, '\0'));
  EXPECT_EQ(At<int64_t>(d, 520), 2);
  EXPECT_EQ(At<int64_t>(d, 528), 1);
  EXPECT_EQ(At<int64_t>(d, 536), 2);
  EXPECT_EQ(d.substr(544, 776 - 544), std::string(776 - 544, '\0'));
  EXPECT_EQ(static_cast<uint8_t>(d[776]), 5);
  EXPECT_EQ(d.substr(777, 1024 - 777), std::string(1024 - 777, '\0'));
  auto record = [&](int i) {
    TDWDictWordsCrc32 rec;
    // The records of all dictionaries lie end to end, so the index runs on across them: 0 and 1
    // are cities, 2 is the date, 3 and 4 are names. Within a dictionary the words stand in order
    // of first appearance.
    std::memcpy(&rec, d.data() + 1024 + 61 * i, 61);
    return rec;
  };
  const std::vector<std::string> expected{Utf8ToCp1251("Москва"), Utf8ToCp1251("Казань"), "15.03.2015",
                                          Utf8ToCp1251("Иван Петров, Иван"), Utf8ToCp1251("Петров")};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(DwDictWordText(record(i)), expected[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(record(i).wcrc32, WordId(expected[static_cast<size_t>(i)])) << i;
  }

  // The copy: same documents, records of documents with words, extended.
  const uint32_t M1 = 0xFFFFFFFFu;
  std::vector<TWordAndFreq> wm, srcWm;
  const auto recs = Records(r.corpusCopy, &wm);
  Records(corpus, &srcWm);
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[0].docid, 0);
  EXPECT_EQ(recs[0].ids, (std::vector<uint32_t>{WordId("alpha"), WordId("beta"), M1, 0, M1, 0, M1, 0}));
  EXPECT_EQ(recs[1].docid, 2);
  EXPECT_EQ(recs[1].ids, (std::vector<uint32_t>{WordId("beta"), M1, 0, M1, 0, M1}));  // same city, same date
  EXPECT_EQ(recs[2].docid, 3);
  // The separator is written even when the value is missing, so the n-th separator belongs to the
  // n-th chosen field. Here city 1 is Казань, the date block is empty and name 1 is Петров.
  EXPECT_EQ(recs[2].ids, (std::vector<uint32_t>{WordId("alpha"), M1, 1, M1, M1, 1}));  // no date: lone -1
  ASSERT_EQ(wm.size(), srcWm.size());
  EXPECT_EQ(0, std::memcmp(wm.data(), srcWm.data(), wm.size() * sizeof(TWordAndFreq)));
  TBinaryDoc copy(r.corpusCopy, false), src(corpus, false);
  EXPECT_EQ(copy.LDAOffset(), src.LDAOffset());
  // Everything from byte 8 up to the bag-of-words part must be identical in the copy; the first
  // eight bytes are outside the comparison.
  EXPECT_EQ(test::ReadFile(r.corpusCopy).substr(8, static_cast<size_t>(src.LDAOffset()) - 8),
            test::ReadFile(corpus).substr(8, static_cast<size_t>(src.LDAOffset()) - 8));

  // The reader takes back what was written.
  DwDictFile back;
  ASSERT_EQ(ReadDwDictFile(dir.file("d.dwdict"), back), DwDictReadStatus::Ok);
  EXPECT_EQ(back.dateField, 5);
  ASSERT_EQ(back.dicts.size(), 3u);
  EXPECT_EQ(back.dicts[2].name, "Field 7");
  EXPECT_EQ(back.dicts[2].words.size(), 2u);
  // A dictionary file of another version is refused.
  std::string bad = d;
  // Changes the lowest byte of the little-endian version number at offset 0, turning 2 into 3.
  bad[0] = 3;
  test::WriteFile(dir.file("bad.dwdict"), bad);
  EXPECT_EQ(ReadDwDictFile(dir.file("bad.dwdict"), back), DwDictReadStatus::BadVersion);
  // A file cut inside its records, and a header that claims more records than
  // any file holds, are refused as truncated (no attempt to claim the memory).
  test::WriteFile(dir.file("cut.dwdict"), d.substr(0, d.size() - 1));
  EXPECT_EQ(ReadDwDictFile(dir.file("cut.dwdict"), back), DwDictReadStatus::Truncated);
  std::string huge = d;
  const int32_t claimed = 0x7fffffff;
  // Overwrites the low half of the first 8-byte count; the high half is already zero, so the
  // header now claims 2147483647 words, about 131 GB of records.
  std::memcpy(&huge[520], &claimed, 4);
  test::WriteFile(dir.file("huge.dwdict"), huge);
  EXPECT_EQ(ReadDwDictFile(dir.file("huge.dwdict"), back), DwDictReadStatus::Truncated);
}

TEST_F(ArtmDicts, NoFieldGivesAHeaderOnlyAndRecordsOfWords) {
  WriteCorpus(corpus, {{{"alpha"}, {{3, "Москва"}}}, {{"beta", "alpha"}, {}}}, {"alpha", "beta"});
  const ArtmDictResult r = Build({}, 0);
  ASSERT_TRUE(r.ok) << r.error;
  const std::string d = DictBytes();
  // The explicit length 4 is needed because the literal contains zero bytes, at which a plain
  // conversion to std::string would stop.
  EXPECT_EQ(d, std::string("\x02\0\0\0", 4) + std::string(1020, '\0'));
  const auto recs = Records(r.corpusCopy);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].ids, (std::vector<uint32_t>{WordId("alpha")}));
  EXPECT_EQ(recs[1].ids, (std::vector<uint32_t>{WordId("beta"), WordId("alpha")}));
}

TEST_F(ArtmDicts, DateSelectorByteWhenItsFieldIsNotChosen) {
  WriteCorpus(corpus, {{{"alpha"}, {{3, "15.03.2015"}, {7, "Казань"}}}}, {"alpha"});
  const ArtmDictResult r = Build({7}, 3);
  ASSERT_TRUE(r.ok) << r.error;
  const std::string d = DictBytes();
  // The date field is stored as given even though only field 7 gets a dictionary, so a reader
  // cannot assume that the number names one of the dictionaries.
  EXPECT_EQ(static_cast<uint8_t>(d[776]), 3);
  EXPECT_EQ(At<int32_t>(d, 4), 1);
  TDWDictWordsCrc32 rec;
  std::memcpy(&rec, d.data() + 1024, 61);
  EXPECT_EQ(DwDictWordText(rec), Utf8ToCp1251("Казань"));
}

TEST_F(ArtmDicts, LongTokensAreCutButKeepTheirCrc) {
  const std::string longDate(70, '7');  // not a date: the text itself is the token
  WriteCorpus(corpus, {{{"alpha"}, {{2, longDate}}}}, {"alpha"});
  const ArtmDictResult r = Build({2}, 2);
  ASSERT_TRUE(r.ok) << r.error;
  TDWDictWordsCrc32 rec;
  // The temporary string returned by DictBytes lives until the end of this statement, long enough
  // for the copy.
  std::memcpy(&rec, DictBytes().data() + 1024, 61);
  EXPECT_EQ(rec.wfWord[0], 56);
  EXPECT_EQ(DwDictWordText(rec), longDate.substr(0, 56));
  // The id is computed from all 70 characters, not the 56 that are stored, so it cannot be
  // recomputed from the stored text of a cut word.
  EXPECT_EQ(rec.wcrc32, WordId(longDate));
}

TEST_F(ArtmDicts, DocumentsWithoutWordsGiveAValidEmptyCopy) {
  WriteCorpus(corpus, {{{}, {{3, "Москва"}}}, {{}, {}}}, {"alpha"});
  const ArtmDictResult r = Build({3}, 0);
  ASSERT_TRUE(r.ok) << r.error;
  std::vector<TWordAndFreq> wm;
  EXPECT_TRUE(Records(r.corpusCopy, &wm).empty());
  // The word map is copied although no record is left.
  EXPECT_EQ(wm.size(), 1u);
  EXPECT_EQ(At<int32_t>(DictBytes(), 520), 0);
}

TEST_F(ArtmDicts, AMetadataValueIsOneCategoryTokenAndDatesTakeOneForm) {
  // Cities of several words, and a date column whose values put the day first
  // (13/05/2024 shows it), so 03/05/2024 is the 3rd of May.
  WriteCorpus(corpus,
              {{{"alpha"}, {{2, "Нижний Новгород"}, {4, "03/05/2024"}}},
               {{"alpha"}, {{2, "Ростов-на-Дону"}, {4, "13/05/2024 10:00"}}},
               {{"alpha"}, {{2, " Нижний  Новгород "}, {4, "2024-05-03"}}}},
              {"alpha"});
  const ArtmDictResult r = Build({2, 4}, 4);
  ASSERT_TRUE(r.ok) << r.error;
  DwDictFile back;
  ASSERT_EQ(ReadDwDictFile(dir.file("d.dwdict"), back), DwDictReadStatus::Ok);
  ASSERT_EQ(back.dicts.size(), 2u);
  std::vector<std::string> cities, dates;
  for (const auto& w : back.dicts[0].words) cities.push_back(Cp1251ToUtf8(DwDictWordText(w)));
  for (const auto& w : back.dicts[1].words) dates.push_back(DwDictWordText(w));
  EXPECT_EQ(cities, (std::vector<std::string>{"Нижний Новгород", "Ростов-на-Дону"}));
  // The first value, 03/05/2024, is ambiguous alone; the day-first order shown by the second
  // document applies to it too, so it equals 2024-05-03 in the third.
  EXPECT_EQ(dates, (std::vector<std::string>{"03.05.2024", "13.05.2024"}));
  const uint32_t M1 = 0xFFFFFFFFu;
  const auto recs = Records(r.corpusCopy);
  ASSERT_EQ(recs.size(), 3u);
  // The double space inside the city is reduced to one, so the third document reuses city 0, and
  // its date reuses date 0.
  EXPECT_EQ(recs[2].ids, (std::vector<uint32_t>{WordId("alpha"), M1, 0, M1, 0}));
}

TEST_F(ArtmDicts, AFailedRunLeavesNothingAndKeepsEarlierFiles) {
  WriteCorpus(corpus, {{{"alpha"}, {{3, "Москва"}}}}, {"alpha"});
  // Stands where the command puts its corpus copy, to show that a failed run does not replace it.
  test::WriteFile(dir.file("c_bigartm.vdlda"), "earlier copy");
  // The dictionary file cannot be written (its folder does not exist): the
  // copy made meanwhile goes too.
  const ArtmDictResult r = Build({3}, 0, "missing/d.dwdict");
  EXPECT_FALSE(r.ok);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  // Directory iteration has no defined order, so the names are sorted. The exact list also proves
  // that no temporary file stays behind.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"c.vdlda", "c_bigartm.vdlda"}));
  EXPECT_EQ(test::ReadFile(dir.file("c_bigartm.vdlda")), "earlier copy");
  // A corpus without bag-of-words, and a dictionary named like the corpus, are refused.
  EXPECT_FALSE(Build({3}, 0, "c.vdlda").ok);
  {
    TBinaryDoc w(dir.file("raw.vdlda"), true);
    w.AddDocuments(0, "t", "l", nullptr, 0);
  }
  ArtmDictOptions o;
  NullProgress progress;
  const ArtmDictResult raw = BuildArtmDictionaries(dir.file("raw.vdlda"), dir.file("r.dwdict"), o, progress);
  EXPECT_FALSE(raw.ok);
  EXPECT_NE(raw.error.find("no bag-of-words"), std::string::npos) << raw.error;
  EXPECT_FALSE(fs::exists(dir.file("raw_bigartm.vdlda")));
}

TEST(ArtmCorpusCopyName, ReplacesTheExtension) {
  EXPECT_EQ(ArtmCorpusCopyName("/a/b/c.vdlda"), "/a/b/c_bigartm.vdlda");
  // A dot in a folder name is not an extension, so the suffix is appended to c; in the next case
  // only the part after the last dot is replaced.
  EXPECT_EQ(ArtmCorpusCopyName("/a.b/c"), "/a.b/c_bigartm.vdlda");
  EXPECT_EQ(ArtmCorpusCopyName("c.x.vdlda"), "c.x_bigartm.vdlda");
}

}  // namespace
}  // namespace vardex

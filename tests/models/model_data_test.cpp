// Loading a corpus into the model data: thread shares, identifier
// conversion, failures, result-file names and their deletion.
#include <gtest/gtest.h>

#include <filesystem>

#include "corpus/binary_doc.h"
#include "corpus/word_id.h"
#include "models/lda_corpus_fixture.h"
#include "models/model_files.h"
#include "models/model_state.h"
#include "prep/vocabulary.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

// Each pair is the first and last document of a thread, both included, so 0 to -1 is an empty
// share. With 10 documents on 3 threads q = 10 / 3 = 3, and the last thread also takes the
// remainder: 6 to 9, four documents.
TEST(LoadLDAThreadRanges, SharesAndRemainder) {
  using R = std::vector<std::pair<int32_t, int32_t>>;
  EXPECT_EQ(LoadLDAThreadRanges(10, 3), (R{{0, 2}, {3, 5}, {6, 9}}));
  // More threads than documents: q = 0, the last thread takes everything.
  EXPECT_EQ(LoadLDAThreadRanges(3, 5), (R{{0, -1}, {0, -1}, {0, -1}, {0, -1}, {0, 2}}));
  EXPECT_EQ(LoadLDAThreadRanges(7, 1), (R{{0, 6}}));
  EXPECT_EQ(LoadLDAThreadRanges(0, 2), (R{{0, -1}, {0, -1}}));
}

// A recorder of the load's progress.
struct Recorder final : IProgress {
  // Both start at -1, so a call that was never made differs from a reported 0.
  long long max = -1, last = -1;
  void SetMaximum(long long m) override { max = m; }
  void SetPosition(long long p) override { last = p; }
};

// The same corpus is loaded on 1, 3 and 16 threads, the last being more than its 10 documents, and
// each load must give the same word indexes. The map has 4 * 10 topic words plus the duplicate, so
// W is 41 and the duplicate sits at index 40.
TEST(ReadModelData, ConvertsIdentifiersToFirstWordMapIndexOnAnyThreadCount) {
  test::TempDir dir;
  const std::string corpus = dir.file("c.vdlda");
  test::LdaCorpusSpec spec;
  spec.documents = 10;
  // Neither identifier is in the word map. The first is past the int32 range and so reads as
  // negative in the loaded words, while 7 could pass for a valid index; the separate count of
  // unknown identifiers tells it apart.
  spec.unknownIds = {0xDEADBEEFu, 7u};
  // A second entry with the identifier of t0w0: the first index wins.
  spec.extraWords = {{"t0w0", WordId("t0w0")}};
  const int W = test::WriteLdaCorpus(corpus, spec);

  std::vector<std::vector<int32_t>> reference;
  for (int threads : {1, 3, 16}) {
    std::vector<TldaDocument> docs;
    std::vector<TWordAndFreq> wm;
    Recorder progress;
    const TModelReadResult r = ReadModelData(corpus, threads, docs, wm, progress);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.documents, 10);
    EXPECT_EQ(r.words, W);
    // Ten documents of 30 topic tokens, plus the two unknown identifiers of document 3: unknown
    // ones count as tokens too.
    EXPECT_EQ(r.tokens, 10 * 30 + 2);
    EXPECT_EQ(r.unknownIds, 2);
    EXPECT_EQ(progress.max, 10);
    EXPECT_EQ(progress.last, 10);
    ASSERT_EQ(docs.size(), 10u);
    std::vector<std::vector<int32_t>> words;
    for (const auto& d : docs) {
      EXPECT_EQ(d.wlen, static_cast<int32_t>(d.words.size()));
      words.push_back(d.words);
      // The document number comes from the element's place in the vector, so d has to be a
      // reference into docs and not a copy.
      const int doc = static_cast<int>(&d - docs.data());
      // Only the first 30 tokens are topic words; the two after them in document 3 were not
      // converted and would fail the range checks.
      for (size_t i = 0; i < 30; ++i) {
        const int32_t w = d.words[i];
        ASSERT_GE(w, 0);
        ASSERT_LT(w, 40);  // never the duplicate at the end of the map
        // The entry holds a word of the document's own topic.
        EXPECT_EQ(GetWordText(wm[static_cast<size_t>(w)]).substr(0, 3), test::TopicWord(doc % 4, 0).substr(0, 3));
      }
    }
    // Unknown identifiers stay as they were.
    EXPECT_EQ(static_cast<uint32_t>(docs[3].words[30]), 0xDEADBEEFu);
    EXPECT_EQ(docs[3].words[31], 7);
    // The first pass, on one thread, sets the reference that the later passes are compared with.
    if (reference.empty()) reference = words;
    EXPECT_EQ(words, reference) << threads << " threads";
  }
}

// With one topic of one word the map is just the word and its duplicate, both kept, so any token
// that took the later entry would show as 1.
TEST(ReadModelData, WordIdentifierTwiceInTheMapTakesTheFirstIndex) {
  test::TempDir dir;
  const std::string corpus = dir.file("c.vdlda");
  test::LdaCorpusSpec spec;
  spec.documents = 4;
  spec.topics = 1;
  spec.wordsPerTopic = 1;  // every token is t0w0
  spec.extraWords = {{"t0w0", WordId("t0w0")}};
  test::WriteLdaCorpus(corpus, spec);
  std::vector<TldaDocument> docs;
  std::vector<TWordAndFreq> wm;
  NullProgress progress;
  ASSERT_TRUE(ReadModelData(corpus, 2, docs, wm, progress).ok());
  ASSERT_EQ(wm.size(), 2u);
  for (const auto& d : docs)
    for (int32_t w : d.words) EXPECT_EQ(w, 0);
}

TEST(ReadModelData, ACorpusWithAGapInItsDocumentNumbersLoadsByNumber) {
  // An import that lost document 2 of 0..4, then the vocabulary step.
  test::TempDir dir;
  const std::string corpus = dir.file("c.vdlda");
  {
    // The block closes the writer before the vocabulary step opens the same file.
    TBinaryDoc w(corpus, true);
    const char* lem[] = {"{a} {b}", "{b}", "", "{c}", "{a}"};
    // The loop skips number 2, so the empty text at lem[2] is never written; it only keeps the
    // other texts at their document numbers.
    for (int d : {0, 1, 3, 4}) ASSERT_TRUE(w.AddDocuments(d, "o", lem[d], nullptr, 0));
  }
  TVocabularyBuilder vocab(corpus, "", 1);
  ASSERT_TRUE(vocab.Execute()) << vocab.ErrorText();
  std::vector<TldaDocument> docs;
  std::vector<TWordAndFreq> wm;
  NullProgress progress;
  const TModelReadResult r = ReadModelData(corpus, 2, docs, wm, progress);
  ASSERT_TRUE(r.ok()) << r.error;
  // Records are the four stored documents, while documents is the highest number plus one: 4 + 1 =
  // 5.
  EXPECT_EQ(r.records, 4);
  EXPECT_EQ(r.documents, 5);
  ASSERT_EQ(docs.size(), 5u);
  EXPECT_EQ(docs[2].wlen, 0);  // the missing number: an empty document
  // Filled by position instead of by number, docs[3] would hold the fourth record, the "a" of
  // document 4, and not "c".
  ASSERT_EQ(docs[3].wlen, 1);
  EXPECT_EQ(GetWordText(wm[static_cast<size_t>(docs[3].words[0])]), "c");
  ASSERT_EQ(docs[4].wlen, 1);
  EXPECT_EQ(GetWordText(wm[static_cast<size_t>(docs[4].words[0])]), "a");
  // A record of a number the corpus has no document of is damage.
  {
    TBinaryDoc w(dir.file("bad.vdlda"), true);
    ASSERT_TRUE(w.AddDocuments(0, "o", "{a}", nullptr, 0));
  }
  {
    // Reopened to add to the existing file. The bag is given document number 7 although the corpus
    // has only document 0; its word is in the map, so the number is the one thing out of place.
    TBinaryDoc w(dir.file("bad.vdlda"), false);
    const uint32_t id = WordId("a");
    ASSERT_TRUE(w.AddLDADocumentBinary(&id, 1, 7));
    const TWordAndFreq e = MakeWordAndFreq(id, 1, "a");
    ASSERT_TRUE(w.AddLDAWordmapBinary(&e, 1));
  }
  const TModelReadResult bad = ReadModelData(dir.file("bad.vdlda"), 1, docs, wm, progress);
  EXPECT_EQ(bad.status, TModelReadResult::Status::Damaged);
}

TEST(ReadModelData, OldFormatAndMissingFile) {
  test::TempDir dir;
  test::LdaCorpusSpec spec;
  spec.withBags = false;
  test::WriteLdaCorpus(dir.file("old.vdlda"), spec);
  // Both vectors start non-empty so that the checks below show a failed load clearing them.
  std::vector<TldaDocument> docs(3);
  std::vector<TWordAndFreq> wm(2);
  NullProgress progress;
  TModelReadResult r = ReadModelData(dir.file("old.vdlda"), 2, docs, wm, progress);
  EXPECT_EQ(r.status, TModelReadResult::Status::OldFormat);
  EXPECT_EQ(r.error, "This file has old format; it is not supported.");
  EXPECT_TRUE(docs.empty());
  EXPECT_TRUE(wm.empty());
  r = ReadModelData(dir.file("none.vdlda"), 2, docs, wm, progress);
  EXPECT_EQ(r.status, TModelReadResult::Status::Error);
  EXPECT_NE(r.error.find("none.vdlda"), std::string::npos) << r.error;
}

// Only what follows the last dot of the file name is replaced: corpus.x.vdlda keeps its .x. Dots
// in directories do not count, whether the separator is a slash or a backslash, and a drive prefix
// such as d: stays.
TEST(ModelFiles, ReplaceExtensionAndNames) {
  EXPECT_EQ(ReplaceExtension("c.vdlda", "_phi.bin"), "c_phi.bin");
  EXPECT_EQ(ReplaceExtension("/a/b.c/corpus.x.vdlda", "_theta.bin"), "/a/b.c/corpus.x_theta.bin");
  EXPECT_EQ(ReplaceExtension("/a/b.c/corpus", "_phi.bin"), "/a/b.c/corpus_phi.bin");
  EXPECT_EQ(ReplaceExtension("d:\\x.y\\corpus", "_phi.bin"), "d:\\x.y\\corpus_phi.bin");
  EXPECT_EQ(ReplaceExtension("d:corpus.vdlda", "_phi.bin"), "d:corpus_phi.bin");
  EXPECT_EQ(ExtraPhiName("/a/c_phi.bin", 3), "/a/c_phi3.bin");
  const TModelFileNames n = ModelFileNamesFor("/data/set/c.vdlda");
  EXPECT_EQ(n.phi, "/data/set/c_phi.bin");
  EXPECT_EQ(n.theta, "/data/set/c_theta.bin");
  // The sorted files take only the directory of the corpus and not its name, so corpora in one
  // directory share them.
  EXPECT_EQ(n.phiSort, "/data/set/vd_phi_sort_3.bin");
  EXPECT_EQ(n.thetaSort, "/data/set/vd_theta_sort_4.bin");
}

TEST(LoadModelData, FreshLoadDeletesTheOldResultFiles) {
  test::TempDir dir;
  const std::string corpus = dir.file("c.vdlda");
  test::WriteLdaCorpus(corpus);
  const char* results[] = {"c_phi.bin",  "c_theta.bin", "c_phi1.bin",        "c_phi2.bin",         "c_phi3.bin",
                           "c_phi4.bin", "c_phi5.bin",  "vd_phi_sort_3.bin", "vd_theta_sort_4.bin"};
  // A helper because the first load deletes the files and the second needs them back. c_phi6.bin
  // is one past the extra phi files 1 to 5 that a fresh load removes, so it must survive.
  auto writeAll = [&] {
    for (const char* f : results) test::WriteFile(dir.path() / f, "x");
    test::WriteFile(dir.path() / "c_phi6.bin", "kept");
  };
  writeAll();
  TModelState st;
  // Set beforehand, so that the load is seen to reset them.
  st.m_PhiSortValid = st.m_ThetaSortValid = true;
  NullProgress progress;
  TModelLoadResult r = LoadModelData(st, corpus, true, 2, progress);
  ASSERT_TRUE(r.ok());
  for (const char* f : results) EXPECT_FALSE(fs::exists(dir.path() / f)) << f;
  EXPECT_TRUE(fs::exists(dir.path() / "c_phi6.bin"));
  EXPECT_EQ(r.deletedFiles.size(), 9u);
  EXPECT_EQ(st.m_CurrLDABinFile, corpus);
  EXPECT_EQ(st.m_TmpFilePhiName, dir.file("c_phi.bin"));
  EXPECT_EQ(st.m_TmpFileThetaName, dir.file("c_theta.bin"));
  EXPECT_EQ(st.m_TmpFilePhiSortName, dir.file("vd_phi_sort_3.bin"));
  EXPECT_FALSE(st.m_PhiSortValid);
  EXPECT_FALSE(st.m_ThetaSortValid);
  // The default corpus has 40 documents and also 4 * 10 = 40 words; the two equal sizes are
  // unrelated.
  EXPECT_EQ(st.dataset.docs.size(), 40u);
  EXPECT_EQ(st.m_ModelWordMap.size(), 40u);

  // A project load (not fresh) keeps the names the project set and their
  // files; the sorted files go.
  writeAll();
  // These differ from the names derived from c.vdlda, so a load that set the names again would be
  // noticed.
  st.m_TmpFilePhiName = dir.file("p_phi.bin");
  st.m_TmpFileThetaName = dir.file("p_theta.bin");
  r = LoadModelData(st, corpus, false, 1, progress);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(st.m_TmpFilePhiName, dir.file("p_phi.bin"));
  EXPECT_TRUE(fs::exists(dir.path() / "c_phi.bin"));
  EXPECT_TRUE(fs::exists(dir.path() / "c_phi1.bin"));
  EXPECT_FALSE(fs::exists(dir.path() / "vd_phi_sort_3.bin"));
  EXPECT_FALSE(fs::exists(dir.path() / "vd_theta_sort_4.bin"));
}

// The failing load runs on a state that already holds a good model, so the checks show the earlier
// data being dropped and not just an empty state staying empty.
TEST(LoadModelData, FailedLoadLeavesNoModelData) {
  test::TempDir dir;
  test::WriteLdaCorpus(dir.file("c.vdlda"));
  test::LdaCorpusSpec old;
  old.withBags = false;
  test::WriteLdaCorpus(dir.file("old.vdlda"), old);
  TModelState st;
  NullProgress progress;
  ASSERT_TRUE(LoadModelData(st, dir.file("c.vdlda"), true, 2, progress).ok());
  EXPECT_TRUE(st.HasModelData());
  const TModelLoadResult r = LoadModelData(st, dir.file("old.vdlda"), true, 2, progress);
  EXPECT_EQ(r.read.status, TModelReadResult::Status::OldFormat);
  EXPECT_FALSE(st.HasModelData());
  EXPECT_TRUE(st.dataset.docs.empty());
}

}  // namespace
}  // namespace vardex

// Document reads: the original text and the block read as one span when the
// lemmatized text between them is short, as two parts otherwise, and a
// file cut after it was opened fails the read instead of giving bytes.
#include <gtest/gtest.h>

#include <filesystem>

#include "corpus/binary_doc.h"
#include "corpus/meta_block.h"
#include "test_support.h"

namespace vardex {
namespace {

TEST(BinaryDocReads, OriginalTextAndBlockComeBackWhateverLiesBetween) {
  test::TempDir dir;
  const std::string path = dir.file("c.vdlda");
  std::array<std::string, kMetaFieldCount> fields{};
  fields[0] = "author";
  fields[20] = "last";
  const std::string block = BuildMetaBlock(fields);
  struct Doc {
    std::string orig, lem;
    bool meta;
  };
  const std::vector<Doc> docs{{"short", "l", true},      {"long", std::string(5000, 'x'), true},
                              {"", "only lemmas", true}, {"no block", "l", false},
                              {"empty lem", "", true},   {std::string(70000, 'o'), "l", true}};
  {
    TBinaryDoc w(path, true);
    for (size_t i = 0; i < docs.size(); ++i)
      ASSERT_TRUE(w.AddDocuments(static_cast<int>(i), docs[i].orig, docs[i].lem, docs[i].meta ? block.data() : nullptr,
                                 docs[i].meta ? static_cast<int>(block.size()) : 0));
  }
  TBinaryDoc r(path, false);
  for (size_t i = 0; i < docs.size(); ++i) {
    std::string orig = "stale", meta = "stale";
    ASSERT_TRUE(r.GetOrigDocument(static_cast<int>(i), orig, meta)) << i;
    EXPECT_EQ(orig, docs[i].orig) << i;
    EXPECT_EQ(meta, docs[i].meta ? block : std::string()) << i;
    std::string onlyMeta;
    ASSERT_TRUE(r.GetMetaData(static_cast<int>(i), onlyMeta));
    EXPECT_EQ(onlyMeta, meta);
  }
  std::string none;
  EXPECT_FALSE(r.GetMetaData(99, none));

  // Cut the file inside the last document after the object has read it.
  std::filesystem::resize_file(path, r.Index().back().dataoffs + 10);
  std::string orig = "kept", meta = "kept";
  EXPECT_FALSE(r.GetOrigDocument(5, orig, meta));
  EXPECT_EQ(orig, "kept");
  EXPECT_TRUE(r.GetOrigDocument(0, orig, meta));
  EXPECT_EQ(orig, "short");
}

}  // namespace
}  // namespace vardex

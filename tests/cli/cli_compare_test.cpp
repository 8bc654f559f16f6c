// vardex-cli compare, word-distances and phi-share: the files they write and
// what they print, and their failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "corpus/binary_doc.h"
#include "corpus/fg_stream_data.h"
#include "results/result_fixtures.h"
#include "run_cli.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

bool Has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

TEST(CliCompare, WritesEveryFileAndPrintsTheMatching) {
  test::TempDir dir;
  // B holds A's topics in swapped order.
  test::WriteFile(dir.path() / "a.csv",
                  "\"Word\";\"1\";\"2\";\r\n\"x\";\"0.70000\";\"0.05000\";\r\n\"y\";\"0.25000\";\"0.15000\";\r\n"
                  "\"z\";\"0.05000\";\"0.80000\";\r\n");
  test::WriteFile(dir.path() / "b.csv",
                  "\"Word\";\"1\";\"2\";\r\n\"z\";\"0.80000\";\"0.05000\";\r\n\"x\";\"0.05000\";\"0.70000\";\r\n"
                  "\"y\";\"0.15000\";\"0.25000\";\r\n");
  const fs::path out = dir.path() / "out";
  // Depth 2 keeps the Jaccard check meaningful: the files share just three words, so at depth 3
  // any two topics would overlap fully. At 2, topic 1 of A has {x, y} and topic 2 has {z, y},
  // which share 1 word of 3.
  test::CliResult r = test::RunCli({"compare", (dir.path() / "a.csv").string(), (dir.path() / "b.csv").string(),
                                    "--out-dir", out.string(), "--jaccard-depth", "2"});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  for (const char* name : {"first_solution.bin", "second_solution.bin", "joint_dic.bin", "kl_matrix.csv",
                           "topic_to_topic.txt", "jaccard.csv", "one_to_one.csv"})
    EXPECT_TRUE(fs::exists(out / name)) << name;
  // Topic 1 of A (x 0.70, y 0.25, z 0.05) equals topic 2 of B, and the other way round, hence 100
  // percent and a Jaccard of 1 for both crossed pairs.
  EXPECT_EQ(test::ReadFile(out / "one_to_one.csv"),
            "topic1;topic2;similarity;jaccard\r\n1;2;100.000;1.0000\r\n2;1;100.000;1.0000\r\n");
  EXPECT_EQ(test::ReadFile(out / "topic_to_topic.txt"), "1 100 2\r\n2 100 1\r\n");
  EXPECT_TRUE(Has(r.all(), "One-to-one matching")) << r.all();
  TFGStreamData joint;
  ASSERT_TRUE(joint.OpenDataFile((out / "joint_dic.bin").string(), true));
  // Both files hold the same three words, so the joint dictionary has 3 rows and not 6.
  EXPECT_EQ(joint.RowCount(), 3);

  // A bad file: the message names the line, nothing is compared.
  test::WriteFile(dir.path() / "bad.csv", "\"Word\";\"1\";\r\n\"x\";\"zero\";\r\n");
  // A fresh output directory is needed here: the first run already left a one_to_one.csv in "out",
  // which would defeat the check that none is written.
  r = test::RunCli({"compare", (dir.path() / "bad.csv").string(), (dir.path() / "b.csv").string(), "--out-dir",
                    (dir.path() / "out2").string()});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_TRUE(Has(r.all(), "ine 2")) << r.all();
  EXPECT_FALSE(fs::exists(dir.path() / "out2" / "one_to_one.csv"));
}

TEST(CliWordDistances, ResultFilesAndPhiShare) {
  test::TempDir dir;
  const std::string corpus = dir.file("c.vdlda");
  {
    // The inner scope destroys the writer before the command opens the same corpus file.
    TBinaryDoc w(corpus, true);
    w.AddDocuments(0, "t", "A{a} B{b} C{c}", nullptr, 0);
    w.AddDocuments(1, "t", "C{c} X{x} A{a}", nullptr, 0);
  }
  ASSERT_TRUE(test::WriteSorted(dir.file("phi_sort.bin"), {{"a:0.5", "b:0.3", "c:0.2"}}));
  ASSERT_TRUE(test::WriteSorted(dir.file("theta_sort.bin"), {{"1:0.9", "2:0.8"}}));
  const fs::path out = dir.path() / "out";
  test::CliResult r = test::RunCli({"word-distances", corpus, "--phi-sorted", dir.file("phi_sort.bin"),
                                    "--theta-sorted", dir.file("theta_sort.bin"), "--topic", "1", "--words", "3",
                                    "--docs", "10", "--out-dir", out.string()});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  EXPECT_TRUE(Has(r.all(), "3 words over 2 documents")) << r.all();
  TFGStreamData m;
  ASSERT_TRUE(m.OpenDataFile((out / "wordsdist.bin").string(), true));
  EXPECT_EQ(m.ColCount(), 4);
  // a-c: 2 apart in both documents.
  EXPECT_EQ(m.GetDataAsFloat(3, 0), 2.0f);
  EXPECT_TRUE(fs::exists(out / "wordsdocsdist.bin"));

  ASSERT_TRUE(test::WritePhi(dir.file("c_phi.bin"), {"a", "b", "c", "d"}, {{0.7f}, {0.1f}, {0.1f}, {0.1f}}));
  r = test::RunCli({"phi-share", dir.file("c_phi.bin")});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  // One counted entry out of four gives 1 / 4 = 25 percent. The exact comparison also fails if
  // anything else reaches stdout.
  EXPECT_EQ(r.out, "25\n");  // a line of its own; the counts go to stderr
  EXPECT_TRUE(Has(r.err, "1 of 4 entries")) << r.err;
  // none.bin is never created, so this covers a missing input.
  EXPECT_NE(test::RunCli({"phi-share", dir.file("none.bin")}).exit_code, 0);
}

}  // namespace
}  // namespace vardex

// Theta and Phi as column data files, the ratios and the chart export.
#include <gtest/gtest.h>

#include <filesystem>

#include "corpus/fg_stream_data.h"
#include "models/lda_corpus_fixture.h"
#include "models/model_result_files.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

// Writes topic-model matrices to column data files, reads them back through TFGStreamData, and
// checks two percentage ratios and a text export of chart points. Matrix supplies predictable
// values as rows, plus the array of row pointers that the writer takes. A TMatrixFileWriter
// receives one or more writes and then either Commit, which puts the results under their names, or
// Discard, so a result is opened only after Commit. Expected cells come from the same Matrix, cast
// to float because the files hold single floats.
struct Matrix {
  std::vector<std::vector<double>> rows;
  std::vector<const double*> ptrs;
  Matrix(int n, int m, double scale) {
    for (int i = 0; i < n; ++i) {
      std::vector<double> r(static_cast<size_t>(m));
      // The factor runs from 1 to 11 and differs between neighbouring cells, so a value read from
      // a shifted row or column shows up. With scale 0.01, row 2, column 1 gives (14 + 3) % 11 =
      // 6, hence 0.07.
      for (int j = 0; j < m; ++j) r[static_cast<size_t>(j)] = scale * (1 + (i * 7 + j * 3) % 11);
      rows.push_back(r);
    }
    // Pointers are taken once the rows are complete. They point into this object's own rows, so a
    // copied Matrix would still refer to the source's storage.
    for (auto& r : rows) ptrs.push_back(r.data());
  }
};

TEST(ThetaFile, LayoutHeadingRowTextsAndTopics) {
  test::TempDir dir;
  const std::string corpus = dir.file("c.vdlda");
  test::LdaCorpusSpec spec;
  spec.documents = 5;
  test::WriteLdaCorpus(corpus, spec);
  const Matrix theta(5, 3, 0.01);
  TMatrixFileWriter w;
  std::string error;
  ASSERT_TRUE(w.WriteTheta(dir.file("c_theta.bin"), corpus, theta.ptrs.data(), 5, 3, error)) << error;
  // The result gets its name only when the run is complete.
  EXPECT_FALSE(fs::exists(dir.file("c_theta.bin")));
  ASSERT_TRUE(w.Commit(error)) << error;
  TFGStreamData fg;
  ASSERT_TRUE(fg.OpenDataFile(dir.file("c_theta.bin"), true));
  EXPECT_EQ(fg.HeaderInfo().RecSize, 0);
  // 23 columns precede the topics: ID, text and nick at 0 to 2, then fields 1 to 20 at 3 to 22.
  // Topic k, counted from 1, is therefore at column 22 + k.
  ASSERT_EQ(fg.ColCount(), 3 + 23);
  // One heading row and five documents, so the document with index d is at row d + 1.
  ASSERT_EQ(fg.RowCount(), 6);
  const char* names[] = {"Col_DocID", "Col_OrigText", "Col_Nick"};
  const char* capts[] = {"ID", "Orig Text", "Nick"};
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(fg.ColumnGetName(c), names[c]);
    EXPECT_EQ(fg.ColumnGetCapt(c), capts[c]);
  }
  EXPECT_EQ(fg.ColumnGetSize(0), 16);
  EXPECT_EQ(fg.ColumnGetSize(1), 64);
  EXPECT_EQ(fg.ColumnGetName(3), "Col_Field1");
  EXPECT_EQ(fg.ColumnGetCapt(22), "Field 20");
  EXPECT_EQ(fg.ColumnGetName(23), "Col_Topic1");
  EXPECT_EQ(fg.ColumnGetCapt(25), "Topic 3");
  EXPECT_EQ(fg.ColumnGetType(25), fgcFloat);
  // Heading row: empty texts, the last document's values.
  for (int c = 0; c < 23; ++c) EXPECT_EQ(fg.GetDataAsText(c, 0), "") << c;
  // Document 4 is the last one; its values here are 0.07, 0.10 and 0.02.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(fg.GetDataAsFloat(23 + k, 0), static_cast<float>(theta.rows[4][k]));
  // Row 3 holds the document with index 2, whose ID is counted from 1.
  EXPECT_EQ(fg.GetDataAsText(0, 3), "3");
  // The source text has 53 characters and is cut to 50, although the column size is 64.
  EXPECT_EQ(fg.GetDataAsText(1, 3), std::string("Original text of document 2 that is longer than fifty").substr(0, 50));
  EXPECT_EQ(fg.GetDataAsText(2, 3), "author2");
  // Field f is at column 2 + f. Field 3 has a text for this document, field 4 is empty.
  EXPECT_EQ(fg.GetDataAsText(2 + 3, 3), "field3-2");
  EXPECT_EQ(fg.GetDataAsText(2 + 4, 3), "");
  EXPECT_EQ(fg.GetDataAsFloat(24, 3), static_cast<float>(theta.rows[2][1]));
}

TEST(MatrixFileWriter, ASecondWriteOfTheRunGivesTheSameBytesAsAFreshWrite) {
  test::TempDir dir;
  const std::string corpus = dir.file("c.vdlda");
  test::LdaCorpusSpec spec;
  spec.documents = 6;
  test::WriteLdaCorpus(corpus, spec);
  const Matrix first(6, 4, 0.02), second(6, 4, 0.03);
  const Matrix phi1(4, 9, 0.001), phi2(4, 9, 0.002);
  auto word = [](int i) { return std::string("w") + std::to_string(i); };
  std::string error;
  TMatrixFileWriter run;
  ASSERT_TRUE(run.WriteTheta(dir.file("t.bin"), corpus, first.ptrs.data(), 6, 4, error));
  // Same name and shape but other values: the second write must replace the first completely,
  // within one uncommitted run.
  ASSERT_TRUE(run.WriteTheta(dir.file("t.bin"), corpus, second.ptrs.data(), 6, 4, error));
  ASSERT_TRUE(run.WriteTopicWords(dir.file("p.bin"), word, phi1.ptrs.data(), 4, 9, error));
  ASSERT_TRUE(run.WriteTopicWords(dir.file("p.bin"), word, phi2.ptrs.data(), 4, 9, error));
  TMatrixFileWriter fresh;
  ASSERT_TRUE(fresh.WriteTheta(dir.file("t2.bin"), corpus, second.ptrs.data(), 6, 4, error));
  ASSERT_TRUE(fresh.WriteTopicWords(dir.file("p2.bin"), word, phi2.ptrs.data(), 4, 9, error));
  ASSERT_TRUE(run.Commit(error)) << error;
  ASSERT_TRUE(fresh.Commit(error)) << error;
  // Comparing whole files also catches leftovers of the first write that a cell-by-cell check
  // would miss.
  EXPECT_EQ(test::ReadFile(dir.file("t.bin")), test::ReadFile(dir.file("t2.bin")));
  EXPECT_EQ(test::ReadFile(dir.file("p.bin")), test::ReadFile(dir.file("p2.bin")));
  // No temporary file is left behind.
  int files = 0;
  // The comparison adds 1 for a name that begins with a dot, the mark by which this test knows a
  // temporary file; names such as t.bin add 0.
  for (const auto& e : fs::directory_iterator(dir.path())) files += e.path().filename().string()[0] == '.';
  EXPECT_EQ(files, 0);
}

TEST(MatrixFileWriter, PhiLayoutAndAFailedWrite) {
  test::TempDir dir;
  const Matrix phi(2, 3, 0.1);
  TMatrixFileWriter w;
  std::string error;
  ASSERT_TRUE(w.WriteTopicWords(
      dir.file("p.bin"), [](int i) { return std::string(1, char('a' + i)); }, phi.ptrs.data(), 2, 3, error));
  ASSERT_TRUE(w.Commit(error)) << error;
  TFGStreamData fg;
  ASSERT_TRUE(fg.OpenDataFile(dir.file("p.bin"), true));
  ASSERT_EQ(fg.ColCount(), 3);
  // One row per word and no heading row, unlike Theta.
  ASSERT_EQ(fg.RowCount(), 3);
  EXPECT_EQ(fg.ColumnGetName(0), "Col_Word");
  EXPECT_EQ(fg.ColumnGetCapt(0), "Word");
  EXPECT_EQ(fg.ColumnGetSize(0), 64);
  EXPECT_EQ(fg.ColumnGetCapt(2), "Topic 2");
  EXPECT_EQ(fg.GetDataAsText(0, 2), "c");
  // The file is transposed against the matrix: phi.rows is indexed by topic and then word, while
  // here topics are columns and words are rows. Column 2 is topic 2, row 1 is word "b".
  EXPECT_EQ(fg.GetDataAsFloat(2, 1), static_cast<float>(phi.rows[1][1]));
  // The folder does not exist, so the write itself must fail and name the path in the error. The
  // writer has already committed once.
  EXPECT_FALSE(w.WriteTopicWords(
      dir.file("missing/p.bin"), [](int) { return std::string("x"); }, phi.ptrs.data(), 2, 3, error));
  EXPECT_NE(error.find("missing/p.bin"), std::string::npos) << error;
}

// A run that is stopped or fails leaves nothing under the results' names,
// not even the files of an earlier run, and no working file.
TEST(MatrixFileWriter, ADiscardedRunLeavesNoResult) {
  test::TempDir dir;
  test::WriteFile(dir.file("p.bin"), "an earlier result");
  const Matrix phi(2, 3, 0.1);
  auto word = [](int i) { return std::string(1, char('a' + i)); };
  std::string error;
  {
    TMatrixFileWriter w;
    ASSERT_TRUE(w.WriteTopicWords(dir.file("p.bin"), word, phi.ptrs.data(), 2, 3, error));
    EXPECT_EQ(test::ReadFile(dir.file("p.bin")), "an earlier result");  // untouched while the run goes on
    // While the run is open, the data sits in a separate working file beside the earlier result.
    ASSERT_FALSE(w.WorkingName(dir.file("p.bin")).empty());
    EXPECT_TRUE(fs::exists(w.WorkingName(dir.file("p.bin"))));
    w.Discard();
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
  // A completed run replaces the earlier result.
  TMatrixFileWriter w;
  ASSERT_TRUE(w.WriteTopicWords(dir.file("p.bin"), word, phi.ptrs.data(), 2, 3, error));
  ASSERT_TRUE(w.Commit(error)) << error;
  TFGStreamData fg;
  // The earlier content was plain text, so opening it as a data file shows that it was replaced.
  EXPECT_TRUE(fg.OpenDataFile(dir.file("p.bin"), true));
  // The single entry is p.bin itself; a leftover working file would make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
}

TEST(Ratios, CountValuesAboveTheUniformLevelAsSingleFloats) {
  // 1/3 as a single float is above 1/3 as a double; 0.25 is exactly 1/4.
  const double a[] = {1.0 / 3, 1.0 / 3, 1.0 / 3};
  const double b[] = {0.5, 0.25, 0.25};
  const double* rows[] = {a, b};
  // Row a counts three times and row b once, for 0.5, giving 4 of 6 values.
  EXPECT_DOUBLE_EQ(ThetaRatio(rows, 2, 3), 100.0 * 4 / 6);
  const std::vector<char> use = {0, 1};
  // The mask leaves out row a, so 1 of the 3 remaining values counts.
  EXPECT_DOUBLE_EQ(ThetaRatio(rows, 2, 3, &use), 100.0 / 3);
  const double q[] = {0.25, 0.5, 0.125, 0.125};
  const double* phi[] = {q};
  // The level is 1/4 and the comparison is strict: 0.25 does not count, only 0.5 does, giving 1 of
  // 4.
  EXPECT_DOUBLE_EQ(TopicWordRatio(phi, 1, 4, 4), 25.0);
}

TEST(RatioChartExport, PointsWithTenDecimals) {
  test::TempDir dir;
  // The second series has no point for x = 20, so its column is filled with 0 on that line.
  ASSERT_TRUE(WriteRatioChartExport(dir.file("c.txt"), {{10, 37.5}, {20, 40.25}}, {{10, 12.125}}));
  EXPECT_EQ(test::ReadFile(dir.file("c.txt")),
            "10.0000000000 37.5000000000 12.1250000000\r\n20.0000000000 40.2500000000 0.0000000000\r\n");
  EXPECT_FALSE(WriteRatioChartExport(dir.file("no/c.txt"), {{1, 1}}, {}));
}

}  // namespace
}  // namespace vardex

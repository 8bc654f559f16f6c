// --format xlsx of the result and table exports: the workbook LibreOffice
// reads back (soffice --convert-to csv) holds the export's header as text
// and its numbers as numbers, and overview.xlsx's sheets.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "corpus_tools/xlsx_writer.h"
#include "models/lda_corpus_fixture.h"
#include "run_cli.h"
#include "test_support.h"

namespace vardex {
namespace {
namespace fs = std::filesystem;

// LibreOffice's CSV of the first sheet: comma-separated, UTF-8, every text
// cell in quotes, numbers unquoted and with their full precision.
bool LibreOfficeCsv(const std::string& xlsx, const fs::path& dir, std::string& csv, std::string& why) {
  // A profile of its own keeps the conversion apart from the user's LibreOffice settings and from
  // an instance that is already running.
  const fs::path profile = dir / "lo-profile";
  const test::ProgramResult r = test::RunProgram(
      "soffice",
      {"-env:UserInstallation=file://" + profile.string(), "--headless", "--convert-to",
       "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true,false", "--outdir", dir.string(), xlsx},
      "");
  // LibreOffice chooses the output name itself: the workbook's stem with .csv, so phi.xlsx becomes
  // phi.csv in dir.
  const fs::path out = dir / (fs::path(xlsx).stem().string() + ".csv");
  // An exit code of 0 is not enough, the file must exist too. On failure csv is left as it was and
  // why gets both output streams.
  if (r.exit_code != 0 || !fs::exists(out)) {
    why = r.out + r.err;
    return false;
  }
  csv = test::ReadFile(out);
  return true;
}

// Looks in these two directories alone, so an soffice installed elsewhere makes the test skip its
// read-back part.
bool HasSoffice() {
  for (const char* d : {"/usr/bin", "/usr/local/bin"})
    if (fs::exists(fs::path(d) / "soffice")) return true;
  return false;
}

// A final newline does not add an empty last line, so the size of the result can be compared with
// a row count. A line break inside a quoted cell would split that cell's row in two.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    // The empty check comes first because back() must not be called on an empty string.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

TEST(CellNumber, WhatReadsAsANumber) {
  // Both the comma and the point work as decimal sign, with an exponent if wanted. "007" stays
  // text, since as a number it would lose its zeros. A trailing space or an unfinished exponent
  // also makes a cell text.
  const std::pair<const char*, bool> cases[] = {{"12", true},     {"-0,25", true}, {"0.000125", true}, {"1E-6", true},
                                                {"2,5e+3", true}, {"007", false},  {"", false},        {"1,5,2", false},
                                                {"1e", false},    {"abc", false},  {"12 ", false},     {",5", true}};
  for (const auto& [text, number] : cases) {
    double v = 0;
    EXPECT_EQ(CellNumber(text, v), number) << text;
  }
  double v = 0;
  ASSERT_TRUE(CellNumber("-0,25", v));
  // An exact comparison is fine, as 0.25 has an exact binary form.
  EXPECT_EQ(v, -0.25);
}

// Trains a small model of 4 topics on a prepared corpus, so that the tests have both a result
// file, c_phi.bin, and a corpus to export. It runs with one thread and 30 iterations; the tests
// compare two exports of one run and need no particular probabilities.
class XlsxExport : public ::testing::Test {
protected:
  void SetUp() override {
    if (!test::CliBuilt()) GTEST_SKIP() << "vardex-cli not built";
    if (!XlsxSupportBuilt()) GTEST_SKIP() << "built without libxlsxwriter";
    corpus = dir.file("c.vdlda");
    test::WriteLdaCorpus(corpus);
    const test::CliResult r =
        test::RunCli({"lda", corpus, "--topics", "4", "--iters", "30", "--savestep", "0", "--threads", "1"});
    ASSERT_EQ(r.exit_code, 0) << r.all();
  }
  test::TempDir dir;
  std::string corpus;
};

TEST_F(XlsxExport, ResultAndTableExportsOpenInLibreOfficeWithNumbersAsNumbers) {
  const std::string phiCsv = dir.file("phi.csv"), phiXlsx = dir.file("phi.xlsx");
  // The same result is exported twice with the same mode. The semicolon file serves as the
  // reference for the workbook.
  test::CliResult r = test::RunCli({"export-results", "--mode", "0", dir.file("c_phi.bin"), phiCsv});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  r = test::RunCli({"export-results", "--mode", "0", dir.file("c_phi.bin"), phiXlsx, "--format", "xlsx"});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  const std::string tableXlsx = dir.file("originals.xlsx");
  r = test::RunCli({"export-table", "originals", corpus, tableXlsx, "--format", "xlsx"});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  // Nothing but the workbooks is left beside them.
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".table"), std::string::npos) << e.path();

  // This check comes after the exports, so even without LibreOffice their exit codes and the
  // leftover files have been tested.
  if (!HasSoffice())
    GTEST_SKIP() << "LibreOffice (soffice) is missing: install libreoffice-calc-nogui "
                    "(scripts/install-deps.sh) to read the workbooks back";
  std::string csv, why;
  // The output goes to a subdirectory because LibreOffice also names its file phi.csv, which would
  // overwrite the reference.
  ASSERT_TRUE(LibreOfficeCsv(phiXlsx, dir.path() / "lo", csv, why)) << why;
  // The semicolon export and the workbook hold the same table; the header
  // is text (quoted), the probabilities numbers (unquoted, equal values).
  std::vector<std::vector<std::string>> semicolon;
  ASSERT_TRUE(ReadDelimitedTable(phiCsv, ';', true, semicolon, why)) << why;
  const std::vector<std::string> lines = Lines(csv);
  ASSERT_EQ(lines.size(), semicolon.size());
  std::string header;
  // The first heading starts with a quote and later ones with a comma and a quote, so a and b give
  // "a","b".
  for (const auto& h : semicolon[0]) header += (header.empty() ? "\"" : ",\"") + h + "\"";
  EXPECT_EQ(lines[0], header);
  int numbers = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> cells;
    std::istringstream in(lines[i]);
    // Splits at every comma, quoted or not, so it suits only tables whose cells hold none.
    for (std::string c; std::getline(in, c, ',');) cells.push_back(c);
    // Catches a row split wrongly, and keeps the index c valid in both rows below.
    ASSERT_EQ(cells.size(), semicolon[i].size()) << lines[i];
    for (size_t c = 0; c < cells.size(); ++c) {
      double expected = 0;
      if (CellNumber(semicolon[i][c], expected)) {
        // A quoted cell means the workbook stored the number as text. The ASSERT stops before
        // std::stod would throw on the quote.
        ASSERT_NE(cells[c].front(), '"') << "row " << i << " column " << c << ": " << cells[c];
        // The relative part allows for rounding in print; the absolute part keeps the tolerance
        // above zero when the expected value is 0.
        EXPECT_NEAR(std::stod(cells[c]), expected, 1e-12 + 1e-9 * std::abs(expected)) << lines[i];
        ++numbers;
      } else {
        EXPECT_EQ(cells[c], "\"" + semicolon[i][c] + "\"") << lines[i];
      }
    }
  }
  // Without this the loop would also pass if no cell had been read as a number.
  EXPECT_GE(numbers, 40 * 4);  // 40 words x 4 topics at least

  ASSERT_TRUE(LibreOfficeCsv(tableXlsx, dir.path() / "lo", csv, why)) << why;
  const std::vector<std::string> table = Lines(csv);
  ASSERT_FALSE(table.empty());
  // rfind with position 0 tests whether the line starts with this text.
  EXPECT_EQ(table[0].rfind("\"myclass\",\"original data\",\"Meta1\"", 0), 0u) << table[0];
  // One header and 40 documents, one line for each.
  EXPECT_EQ(table.size(), 41u);
  EXPECT_NE(table[1].find("\"Original text of document 0 that is longer"), std::string::npos) << table[1];
}

}  // namespace
}  // namespace vardex

// vardex-cli map-export on a small Theta file and a map written by shapelib:
// the "Regions ident" line, the table as GDAL's ogrinfo reads it, the PNG,
// and bad arguments that change nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "results/map_fixtures.h"
#include "results/result_fixtures.h"
#include "run_cli.h"

namespace vardex {
namespace {

// map-export under the Russian regional format (a decimal comma).
test::CliResult RunCli(const std::vector<std::string>& args) { return test::RunCliIn("ru_RU", args); }

// Another program, found on PATH: both streams of its output.
std::string ToolOutput(const std::string& program, const std::vector<std::string>& args, int* code = nullptr) {
  const test::ProgramResult r = test::RunProgram(program, args, "");
  // A caller that passes no pointer does not learn the exit code and has to judge by the text
  // alone.
  if (code) *code = r.exit_code;
  // Standard output comes first and standard error after it, whatever order the program wrote them
  // in.
  return r.out + r.err;
}

// The literals here are UTF-8, but the Theta fields and the tables hold Windows-1251, one byte per
// Cyrillic letter.
std::string W(const char* utf8) { return Utf8ToCp1251(utf8); }

// Gives each test a fresh Theta file, map table and matching table in its own directory, so a test
// may let the command overwrite the map.
class MapExportCommand : public ::testing::Test {
protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running.
    if (!std::filesystem::exists(std::string(VARDEX_BIN_DIR) + "/vardex-cli"))
      GTEST_SKIP() << "vardex-cli is not built";
    std::vector<test::ThetaDoc> docs;
    // Each region is found in its own way: the first name equals the map's, the second differs
    // only in case, and the third is not on the map and needs the matching table, which leads from
    // Казань to Татарстан and so to "Республика Татарстан".
    const std::pair<const char*, float> regions[] = {
        {"Свердловская область", 0.0125f}, {"МОСКВА", 0.5f}, {"Казань", 0.25f}};
    // Ten documents per region: i / 10 is 0 for documents 0 to 9, 1 for 10 to 19 and 2 for 20 to
    // 29. Topic 1 has the same weight everywhere; only topic 2 tells the regions apart.
    for (int i = 0; i < 30; ++i) {
      test::ThetaDoc d;
      d.theta = {0.5f, regions[i / 10].second};
      // Index 1 is the field that the command line calls --region-field 2, since the option counts
      // from 1.
      d.fields[1] = W(regions[i / 10].first);
      docs.push_back(d);
    }
    ASSERT_TRUE(test::WriteTheta(theta, docs));
    // VALUE starts out non-zero in every record. The fourth region has no documents, so reading
    // 0.00 there later proves that the export resets records it has no data for, rather than
    // leaving the 55.
    ASSERT_TRUE(test::WriteDbf(map,
                               {{"ID", 'N', 4, 0},
                                {"CODE", 'C', 6, 0},
                                {"NAME", 'C', 40, 0},
                                {"NAME_EN", 'C', 20, 0},
                                {"COUNTRY", 'C', 10, 0},
                                {"VALUE", 'N', 8, 2}},
                               {{"1", "RU-SVE", W("Свердловская область"), "Sverdlovsk", "Russia", "5"},
                                {"2", "RU-MOW", W("Москва"), "Moscow", "Russia", "5"},
                                {"3", "RU-TA", W("Республика Татарстан"), "Tatarstan", "Russia", "5"},
                                {"4", "RU-KDA", W("Краснодарский край"), "Krasnodar", "Russia", "55"}}));
    test::WriteFile(dir.file("regions.cpg"), "CP1251\n");  // for GDAL
    ASSERT_TRUE(
        test::WriteDbf(match, {{"DOC_NAME", 'C', 30, 0}, {"MAP_NAME", 'C', 40, 0}}, {{W("Казань"), W("Татарстан")}}));
  }
  // Arguments shared by most runs; cases that need other files or another region field spell out
  // the whole command.
  std::vector<std::string> Args(const std::vector<std::string>& extra) {
    std::vector<std::string> args{"map-export", theta, map, "--region-field", "2", "--match", match};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
  // The directory must be declared before the three paths: members are initialised in declaration
  // order, and the paths call dir.file().
  test::TempDir dir;
  std::string theta = dir.file("c_theta.bin");
  std::string map = dir.file("regions.dbf");
  std::string match = dir.file("match.dbf");
};

TEST_F(MapExportCommand, WritesTheTableThatGdalReads) {
  // 100 documents are asked for but each region has only 10, so the listing reports 10. The weight
  // is written in thousandths: 0.25 becomes 250,00.
  test::CliResult r = RunCli(Args({"--topic", "2", "--docs", "100", "--verbose"}));
  ASSERT_EQ(r.exit_code, 0) << r.all();
  EXPECT_EQ(r.all().substr(0, r.all().find('\n')), "Regions ident: 3. Regions count: 3");
  // The listing follows the regional format (a decimal comma here).
  EXPECT_NE(r.all().find("Казань -> Татарстан: 10 documents, 250,00 written to 1 records"), std::string::npos)
      << r.all();

  int code = -1;
  const std::string info = ToolOutput("ogrinfo", {"-ro", "-al", "-q", map}, &code);
  ASSERT_EQ(code, 0) << info;
  // Features are numbered from 0, so four records end at number 3, and a number 4 would mean an
  // added record.
  EXPECT_NE(info.find("OGRFeature(regions):3"), std::string::npos) << info;
  EXPECT_EQ(info.find("OGRFeature(regions):4"), std::string::npos) << info;
  // The topic 2 weights times 1000: 0.0125 gives 12.50, 0.5 gives 500.00 and 0.25 gives 250.00.
  // The table needs a decimal point even though the listing used a comma. The Cyrillic name
  // matches as UTF-8 because the .cpg file tells GDAL how to recode it.
  for (const char* value : {"VALUE (Real) = 12.50", "VALUE (Real) = 500.00", "VALUE (Real) = 250.00",
                            "VALUE (Real) = 0.00", "NAME (String) = Краснодарский край"})
    EXPECT_NE(info.find(value), std::string::npos) << value << "\n" << info;
  const std::string summary = ToolOutput("ogrinfo", {"-ro", "-so", "-al", map});
  EXPECT_NE(summary.find("Feature Count: 4"), std::string::npos) << summary;
}

TEST_F(MapExportCommand, DrawsTheMapWhenAShapefileLiesBeside) {
  const std::string png = dir.file("out.png");
  test::CliResult r = RunCli(Args({"--topic", "1", "--docs", "5", "--png", png}));
  EXPECT_NE(r.exit_code, 0);  // no shapefile: nothing is done
  EXPECT_NE(r.all().find("--png needs a shapefile"), std::string::npos) << r.all();
  EXPECT_FALSE(std::filesystem::exists(png));

  // One rectangle for each of the four table records; shapes and records belong together by
  // position.
  ASSERT_TRUE(
      test::WriteRectShapes(dir.file("regions"), {{0, 0, 10, 7}, {11, 0, 21, 7}, {22, 0, 32, 7}, {0, 8, 10, 15}}));
  r = RunCli(Args({"--topic", "1", "--docs", "5", "--png", png}));
  ASSERT_EQ(r.exit_code, 0) << r.all();
  EXPECT_NE(r.all().find("Regions ident: 3. Regions count: 3"), std::string::npos) << r.all();
  EXPECT_NE(r.all().find("Map picture: " + png), std::string::npos) << r.all();
  const std::string bytes = test::ReadFile(png);
  // Width and height end at byte 24 (8 of signature, 4 of chunk length, 4 of chunk type, 4 + 4 of
  // size), so the reads below stay inside the string.
  ASSERT_GT(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  // Reads a big-endian number. The casts matter where char is signed: 960 is stored as 00 00 03
  // C0, and C0 would otherwise turn negative and spoil the result. With them it is 3 * 256 + 192 =
  // 960.
  const auto be32 = [&bytes](size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
  };
  EXPECT_EQ(be32(16), 960u);  // IHDR width and height
  EXPECT_EQ(be32(20), 640u);
}

TEST_F(MapExportCommand, BadArgumentsChangeNothing) {
  const std::string before = test::ReadFile(map);
  // Covers malformed numbers, values out of range (Theta has two topics, so 3 is refused), missing
  // files, a table given where Theta belongs, and the map given as both input and output.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {Args({"--topic", "x", "--docs", "5"}), "--topic: x is not a whole number from 1 to 100000"},
      {Args({"--topic", "1", "--docs", "5,5"}), "--docs: 5,5 is not a whole number from 1 to 2147483647"},
      {Args({"--topic", "0", "--docs", "5"}), "--topic: 0 is not a whole number"},
      {Args({"--topic", "1", "--docs", "-5"}), "--docs: -5 is not a whole number"},
      {Args({"--topic", "3", "--docs", "5"}),
       "--topic: Topic 3 is not in the documents-topics table: it has topics 1 to 2."},
      {{"map-export", theta, map, "--topic", "1", "--docs", "5", "--region-field", "21"},
       "--region-field: a field number 1 to 20"},
      {{"map-export", dir.file("none.bin"), map, "--topic", "1", "--docs", "5", "--region-field", "2"},
       dir.file("none.bin") + " does not exist"},
      {{"map-export", theta, map, "--region-field", "2", "--match", dir.file("none.dbf"), "--topic", "1", "--docs",
        "5"},
       "--match: The regions matching table \"" + dir.file("none.dbf") + "\" does not exist."},
      {{"map-export", match, map, "--topic", "1", "--docs", "5", "--region-field", "2"}, "Error: " + match + " is "},
      {{"map-export", map, map, "--topic", "1", "--docs", "5", "--region-field", "2"},
       "Error: the output file " + map + " is the input file " + map},
  };
  for (const auto& [args, message] : cases) {
    const test::CliResult r = RunCli(args);
    EXPECT_NE(r.exit_code, 0) << test::JoinArgs(args);
    EXPECT_NE(r.all().find(message), std::string::npos) << test::JoinArgs(args) << "\n" << r.all();
  }
  // Compared once after all the cases, so a change made by any of them shows here.
  EXPECT_EQ(test::ReadFile(map), before);
}

// The sample map beside the sample corpus is what its script writes with
// shapelib's tools, byte for byte.
TEST(SampleMap, IsWhatItsScriptWrites) {
  namespace fs = std::filesystem;
  const fs::path data = VARDEX_TEST_DATA_DIR;
  test::TempDir dir;
  int code = -1;
  const std::string output =
      ToolOutput((data.parent_path() / "scripts" / "make-sample-map.sh").string(), {dir.path().string()}, &code);
  ASSERT_EQ(code, 0) << output;
  // Counted because the loop would also pass on an empty directory.
  int files = 0;
  for (const auto& e : fs::directory_iterator(data / "sample" / "map")) {
    ++files;
    EXPECT_EQ(test::ReadFile(e.path()), test::ReadFile(dir.path() / e.path().filename())) << e.path();
  }
  EXPECT_EQ(files, 6);
  EXPECT_EQ(test::DbfRecordCount(dir.file("regions.dbf")), 11);
}

}  // namespace
}  // namespace vardex

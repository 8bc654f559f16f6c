// The map export: region names normalised and compared, the sums over the
// most probable documents, and the export into a map table written by
// shapelib (values, zeros, the matching table with padded names, Cyrillic
// case, failures that leave the table alone); the preview's reading of the
// shapefile beside the table.
#include "results/map_export.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/codepage.h"
#include "platform/format_settings.h"
#include "results/dbf_table.h"
#include "results/map_fixtures.h"
#include "results/map_preview.h"
#include "results/result_fixtures.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;
std::string W(const char* utf8) { return Utf8ToCp1251(utf8); }

TEST(RegionNames, NormalisedByTheRegionWordsAndBlanks) {
  const std::pair<const char*, const char*> cases[] = {
      {"Свердловская область", "Свердловская"},
      {"Краснодарский край", "Краснодарский"},
      {"Республика Татарстан", "Татарстан"},
      {"республика Коми", "Коми"},
      {" \tМосква \r\n", "Москва"},
      {"область область Тест", "область Тест"},  // only the first occurrence goes
      {"Областной центр", "Областной центр"},    // the words are matched with their case
      {"Ontario", "Ontario"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(NormalizeRegionName(W(in)), W(out)) << in;
}

TEST(RegionNames, ComparedIgnoringLatinAndCyrillicCase) {
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"Москва", "МОСКВА", true},  {"Ёлкино", "ёЛКИНО", true},   {"New York", "NEW YORK", true},
      {"Москва", "Москвы", false}, {"Москва", "Москва ", false}, {"Tver", "Тver", false},  // Cyrillic Т
  };
  for (const auto& [a, b, same] : cases) EXPECT_EQ(SameRegionName(W(a), W(b)), same) << a << " / " << b;
}

TEST(MapSums, OnlyTheMostProbableDocumentsCount) {
  const std::vector<RegionProbability> pairs = {{0.9, 0}, {0.1, 1}, {0.5, 0}, {0.7, 2}, {0.3, 1}, {0.5, 2}};
  struct Case {
    int m;
    std::vector<double> sums;
  };
  const Case cases[] = {{3, {1.4, 0, 0.7}},  // 0.9, 0.7 and one of the two 0.5
                        {4, {1.4, 0, 1.2}},
                        {100, {1.4, 0.4, 1.2}},  // more than there are: all
                        {0, {0, 0, 0}},
                        {-5, {0, 0, 0}}};
  for (const Case& c : cases) {
    std::vector<double> got = SumMostProbableByRegion(pairs, 3, c.m);
    ASSERT_EQ(got.size(), 3u);
    if (c.m == 3) {  // the tie at 0.5 goes to either region
      EXPECT_DOUBLE_EQ(got[0] + got[2], 0.9 + 0.7 + 0.5);
      EXPECT_DOUBLE_EQ(got[1], 0);
      continue;
    }
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(got[static_cast<size_t>(r)], c.sums[static_cast<size_t>(r)], 1e-12) << c.m;
  }
}

TEST(MapSums, RegionFieldNamesAndTheMessage) {
  EXPECT_EQ(RegionFieldColumn("2"), 4);
  EXPECT_EQ(RegionFieldColumn(" field 20 "), 22);
  EXPECT_EQ(RegionFieldColumn("Field 7"), 9);
  for (const char* bad : {"0", "21", "Field", "two", ""}) EXPECT_EQ(RegionFieldColumn(bad), -1) << bad;
  EXPECT_EQ(RegionsIdentMessage(3, 4), "Regions ident: 3. Regions count: 4");
}

// Forty documents of four regions (field 2) and a map of four regions, one
// without documents; a matching table with names padded by their field.
class MapExport : public ::testing::Test {
protected:
  void SetUp() override {
    SetSystemFormatSettings(FormatSettingsForLocale("ru_RU"));  // display texts with a decimal comma
    std::vector<test::ThetaDoc> docs;
    const std::pair<const char*, float> regions[] = {
        {"Свердловская область", 0.0125f}, {"МОСКВА", 0.02f}, {"Казань", 0.001f}, {"Atlantis", 0.03f}};
    for (int i = 0; i < 40; ++i) {
      test::ThetaDoc d;
      d.theta = {regions[i / 10].second, 1.0f - regions[i / 10].second};
      d.fields[1] = W(regions[i / 10].first);
      docs.push_back(d);
    }
    ASSERT_TRUE(test::WriteTheta(thetaFile, docs));
    ASSERT_TRUE(theta.OpenDataFile(thetaFile, true));
    ASSERT_TRUE(test::WriteDbf(mapFile,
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
    ASSERT_TRUE(test::WriteDbf(matchFile, {{"DOC_NAME", 'C', 30, 0}, {"MAP_NAME", 'C', 40, 0}},
                               {{W("Уфа"), W("Башкортостан")}, {W("казань"), W("ТАТАРСТАН")}}));
  }
  void TearDown() override { SetSystemFormatSettings(FormatSettingsForLocale("en_US")); }

  std::vector<std::string> Values() {
    TDBFTable t(mapFile, true);
    std::vector<std::string> col;
    EXPECT_TRUE(t.GetColumnAsText(kMapValueField, col));
    return col;
  }
  MapExportParams Params(int docs) {
    MapExportParams p;
    p.mapFile = mapFile;
    p.matchFile = matchFile;
    p.topic = 1;
    p.docCount = docs;
    p.regionCol = RegionFieldColumn("2");
    return p;
  }
  int FilesInDir() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++n;
    return n;
  }

  test::TempDir dir;
  std::string thetaFile = dir.file("c_theta.bin");
  std::string mapFile = dir.file("regions.dbf");
  std::string matchFile = dir.file("match.dbf");
  TFGStreamData theta;
};

TEST_F(MapExport, SumsTheMostProbableDocumentsIntoTheMapTable) {
  const std::string before = test::ReadFile(mapFile);
  const MapExportResult r = ExportTopicToMap(theta, Params(100));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(RegionsIdentMessage(r.identified, r.regions), "Regions ident: 3. Regions count: 4");
  EXPECT_EQ(r.documentRows, 40);
  EXPECT_EQ(r.summed, 40);  // 100 requested, 40 there: all of them
  EXPECT_EQ(r.mapRecords, 4);
  EXPECT_TRUE(r.matchUsed);
  ASSERT_EQ(r.perRegion.size(), 4u);
  EXPECT_EQ(r.perRegion[0].name, W("Свердловская"));
  EXPECT_EQ(r.perRegion[2].mapName, W("ТАТАРСТАН"));  // through the padded matching table, any case
  EXPECT_EQ(r.perRegion[3].records, 0);               // Atlantis is on no map
  // 10 x 0.0125 = twelve and a half in a width-8 field with 2 decimals; the
  // region without documents gets 0.
  EXPECT_EQ(Values(), (std::vector<std::string>{"   12.50", "   20.00", "    1.00", "    0.00"}));
  // Everything else as it was, read by shapelib.
  EXPECT_EQ(test::ReadFile(mapFile).size(), before.size());
  EXPECT_EQ(test::DbfRecordCount(mapFile), 4);
  EXPECT_EQ(test::ReadDbfCell(mapFile, 2, 2), W("Республика Татарстан"));
  EXPECT_EQ(test::ReadDbfCell(mapFile, 3, 1), "RU-KDA");
  EXPECT_EQ(FilesInDir(), 3);  // no temporary copy left
}

TEST_F(MapExport, FewDocumentsAndNoMatchingTable) {
  // The ten most probable documents are all from Atlantis: every region on
  // the map is still found, with 0.
  MapExportResult r = ExportTopicToMap(theta, Params(10));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.identified, 3);
  EXPECT_EQ(r.summed, 10);
  EXPECT_EQ(Values(), (std::vector<std::string>{"    0.00", "    0.00", "    0.00", "    0.00"}));

  // Without a matching table Kazan is not found; the others are.
  MapExportParams p = Params(40);
  p.matchFile.clear();
  r = ExportTopicToMap(theta, p);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_FALSE(r.matchUsed);
  EXPECT_EQ(RegionsIdentMessage(r.identified, r.regions), "Regions ident: 2. Regions count: 4");
  EXPECT_EQ(Values(), (std::vector<std::string>{"   12.50", "   20.00", "    0.00", "    0.00"}));
}

TEST_F(MapExport, AMatchingTableThatCannotBeUsedIsAnError) {
  const std::string before = test::ReadFile(mapFile);
  test::WriteFile(dir.file("empty.dbf"), "");
  test::WriteFile(dir.file("random.dbf"), std::string("\x03\x7f\x01garbage of a table", 20));
  ASSERT_TRUE(test::WriteDbf(dir.file("one_field.dbf"), {{"DOC_NAME", 'C', 30, 0}}, {{"Казань"}}));
  fs::create_directories(dir.path() / "folder.dbf");
  for (const char* name : {"missing.dbf", "empty.dbf", "random.dbf", "one_field.dbf", "folder.dbf"}) {
    MapExportParams p = Params(40);
    p.matchFile = dir.file(name);
    const MapExportResult r = ExportTopicToMap(theta, p);
    EXPECT_FALSE(r.ok) << name;
    EXPECT_EQ(r.badParameter, "match") << name;
    EXPECT_NE(r.error.find(p.matchFile), std::string::npos) << r.error;
    EXPECT_EQ(test::ReadFile(mapFile), before) << name;  // the map is left as it was
  }
}

TEST_F(MapExport, ReadsUtf8TablesByTheirCodePageFile) {
  // A desktop GIS writes UTF-8 names and says so in a .cpg file.
  ASSERT_TRUE(test::WriteDbf(mapFile,
                             {{"ID", 'N', 4, 0},
                              {"CODE", 'C', 6, 0},
                              {"NAME", 'C', 60, 0},
                              {"NAME_EN", 'C', 20, 0},
                              {"COUNTRY", 'C', 10, 0},
                              {"VALUE", 'N', 8, 2}},
                             {{"1", "RU-SVE", "Свердловская область", "Sverdlovsk", "Russia", "5"},
                              {"2", "RU-TA", "Республика Татарстан", "Tatarstan", "Russia", "5"}}));
  test::WriteFile(dir.file("regions.cpg"), "UTF-8\n");
  ASSERT_TRUE(
      test::WriteDbf(matchFile, {{"DOC_NAME", 'C', 30, 0}, {"MAP_NAME", 'C', 40, 0}}, {{"Казань", "Татарстан"}}));
  test::WriteFile(dir.file("match.cpg"), "65001");
  const MapExportResult r = ExportTopicToMap(theta, Params(100));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.identified, 2);
  EXPECT_EQ(Values(), (std::vector<std::string>{"   12.50", "    1.00"}));
  EXPECT_EQ(test::ReadDbfCell(mapFile, 1, 2), "Республика Татарстан");  // names untouched
}

TEST_F(MapExport, FailuresLeaveTheMapTableAlone) {
  const std::string before = test::ReadFile(mapFile);
  struct Case {
    const char* what;
    MapExportParams p;
    const char* error;  // part of the message
  };
  MapExportParams topic = Params(40), field = Params(40), missing = Params(40);
  topic.topic = 3;
  field.regionCol = 2;
  missing.mapFile = dir.file("none.dbf");
  for (const Case& c : {Case{"topic", topic, "Topic 3 is not in the documents-topics table"},
                        Case{"field", field, "fields 1 to 20"}, Case{"missing", missing, "does not exist"}}) {
    const MapExportResult r = ExportTopicToMap(theta, c.p);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": " << r.error;
  }
  EXPECT_EQ(test::ReadFile(mapFile), before);

  // Map tables that cannot take the values: not dBASE III, a sixth field of
  // dates, a sixth field too narrow for 2000 (Moscow), too few fields.
  struct Table {
    const char* what;
    std::vector<test::DbfField> fields;
    const char* error;
  };
  const Table tables[] = {
      {"dates",
       {{"A", 'N', 2}, {"B", 'C', 2}, {"NAME", 'C', 40}, {"D", 'C', 2}, {"E", 'C', 2}, {"V", 'D', 8}},
       "its type is D"},
      {"narrow",
       {{"A", 'N', 2}, {"B", 'C', 2}, {"NAME", 'C', 40}, {"D", 'C', 2}, {"E", 'C', 2}, {"V", 'N', 3, 0}},
       "does not fit"},
      {"few", {{"A", 'N', 2}, {"B", 'C', 2}, {"NAME", 'C', 40}}, "has 3 fields"},
  };
  theta.CloseDataFile();
  std::vector<test::ThetaDoc> docs(20);
  for (auto& d : docs) {
    d.theta = {1.0f};
    d.fields[1] = W("Москва");
  }
  ASSERT_TRUE(test::WriteTheta(thetaFile, docs));
  ASSERT_TRUE(theta.OpenDataFile(thetaFile, true));
  for (const Table& t : tables) {
    const std::string f = dir.file(std::string(t.what) + ".dbf");
    std::vector<std::string> row(t.fields.size(), "1");
    row[2] = W("Москва");
    ASSERT_TRUE(test::WriteDbf(f, t.fields, {row, row}));
    const std::string bytes = test::ReadFile(f);
    MapExportParams p = Params(100);
    p.mapFile = f;
    const MapExportResult r = ExportTopicToMap(theta, p);
    EXPECT_FALSE(r.ok) << t.what;
    EXPECT_NE(r.error.find(t.error), std::string::npos) << t.what << ": " << r.error;
    EXPECT_EQ(test::ReadFile(f), bytes) << t.what;
  }
  std::string notDbase = before;
  notDbase[0] = '\x8B';  // dBASE IV with memo
  test::WriteFile(mapFile, notDbase);
  const MapExportResult r = ExportTopicToMap(theta, Params(40));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("no dBASE III table"), std::string::npos) << r.error;
  EXPECT_EQ(test::ReadFile(mapFile), notDbase);
  EXPECT_EQ(FilesInDir(), 3 + 3);  // the three tables above, nothing else
}

TEST(MapPreviewData, ReadsTheShapesBesideTheTable) {
  test::TempDir dir;
  const std::string dbf = dir.file("m.dbf");
  ASSERT_TRUE(test::WriteDbf(dbf, {{"ID", 'N', 4}, {"X", 'C', 2}, {"NAME", 'C', 30}, {"VALUE", 'N', 8, 2}},
                             {{"1", "a", W("Москва"), "12.5"}, {"2", "b", "Ontario", "0"}, {"3", "c", "Nowhere", ""}}));
  std::string error;
  MapPreview m;
  EXPECT_FALSE(LoadMapPreview(dbf, 2, 3, m, error));  // no shapefile yet
  EXPECT_EQ(MapShapesBeside(dbf), "");
  EXPECT_NE(error.find("No shapefile"), std::string::npos) << error;

  ASSERT_TRUE(test::WriteRectShapes(dir.file("m"), {{0, 0, 10, 5}, {12, 0, 20, 5}}));
  EXPECT_EQ(MapShapesBeside(dbf), dir.file("m"));
  EXPECT_FALSE(LoadMapPreview(dbf, 2, 3, m, error));  // 2 shapes, 3 records
  EXPECT_NE(error.find("has 2 shapes but its table has 3 records"), std::string::npos) << error;

  ASSERT_TRUE(test::WriteRectShapes(dir.file("m"), {{0, 0, 10, 5}, {12, 0, 20, 5}, {0, 6, 4, 9}}));
  ASSERT_TRUE(LoadMapPreview(dbf, 2, 3, m, error)) << error;
  ASSERT_EQ(m.regions.size(), 3u);
  EXPECT_EQ(m.valueField, "VALUE");
  EXPECT_EQ(m.regions[0].name, "Москва");  // 8-bit text shown as UTF-8
  EXPECT_EQ(m.regions[0].valueText, "12.50");
  EXPECT_DOUBLE_EQ(m.maxValue, 12.5);
  EXPECT_FALSE(m.regions[2].hasValue);  // shapelib's empty number
  EXPECT_DOUBLE_EQ(m.minX, 0);
  EXPECT_DOUBLE_EQ(m.maxX, 20);
  EXPECT_DOUBLE_EQ(m.maxY, 9);
  EXPECT_DOUBLE_EQ(m.regions[1].label.x, 16);
  EXPECT_DOUBLE_EQ(m.regions[1].label.y, 2.5);
  EXPECT_EQ(MapScaleColor(m.regions[0], m.maxValue), MapScaleAt(1));
  EXPECT_EQ(MapScaleColor(m.regions[1], m.maxValue), kMapNoValueColor);  // 0: no documents
  EXPECT_EQ(MapScaleColor(m.regions[2], m.maxValue), kMapNoValueColor);
  EXPECT_FALSE(MapScaleAt(0.5) == MapScaleAt(1));
}

TEST(MapPreviewData, LabelsLieInsideConcaveRegions) {
  // A U whose centroid falls into its gap, and a square with a hole.
  const MapRing u = {{0, 0}, {0, 10}, {2, 10}, {2, 2}, {8, 2}, {8, 10}, {10, 10}, {10, 0}, {0, 0}};
  const MapPoint inU = RegionLabelPoint({u});
  EXPECT_TRUE(PointInRings({u}, inU)) << inU.x << "," << inU.y;
  const std::vector<MapRing> holed = {{{0, 0}, {0, 9}, {9, 9}, {9, 0}, {0, 0}},
                                      {{3, 3}, {6, 3}, {6, 6}, {3, 6}, {3, 3}}};
  const MapPoint inHoled = RegionLabelPoint(holed);
  EXPECT_TRUE(PointInRings(holed, inHoled)) << inHoled.x << "," << inHoled.y;
  EXPECT_FALSE(PointInRings(holed, {4.5, 4.5}));
}

}  // namespace
}  // namespace vardex

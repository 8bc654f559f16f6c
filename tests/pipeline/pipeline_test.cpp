// The whole analysis run on the bundled sample and on broken inputs.
#include "pipeline/pipeline.h"
#include "shell/project_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "corpus/binary_doc.h"
#include "corpus/fg_stream_data.h"
#include "corpus/word_forms.h"
#include "corpus/word_map_index.h"
#include "platform/codepage.h"
#include "results/dbf_table.h"
#include "results/map_export.h"
#include "results/result_fixtures.h"
#include "results/result_grid.h"
#include "test_support.h"

namespace vardex {
namespace {
namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFile;

PipelineOptions BaseOptions(const fs::path& outDir) {
  PipelineOptions o;
  o.outDir = outDir.string();
  o.analyserDir = VARDEX_BIN_DIR;
  o.engineFile = std::string(VARDEX_BIN_DIR) + "/libgibbsldacore.so";
  o.stopWordDir = std::string(VARDEX_TEST_DATA_DIR) + "/stopwords";
  o.iters = 200;
  o.hdpIters = 5;
  o.topWords = 8;
  return o;
}

std::set<std::string> ListFiles(const fs::path& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    names.insert(it->path().filename().string());
  return names;
}

// The month of a timeline point ("3/1/2024" under en_US) as the topic table
// writes it ("2024-03-01").
std::string IsoMonthOfUsDate(const std::string& usDate) {
  int m = 0, d = 0, y = 0;
  if (std::sscanf(usDate.c_str(), "%d/%d/%d", &m, &d, &y) != 3) return {};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-01", y, m);
  return buf;
}

TEST(Pipeline, SampleFolderRunsEveryStepIntoOneFolder) {
  TempDir tmp;
  PipelineOptions o = BaseOptions(tmp.path() / "out");
  o.folder = std::string(VARDEX_TEST_DATA_DIR) + "/sample";
  o.crosstabField = 2;  // the region
  std::vector<std::string> steps, reported;
  int progressCalls = 0, stepCount = 0;
  PipelineObserver obs;
  obs.onStep = [&](int step, int steps_, const std::string& title) {
    if (stepCount == 0) stepCount = steps_;
    EXPECT_EQ(steps_, stepCount);
    EXPECT_EQ(step, static_cast<int>(steps.size()) + 1);
    steps.push_back(title);
    // Every step's lines come before the next step begins.
    if (step > 1) EXPECT_NE(reported.back().find("time: "), std::string::npos) << title;
  };
  obs.onReport = [&](const std::string& line) { reported.push_back(line); };
  obs.onProgress = [&](int p) {
    EXPECT_GE(p, 0);
    EXPECT_LE(p, 100);
    ++progressCalls;
  };
  PipelineResult r = RunPipeline(o, obs);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error;
  EXPECT_EQ(static_cast<int>(steps.size()), stepCount);
  EXPECT_GT(progressCalls, stepCount);
  EXPECT_EQ(reported, r.report);

  // Every word goes to the analyser of its letters: both analysers run, and
  // the sample's documents are each of one language.
  EXPECT_EQ(r.sourceFiles, 100);
  EXPECT_GT(r.russianWords, 1000);
  EXPECT_GT(r.englishWords, 1000);
  EXPECT_EQ(r.mixedDocuments, 0);
  EXPECT_EQ(r.analysers, "mystem + porterstem");
  EXPECT_EQ(r.documents, 100);
  EXPECT_EQ(r.documentsMissing, 0);
  EXPECT_GT(r.uniqueWords, r.vocabularyKept);
  EXPECT_GT(r.wordsRemoved, 0);
  EXPECT_EQ(r.ldaDocuments, 100);
  EXPECT_EQ(r.ldaVocabulary, r.vocabularyKept);
  EXPECT_EQ(r.ldacLines, 100);
  EXPECT_EQ(r.hdpSweeps, 5);
  EXPECT_GT(r.hdpTopics, 0);
  ASSERT_EQ(r.topics.size(), 10u);
  for (const auto& t : r.topics) {
    ASSERT_EQ(t.size(), 8u);
    for (size_t i = 1; i < t.size(); ++i) EXPECT_GE(t[i - 1].prob, t[i].prob);
  }

  const fs::path out = tmp.path() / "out";
  const auto files = ListFiles(out);
  for (const char* name :
       {"corpus.vdlda", "corpus_vocab.vdlda", "freq_calc.bin", "stopwords.txt", "corpus_clean.vdlda",
        "corpus_clean_phi.bin", "corpus_clean_theta.bin", "topics.txt", "vd_phi_sort_3.bin", "vd_theta_sort_4.bin",
        "vd_phi_sort_3.csv", "vd_theta_sort_4.csv", "corpus_clean.ldac", "corpus_clean.lex", "hdp", "project.vdproj"})
    EXPECT_TRUE(files.count(name)) << name;
  for (const char* name : {"train.log", "final.info", "final.topics", "final.ds.csv"})
    EXPECT_TRUE(fs::exists(out / "hdp" / name)) << name;
  // The overview of the LDA run: a heading and one line per topic (this
  // program has no map painter, so there is no map.png).
  const std::string overview = test::ReadFile(out / "overview" / "topics.csv");
  EXPECT_EQ(overview.rfind("topic,share,x,y,label,top_words,suggested_label,frex_words\r\n", 0), 0u);
  EXPECT_EQ(std::count(overview.begin(), overview.end(), '\n'), 11);
  EXPECT_FALSE(fs::exists(out / "overview" / "map.png"));
  // The same overview for a spreadsheet: a ZIP archive (an .xlsx) with its two sheets.
  const std::string xlsx = test::ReadFile(out / "overview.xlsx");
  EXPECT_EQ(xlsx.rfind("PK\x03\x04", 0), 0u);
  EXPECT_NE(xlsx.find("xl/worksheets/sheet3.xml"), std::string::npos);  // topics, documents, crosstab
  EXPECT_NE(test::ReadFile(out / "overview" / "index.html").find("<input type=\"range\" id=\"lambda\""),
            std::string::npos);
  // Sentiment: the dictionary, the scored sorted Theta, the topic table, and
  // the points (and, with the chart program of the GUI build, the picture)
  // of one month timeline per topic.
  const bool pictures = fs::exists(fs::path(VARDEX_BIN_DIR) / "vardex-chart");
  for (const char* name : {"sentiment_dict.bin", "vd_theta_sort_4.bin", "topic_sentiment.csv", "document_polarity.csv"})
    EXPECT_TRUE(files.count(name)) << name;
  for (int k = 1; k <= 10; ++k) {
    EXPECT_TRUE(files.count("timeline_topic_" + std::to_string(k) + ".csv")) << k;
    if (pictures) EXPECT_TRUE(files.count("timeline_topic_" + std::to_string(k) + ".png")) << k;
  }
  // Every file the run lists is there.
  for (const auto& [file, what] : r.files) EXPECT_TRUE(fs::exists(file)) << file << " (" << what << ")";
  // The sorted Theta, rewritten with its scores, is listed once; + 1 the topic
  // table by month and region (its heat maps need the painter of vardex-cli),
  // + 1 the document table.
  EXPECT_EQ(r.files.size(), 16u + 4u + 2u + 10u + (pictures ? 10u : 0u) + 3u + 1u + 1u +
                                2u);  // + 3 of the topic stability, + 2 overview.xlsx and index.html
  // One line per document, its counts and its polarity consistent: +1 with
  // positive tokens alone, -1 with negative ones alone, 0 with none.
  const auto docTable = test::ParseCsv(test::ReadFile(out / "document_polarity.csv"));
  ASSERT_EQ(docTable.size(), 101u);
  EXPECT_EQ(docTable[0], (std::vector<std::string>{"document", "positive", "negative", "negated", "tokens", "polarity",
                                                   "coverage"}));
  int withWords = 0;
  for (size_t i = 1; i < docTable.size(); ++i) {
    ASSERT_EQ(docTable[i].size(), 7u) << i;
    EXPECT_EQ(docTable[i][0], std::to_string(i));
    const int pos = std::stoi(docTable[i][1]), neg = std::stoi(docTable[i][2]), tokens = std::stoi(docTable[i][4]);
    EXPECT_LE(pos + neg, tokens) << i;
    EXPECT_LE(std::stoi(docTable[i][3]), pos + neg) << i;
    const double polarity = std::stod(docTable[i][5]);
    EXPECT_LE(std::fabs(polarity), 1.0) << i;
    if (pos + neg == 0) EXPECT_EQ(polarity, 0.0) << i;
    if (neg == 0 && pos > 0) EXPECT_EQ(polarity, 1.0) << i;
    if (pos == 0 && neg > 0) EXPECT_EQ(polarity, -1.0) << i;
    withWords += pos + neg > 0 ? 1 : 0;
  }
  EXPECT_GT(withWords, 50);
  EXPECT_TRUE(files.count("crosstab.csv"));
  // The topics' polarities spread, each within its interval.
  const auto topicTable = test::ParseCsv(test::ReadFile(out / "topic_sentiment.csv"));
  ASSERT_EQ(topicTable.size(), 11u);
  EXPECT_EQ(topicTable[0], (std::vector<std::string>{"topic", "polarity", "low", "high", "coverage", "documents"}));
  std::set<std::string> polarities;
  for (size_t k = 1; k < topicTable.size(); ++k) {
    ASSERT_EQ(topicTable[k].size(), 6u);
    const double p = std::stod(topicTable[k][1]), low = std::stod(topicTable[k][2]), high = std::stod(topicTable[k][3]);
    EXPECT_LE(low, p + 1e-4) << k;
    EXPECT_GE(high, p - 1e-4) << k;
    EXPECT_LT(low, high) << k;
    EXPECT_GT(std::stod(topicTable[k][4]), 0) << k;  // every topic's documents hold dictionary words
    EXPECT_GT(std::stoi(topicTable[k][5]), 1) << k;
    polarities.insert(topicTable[k][1]);
  }
  EXPECT_GE(polarities.size(), 8u);
  // The topic table by month and region: its masses of a topic summed over
  // the regions of a month are the topic's timeline point for the month (the
  // timelines read the 100 most probable documents, all the sample's).
  const auto crosstab = test::ParseCsv(test::ReadFile(out / "crosstab.csv"), ',');
  ASSERT_GT(crosstab.size(), 10u);
  EXPECT_EQ(crosstab[0], (std::vector<std::string>{"topic", "period", "value", "mass", "documents", "polarity",
                                                   "coverage", "share"}));
  std::map<std::pair<int, std::string>, double> monthMass;
  std::set<std::string> regions;
  for (size_t i = 1; i < crosstab.size(); ++i) {
    ASSERT_EQ(crosstab[i].size(), 8u) << i;
    monthMass[{std::stoi(crosstab[i][0]), crosstab[i][1]}] += std::stod(crosstab[i][3]);
    regions.insert(crosstab[i][2]);
    EXPECT_FALSE(crosstab[i][1].empty());  // every sample document is dated
    EXPECT_FALSE(crosstab[i][5].empty());  // and has a polarity
  }
  EXPECT_EQ(regions.size(), 10u);
  for (int k = 1; k <= 10; ++k) {
    const auto points = test::ParseCsv(test::ReadFile(out / ("timeline_topic_" + std::to_string(k) + ".csv")));
    ASSERT_GT(points.size(), 1u);
    int months = 0;
    for (size_t i = 1; i < points.size(); ++i) {
      const std::string month = IsoMonthOfUsDate(points[i][0]);
      const double value = std::stod(points[i][1]);
      const auto it = monthMass.find({k, month});
      EXPECT_NEAR(it == monthMass.end() ? 0.0 : it->second, value, 1e-6) << "topic " << k << " " << month;
      months += value > 0 ? 1 : 0;
    }
    int cellMonths = 0;
    for (const auto& [key, mass] : monthMass) cellMonths += key.first == k ? 1 : 0;
    EXPECT_EQ(cellMonths, months) << k;
  }
  // The sample's dates span 2023 and 2024; the months are dated in the
  // user's short date format (en_US here).
  const std::string points = test::ReadFile(out / "timeline_topic_1.csv");
  EXPECT_EQ(points.rfind("period;value\r\n", 0), 0u);
  EXPECT_GE(std::count(points.begin(), points.end(), '\n'), 2);
  EXPECT_NE(points.find("/1/202"), std::string::npos) << points;
  // Topic stability: every topic matched once with a topic of the run with the next seed.
  ASSERT_EQ(r.stability.size(), 10u);
  std::set<int> partners;
  for (const auto& p : r.stability) {
    partners.insert(p.topic2);
    EXPECT_GE(p.similarity, 0.0);
    EXPECT_LE(p.similarity, 100.0);
    EXPECT_GE(p.jaccard, 0.0);
    EXPECT_LE(p.jaccard, 1.0);
  }
  EXPECT_EQ(partners.size(), 10u);
  for (const char* name : {"word_topics_seed1.csv", "word_topics_seed2.csv", "one_to_one.csv", "joint_dic.bin"})
    EXPECT_TRUE(fs::exists(out / "stability" / name)) << name;
  EXPECT_EQ(test::ReadFile(out / "stability" / "one_to_one.csv").rfind("topic1;topic2;similarity;jaccard\r\n", 0), 0u);
  // The document number of every LDA-C line, and HDP's topics by document number.
  const std::string ids = test::ReadFile(out / "corpus_clean.ids");
  EXPECT_EQ(std::count(ids.begin(), ids.end(), '\n'), 100);
  const std::string table = test::ReadFile(out / "hdp" / "documents.csv");
  EXPECT_EQ(table.rfind("document;tokens;topic;topic tokens;topics\r\n", 0), 0u);
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 101);
  for (const auto& [file, what] : r.files) EXPECT_TRUE(fs::exists(file)) << file;
  // The project file names the cleaned corpus with its Phi and Theta.
  TProject project;
  ASSERT_TRUE(ReadProjectFile((out / "project.vdproj").string(), project));
  EXPECT_EQ(project.corpus, (out / "corpus_clean.vdlda").string());
  EXPECT_EQ(project.phi, (out / "corpus_clean_phi.bin").string());
  EXPECT_EQ(project.theta, (out / "corpus_clean_theta.bin").string());
  EXPECT_FALSE(project.bigArtm);

  // The cleaned vocabulary holds none of the stop words, in the forms the
  // analysers give them ("was" -> "wa", "this" -> "thi", "после" -> "посол").
  TBinaryDoc clean((out / "corpus_clean.vdlda").string(), false);
  std::vector<TWordAndFreq> wm;
  ASSERT_TRUE(ReadWordMap(clean, wm));
  std::set<std::string> words, shown;
  TWordForms forms;
  ASSERT_TRUE(forms.Read(clean));
  for (const auto& e : wm) {
    words.insert(GetWordText(e));
    shown.insert(forms.Shown(e));
  }
  // The stems are the words' identity; people read the words.
  EXPECT_EQ(forms.Shown("telescop"), "telescope");
  for (const char* w : {"the", "wa", "thi", "and", "\xE8" /* и */, "\xE2" /* в */}) EXPECT_FALSE(words.count(w)) << w;
  EXPECT_TRUE(words.count("telescop"));
  EXPECT_TRUE(words.count(Utf8ToCp1251("телескоп")));
  EXPECT_FALSE(words.count(Utf8ToCp1251("посол")));

  // The sorted Phi holds every word of the vocabulary in each of the ten
  // topic columns, the sorted Theta every document; the first data line of
  // the word export names a vocabulary word and a probability for every
  // topic, the document export a document number.
  TResultTable phi, theta;
  ASSERT_TRUE(phi.Open((out / "vd_phi_sort_3.bin").string()));
  ASSERT_TRUE(theta.Open((out / "vd_theta_sort_4.bin").string()));
  EXPECT_EQ(phi.ColCount(), 10);
  EXPECT_EQ(phi.VisibleRowCount(), r.vocabularyKept);
  EXPECT_EQ(theta.ColCount(), 10);
  EXPECT_EQ(theta.VisibleRowCount(), 100);
  for (const char* name : {"vd_phi_sort_3.csv", "vd_theta_sort_4.csv"}) {
    const auto lines = test::ParseCsv(test::ReadFile(out / name));
    ASSERT_GT(lines.size(), 10u) << name;
    for (const auto& fields : lines) ASSERT_EQ(fields.size(), 20u) << name;
    if (std::string(name) == "vd_phi_sort_3.csv") {
      EXPECT_EQ(lines[0][0], "1");
      EXPECT_EQ(lines[0][1], "prob");
      for (size_t c = 0; c < 20; c += 2) EXPECT_TRUE(shown.count(lines[1][c])) << lines[1][c];
      EXPECT_GT(std::stod(lines[1][1]), 0.001);
    } else {
      EXPECT_EQ(lines[0][0], "ID doc(Topic 1)");
      const int doc = std::stoi(lines[1][0]);
      EXPECT_TRUE(doc >= 1 && doc <= 100) << doc;
    }
  }

  // The same seed gives the same topics.
  PipelineOptions again = o;
  again.outDir = (tmp.path() / "again").string();
  again.hdpIters = 0;
  again.stability = false;
  PipelineResult r2 = RunPipeline(again);
  ASSERT_TRUE(r2.ok) << r2.error;
  ASSERT_EQ(r2.topics.size(), r.topics.size());
  for (size_t k = 0; k < r.topics.size(); ++k)
    for (size_t i = 0; i < r.topics[k].size(); ++i) EXPECT_EQ(r2.topics[k][i].word, r.topics[k][i].word);

  const std::string report = FormatPipelineReport(r, o);
  EXPECT_NE(report.find("Topic 10:"), std::string::npos);
  EXPECT_NE(report.find("телескоп"), std::string::npos);  // topics are printed in UTF-8
  EXPECT_NE(report.find("HDP: "), std::string::npos);
  // The overview lists every topic's suggested label beside its words.
  size_t suggestedLines = 0;
  for (size_t at = 0; (at = report.find("  -- suggested label: ", at)) != std::string::npos; ++at) ++suggestedLines;
  EXPECT_EQ(suggestedLines, 10u) << report;
  // Each topic's polarity beside its words, and a line per timeline.
  EXPECT_NE(report.find("Sentiment: "), std::string::npos);
  EXPECT_NE(report.find("  topic  polarity      low     high  coverage  documents  words\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find("Topics by period and field: "), std::string::npos) << report;
  EXPECT_NE(report.find("Timelines: documents by month of the date in metadata field 1"), std::string::npos);
  EXPECT_NE(report.find("Mean similarity of the matched topics: "), std::string::npos);
}

// The top topic of every row of a Theta file, by the row's original text.
std::map<std::string, int> TopTopicByText(const fs::path& theta) {
  TFGStreamData fg;
  EXPECT_TRUE(fg.OpenDataFile(theta.string(), true)) << theta;
  std::map<std::string, int> top;
  for (int row = 1; row < fg.RowCount(); ++row) {
    int best = 0;
    for (int k = 1; k + 23 < fg.ColCount(); ++k)
      if (fg.GetDataAsFloat(23 + k, row) > fg.GetDataAsFloat(23 + best, row)) best = k;
    top[fg.GetDataAsText(1, row)] = best;
  }
  return top;
}

TEST(Pipeline, ApplyToPlacesNewTextsInTheModelsTopics) {
  TempDir tmp;
  // New texts: four of the sample's own texts, a new one, and one of words
  // the model never saw; a date in field 1 for the timelines.
  std::string csv = "text;date\n";
  for (const char* name : {"ru_002", "ru_006", "en_004", "en_013"})
    csv += test::ReadFile(fs::path(VARDEX_TEST_DATA_DIR) / "sample" / (std::string(name) + ".txt")) + ";01.03.2025\n";
  csv += "Новый телескоп увидел далёкую планету и яркую звезду на орбите.;15.04.2025\n";
  csv += "Xqzv wqpl frnz.;20.04.2025\n";
  // (Texts end in a line break: the CSV reader takes it as the record's end.)
  for (size_t at = 0; (at = csv.find("\n;", at)) != std::string::npos;) csv.erase(at, 1);
  WriteFile(tmp.path() / "new.csv", csv);
  PipelineOptions o = BaseOptions(tmp.path() / "out");
  o.folder = std::string(VARDEX_TEST_DATA_DIR) + "/sample";
  o.applyTo = (tmp.path() / "new.csv").string();
  o.alpha = 0.1;  // short texts: each on few topics, so that a text's own topic is clear
  o.beta = 0.1;
  o.stability = false;
  o.hdpIters = 0;
  PipelineResult r = RunPipeline(o);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error;
  EXPECT_EQ(r.applyDocuments, 6);
  const fs::path out = tmp.path() / "out", apply = out / "apply";
  for (const char* name : {"corpus_clean.vdlda", "corpus_clean_theta.bin", "documents_topics.csv",
                           "vd_theta_sort_4.bin", "timeline_topic_1.csv", "timeline_topic_10.csv"})
    EXPECT_TRUE(fs::exists(apply / name)) << name;
  // The sample's own texts land in the topic the model gave them.
  const auto trained = TopTopicByText(out / "corpus_clean_theta.bin");
  const auto placed = TopTopicByText(apply / "corpus_clean_theta.bin");
  int same = 0;
  for (const auto& [text, topic] : placed) {
    const auto it = trained.find(text);
    if (it != trained.end()) same += it->second == topic;
  }
  EXPECT_EQ(same, 4);
  // The same stop words: none of the listed words is left in the new corpus.
  const std::string report = FormatPipelineReport(r, o);
  EXPECT_NE(report.find("New texts: " + o.applyTo + "\n"), std::string::npos) << report;
  EXPECT_NE(report.find("    stop words listed: " + std::to_string(r.stopWords) + " "), std::string::npos) << report;
  EXPECT_NE(report.find("  placed in the 10 topics of the model: 6 documents, "), std::string::npos) << report;
  EXPECT_NE(report.find("New texts' timelines: documents by month"), std::string::npos) << report;
  EXPECT_GT(r.applyTokensSkipped, 0);  // the made-up words
  const auto table = test::ParseCsv(test::ReadFile(apply / "documents_topics.csv"));
  EXPECT_EQ(table.size(), 7u);  // the header and six documents
  // New texts that are not there fail before anything runs.
  PipelineOptions missing = BaseOptions(tmp.path() / "out2");
  missing.folder = o.folder;
  missing.applyTo = (tmp.path() / "none").string();
  r = RunPipeline(missing);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "the new texts " + missing.applyTo + " do not exist");
  EXPECT_FALSE(fs::exists(tmp.path() / "out2" / "corpus.vdlda"));
}

// The words of a corpus's word map (8-bit).
std::set<std::string> WordMapWords(const fs::path& corpus) {
  TBinaryDoc doc(corpus.string(), false);
  std::vector<TWordAndFreq> wm(static_cast<size_t>(std::max(0, doc.GetLDAWordmapBinarySize())));
  if (!wm.empty()) EXPECT_TRUE(doc.GetLDAWordmapBinary(wm.data(), static_cast<int>(wm.size())));
  std::set<std::string> words;
  for (const auto& w : wm) words.insert(GetWordText(w));
  return words;
}

TEST(Pipeline, CollocationsAreJoinedInTheModelsCorpusAndInTheNewTexts) {
  TempDir tmp;
  // Each pair once among the new texts: joined because the source joined it.
  WriteFile(tmp.path() / "new.csv",
            "text;date\nАстрономы нашли новую чёрную дыру.;01.03.2025\nA black hole was found.;02.03.2025\n");
  PipelineOptions o = BaseOptions(tmp.path() / "out");
  o.folder = std::string(VARDEX_TEST_DATA_DIR) + "/sample";
  o.applyTo = (tmp.path() / "new.csv").string();
  o.collocations = true;
  o.collocationMinCount = 2;
  o.iters = 30;  // the topics do not matter here
  o.stability = false;
  o.hdpIters = 0;
  PipelineResult r = RunPipeline(o);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error;
  const std::string hole = Utf8ToCp1251("черный_дыра");
  const std::set<std::string> model = WordMapWords(tmp.path() / "out" / "corpus_vocab.vdlda");
  EXPECT_TRUE(model.count(hole));
  EXPECT_TRUE(model.count("black_hole"));
  int pairs = 0;
  std::set<std::string> stopSet;
  for (const char* l : {"ru", "en"}) {
    std::vector<std::string> stop;
    ASSERT_TRUE(LoadStopWordFile(std::string(VARDEX_TEST_DATA_DIR) + "/stopwords/" + l + ".txt", stop));
    stopSet.insert(stop.begin(), stop.end());
  }
  for (const std::string& w : model) {
    const size_t u = w.find('_');
    if (u == std::string::npos) continue;
    ++pairs;
    EXPECT_FALSE(stopSet.count(w.substr(0, u)) || stopSet.count(w.substr(u + 1))) << Cp1251ToUtf8(w);
  }
  EXPECT_EQ(pairs, r.collocations);
  const std::set<std::string> fresh = WordMapWords(tmp.path() / "out" / "apply" / "corpus_vocab.vdlda");
  EXPECT_TRUE(fresh.count(hole));
  EXPECT_TRUE(fresh.count("black_hole"));
  const std::string report = FormatPipelineReport(r, o);
  EXPECT_NE(report.find("  word pairs joined: " + std::to_string(r.collocations) +
                        " (npmi at least 0.50, met at least 2 times): "),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("    word pairs joined: " + std::to_string(r.collocations) + " (those of the model's corpus)"),
            std::string::npos)
      << report;
  // Off (the default): no pair.
  PipelineOptions off = BaseOptions(tmp.path() / "off");
  off.folder = o.folder;
  off.iters = 30;
  off.stability = false;
  off.hdpIters = 0;
  r = RunPipeline(off);
  ASSERT_TRUE(r.ok) << r.error;
  for (const std::string& w : WordMapWords(tmp.path() / "off" / "corpus_vocab.vdlda"))
    EXPECT_EQ(w.find('_'), std::string::npos) << Cp1251ToUtf8(w);
}

TEST(Pipeline, HtmlPagesGoByTheLettersOfTheirText) {
  // Russian help pages whose markup holds far more Latin letters than their
  // text holds Cyrillic ones, English pages, and a binary file among them.
  TempDir tmp;
  const fs::path src = tmp.path() / "pages";
  fs::create_directories(src);
  const std::string head =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"
      "<link rel=\"stylesheet\" type=\"text/css\" href=\"stylesheet-default.css\"></head><body>";
  const char* russian[] = {"Каталог пакетов и модуль ядра", "Данные сервера и текущий каталог",
                           "Настройка модуля и пакетов ядра"};
  for (int i = 0; i < 3; ++i)
    WriteFile(src / ("ru" + std::to_string(i) + ".txt"), head + "<p>" + russian[i] +
                                                             "</p><table><tr><td>модуль</td><td>"
                                                             "каталог</td></tr></table></body></html>");
  WriteFile(src / "en0.txt", head + "<p>The kernel module and the package catalogue</p></body></html>");
  WriteFile(src / "en1.txt", head + "<p>Server data in the current directory</p></body></html>");
  WriteFile(src / "blob.txt", std::string("\x7F"
                                          "ELF\0\0\0\0binary",
                                          14));
  PipelineOptions o = BaseOptions(tmp.path() / "out");
  o.folder = src.string();
  o.topics = 2;
  o.iters = 20;
  o.hdpIters = 2;
  PipelineResult r = RunPipeline(o);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error;
  EXPECT_GT(r.russianWords, 0);
  EXPECT_GT(r.englishWords, 0);
  EXPECT_EQ(r.analysers, "mystem + porterstem");
  EXPECT_EQ(r.documents, 5);  // the binary file is skipped and reported
  const std::string report = FormatPipelineReport(r, o);
  EXPECT_NE(report.find("1 binary files skipped"), std::string::npos) << report;
  TBinaryDoc clean((tmp.path() / "out" / "corpus_clean.vdlda").string(), false);
  std::vector<TWordAndFreq> wm;
  ASSERT_TRUE(ReadWordMap(clean, wm));
  std::set<std::string> words;
  for (const auto& e : wm) words.insert(GetWordText(e));
  for (const char* w : {"модуль", "каталог", "данные", "текущий"}) EXPECT_TRUE(words.count(Utf8ToCp1251(w))) << w;
  for (const char* w : {"http", "stylesheet", "css", "модулькаталог", "дать", "течь"})
    EXPECT_FALSE(words.count(Utf8ToCp1251(w))) << w;
}

TEST(Pipeline, ACorpusOfBothLanguagesGetsBothStopWordLists) {
  TempDir tmp;
  WriteFile(tmp.path() / "texts.csv",
            "text;author\nКошка и собака в доме;a\nThe cat and the dog in the house;b\n\"Собака, кошка; и дом\";c\n");
  PipelineOptions o = BaseOptions(tmp.path() / "out");
  o.csv = (tmp.path() / "texts.csv").string();
  o.lang = "ru";  // one analyser, but the texts hold both languages
  o.topics = 2;
  o.iters = 20;
  o.hdpIters = 0;
  PipelineResult r = RunPipeline(o);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error;
  EXPECT_EQ(r.documents, 3);  // LF line ends, a quoted text with ";"
  const std::string list = "\r\n" + test::ReadFile(tmp.path() / "out" / "stopwords.txt");
  for (const char* w : {"the", "and", "00000", "и", "в", "то"})
    EXPECT_NE(list.find("\r\n" + Utf8ToCp1251(w) + "\r\n"), std::string::npos) << w;
}

struct BadInputCase {
  const char* name;
  const char* failedStep;
  const char* errorPart;
};

TEST(Pipeline, BadInputsFailWithAClearMessageAndWriteNothing) {
  const BadInputCase cases[] = {
      {"missing folder", "Checking the source and the output folder", "does not exist"},
      {"empty folder", "Checking the source and the output folder",
       "holds no .txt, .html, .docx, .odt, .pdf, .xlsx or .ods files"},
      {"csv without records", "Import and lemmatization", "holds no records"},
      {"output folder not writable", "Checking the source and the output folder", "output folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    PipelineOptions o = BaseOptions(tmp.path() / "out");
    const std::string name = c.name;
    if (name == "missing folder") {
      o.folder = (tmp.path() / "nowhere").string();
    } else if (name == "empty folder") {
      fs::create_directories(tmp.path() / "empty");
      WriteFile(tmp.path() / "empty" / "notes.md", "not a text file");
      o.folder = (tmp.path() / "empty").string();
    } else if (name == "csv without records") {
      WriteFile(tmp.path() / "texts.csv", "text;author;date\r\n");
      o.csv = (tmp.path() / "texts.csv").string();
      o.lang = "en";
    } else {
      // A regular file stands where the output folder's parent should be.
      WriteFile(tmp.path() / "blocker", "x");
      o.outDir = (tmp.path() / "blocker" / "out").string();
      o.folder = std::string(VARDEX_TEST_DATA_DIR) + "/sample";
    }
    PipelineResult r = RunPipeline(o);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failedStep, c.failedStep);
    EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
    EXPECT_TRUE(r.files.empty());
    EXPECT_TRUE(ListFiles(o.outDir).empty());
    const std::string report = FormatPipelineReport(r, o);
    EXPECT_NE(report.find("FAILED at \"" + std::string(c.failedStep) + "\""), std::string::npos) << report;
  }
}

TEST(Pipeline, ALaterFailureLeavesTheFinishedFilesIntact) {
  TempDir tmp;
  PipelineOptions o = BaseOptions(tmp.path() / "out");
  o.folder = std::string(VARDEX_TEST_DATA_DIR) + "/sample";
  o.lang = "en";  // one analyser for everything
  o.engineFile = (tmp.path() / "no-engine.so").string();
  PipelineResult r = RunPipeline(o);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failedStep, "Gibbs LDA");
  EXPECT_NE(r.error.find("could not be loaded"), std::string::npos) << r.error;
  EXPECT_EQ(r.analysers, "porterstem");
  EXPECT_EQ(r.documents, 100);
  // Import, vocabulary and stop-word files stay and are complete corpora.
  ASSERT_EQ(r.files.size(), 5u);
  for (const char* name : {"corpus.vdlda", "corpus_vocab.vdlda", "corpus_clean.vdlda"}) {
    TBinaryDoc doc((tmp.path() / "out" / name).string(), false);
    EXPECT_EQ(doc.GetDocumentCount(), 100) << name;
  }
  TBinaryDoc clean((tmp.path() / "out" / "corpus_clean.vdlda").string(), false);
  EXPECT_EQ(clean.GetLDADocumentsBinaryCount(), 100);
  EXPECT_FALSE(fs::exists(tmp.path() / "out" / "corpus_clean_phi.bin"));
}

TEST(Pipeline, AMissingSorterStopsTheRunAfterTheModel) {
  // The programs' folder holds the English analyser but no sorter.
  TempDir tmp;
  const fs::path tools = tmp.path() / "tools";
  fs::create_directories(tools);
  fs::create_symlink(fs::path(VARDEX_BIN_DIR) / "porterstem", tools / "porterstem");
  PipelineOptions o = BaseOptions(tmp.path() / "out");
  o.folder = std::string(VARDEX_TEST_DATA_DIR) + "/sample";
  o.lang = "en";
  o.analyserDir = tools.string();
  o.iters = 20;
  PipelineResult r = RunPipeline(o);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failedStep, "Sorted results and exports");
  EXPECT_NE(r.error.find("sorter could not be started"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find((tools / "fastcpusort").string()), std::string::npos) << r.error;
  EXPECT_TRUE(fs::exists(tmp.path() / "out" / "corpus_clean_theta.bin"));
  for (const char* name :
       {"vd_phi_sort_3.bin", "vd_theta_sort_4.bin", "vd_phi_sort_3.csv", "vd_theta_sort_4.csv", "corpus_clean.ldac"})
    EXPECT_FALSE(fs::exists(tmp.path() / "out" / name)) << name;
  EXPECT_EQ(FormatPipelineReport(r, o).find("Sorted results:"), std::string::npos);
}

TEST(Pipeline, ADocumentLostInTheImportLeavesAGapThatTheLaterStepsTake) {
  TempDir tmp;
  const fs::path src = tmp.path() / "src";
  fs::create_directories(src);
  WriteFile(src / "a.txt", "The rocket launch was delayed by rain and wind");
  // A file that lists as a regular file but cannot be read: number 1 is lost.
  fs::create_symlink("/proc/self/mem", src / "b.txt");
  {
    std::ifstream probe("/proc/self/mem", std::ios::binary);
    char c;
    if (probe.read(&c, 1)) GTEST_SKIP() << "/proc/self/mem is readable here";
  }
  WriteFile(src / "c.txt", "The chef baked bread with butter and salt");
  PipelineOptions o = BaseOptions(tmp.path() / "out");
  o.folder = src.string();
  o.topics = 2;
  o.iters = 20;
  o.hdpIters = 0;
  o.stability = false;
  PipelineResult r = RunPipeline(o);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error;
  EXPECT_EQ(r.documents, 2);
  EXPECT_EQ(r.documentsMissing, 1);
  EXPECT_EQ(r.ldaDocuments, 3);  // by number: 0, the empty 1, and 2
}

TEST(Pipeline, ExplicitStopWordListAndSingleLanguageCsv) {
  TempDir tmp;
  // A CSV source: header, then text;author;date per line.
  WriteFile(tmp.path() / "posts.csv",
            "text;author;date\r\n"
            "The rocket launch was delayed by rain;ann;01.02.2023\r\n"
            "The rocket reached orbit after launch;bob;02.02.2023\r\n"
            "The chef baked bread with butter;cat;03.02.2023\r\n");
  WriteFile(tmp.path() / "stop.txt", "the\r\nwa\r\n\r\n  by  \r\n");
  PipelineOptions o = BaseOptions(tmp.path() / "out");
  o.csv = (tmp.path() / "posts.csv").string();
  o.stopWordFiles = {(tmp.path() / "stop.txt").string()};
  o.topics = 2;
  o.hdpIters = 2;
  PipelineResult r = RunPipeline(o);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error;
  EXPECT_EQ(r.analysers, "porterstem");  // "auto" on a Latin-only CSV
  EXPECT_EQ(r.documents, 3);
  EXPECT_EQ(r.stopWords, 3);
  EXPECT_EQ(r.wordsRemoved, 3 + 1 + 1);  // the x3, wa x1, by x1
  ASSERT_EQ(r.topics.size(), 2u);
}

TEST(Pipeline, ArtmStepWritesTheDictionariesAndOneExtraPhiPerField) {
  TempDir tmp;
  // text;field 1 (date);field 2 (city)
  WriteFile(tmp.path() / "posts.csv",
            "text;date;city\r\n"
            "The rocket launch was delayed by rain;01.02.2023;Boston\r\n"
            "The rocket reached orbit after launch;2023-02-02;Denver\r\n"
            "The chef baked bread with butter;03.02.2023 10:00;Boston\r\n"
            "Bread and butter for the chef;04.02.2023;\r\n"
            "The chef in New York baked bread;2023-02-04 09:00:00;New York\r\n");
  PipelineOptions o = BaseOptions(tmp.path() / "out");
  o.csv = (tmp.path() / "posts.csv").string();
  o.topics = 2;
  o.hdpIters = 2;
  o.artmFields = {2, 1};
  o.artmDateField = 1;
  o.artmIters = 20;
  PipelineResult r = RunPipeline(o);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error;
  ASSERT_EQ(r.artmDictionaries.size(), 2u);
  EXPECT_EQ(r.artmDictionaries[0], (std::pair<std::string, int>{"Field 1", 4}));
  // "New York" is one city; the two forms of 4 February are one date.
  EXPECT_EQ(r.artmDictionaries[1], (std::pair<std::string, int>{"Field 2", 3}));
  const std::set<std::string> files = ListFiles(tmp.path() / "out");
  for (const char* f : {"metadata.dwdict", "corpus_clean_bigartm.vdlda", "corpus_clean_bigartm_phi.bin",
                        "corpus_clean_bigartm_theta.bin", "corpus_clean_bigartm_phi1.bin",
                        "corpus_clean_bigartm_phi2.bin", "vd_phi_sort_3.bin", "vd_theta_sort_4.bin"})
    EXPECT_TRUE(files.count(f)) << f;
  // Every file the run lists is there.
  for (const auto& [file, what] : r.files) EXPECT_TRUE(fs::exists(file)) << file << " (" << what << ")";
  bool reported = false;
  for (const auto& line : r.report) reported |= line.rfind("ARTM: 2 topics, 20 iterations, 2 dictionaries", 0) == 0;
  EXPECT_TRUE(reported);
}

TEST(Pipeline, MapStepPutsATopicOnACopyOfTheMap) {
  TempDir tmp;
  const fs::path mapDir = fs::path(VARDEX_TEST_DATA_DIR) / "sample" / "map";
  PipelineOptions o = BaseOptions(tmp.path() / "out");
  o.folder = std::string(VARDEX_TEST_DATA_DIR) + "/sample";
  o.stability = false;
  o.mapFile = (mapDir / "regions.dbf").string();
  o.mapMatchFile = (mapDir / "regions_match.dbf").string();
  o.mapRegionField = 2;
  const auto before = fs::last_write_time(o.mapFile);
  PipelineResult r = RunPipeline(o);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error;
  EXPECT_EQ(fs::last_write_time(o.mapFile), before);  // the user's map is never written

  // Ten regions of the sample's documents, all on the map (some through the
  // matching table); the map's eleventh region keeps 0.
  const fs::path copy = tmp.path() / "out" / "map" / "regions.dbf";
  TDBFTable map(copy.string(), true);
  std::vector<std::string> values;
  ASSERT_TRUE(map.GetColumnAsText(kMapValueField, values));
  ASSERT_EQ(values.size(), 11u);
  int positive = 0;
  for (const std::string& v : values) positive += std::atof(v.c_str()) > 0;
  EXPECT_EQ(positive, 10);
  EXPECT_TRUE(fs::exists(tmp.path() / "out" / "map" / "regions.shp"));
  bool reported = false;
  for (const auto& line : r.report) reported |= line.find("Regions ident: 10. Regions count: 10") != std::string::npos;
  EXPECT_TRUE(reported);

  // A map table that is not there stops the run at this step.
  o.outDir = (tmp.path() / "out2").string();
  o.mapFile = (tmp.path() / "nowhere.dbf").string();
  r = RunPipeline(o);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failedStep, "Topic on a map");
  EXPECT_NE(r.error.find("nowhere.dbf"), std::string::npos) << r.error;
  EXPECT_FALSE(fs::exists(tmp.path() / "out2" / "map" / "nowhere.dbf"));
}

TEST(Pipeline, LetterCounts) {
  EXPECT_EQ(CountCyrillicLatin("abc", true), std::make_pair(0LL, 3LL));
  EXPECT_EQ(CountCyrillicLatin("Ёжик ran", true), std::make_pair(4LL, 3LL));
  EXPECT_EQ(CountCyrillicLatin(Utf8ToCp1251("Ёжик ran"), false), std::make_pair(4LL, 3LL));
  EXPECT_EQ(CountCyrillicLatin("12 34 !", true), std::make_pair(0LL, 0LL));
}

TEST(Pipeline, StopWordFilesInUtf8AreConvertedTo8BitText) {
  TempDir tmp;
  WriteFile(tmp.path() / "utf.txt", "\xEF\xBB\xBFи\r\n в \nthe\n\n");
  WriteFile(tmp.path() / "ansi.txt", Utf8ToCp1251("и\r\nв\r\n"));
  std::vector<std::string> a, b;
  ASSERT_TRUE(LoadStopWordFile(tmp.file("utf.txt"), a));
  ASSERT_TRUE(LoadStopWordFile(tmp.file("ansi.txt"), b));
  EXPECT_EQ(a, (std::vector<std::string>{Utf8ToCp1251("и"), Utf8ToCp1251("в"), "the"}));
  EXPECT_EQ(b, (std::vector<std::string>{Utf8ToCp1251("и"), Utf8ToCp1251("в")}));
  EXPECT_FALSE(LoadStopWordFile(tmp.file("missing.txt"), a));
}

TEST(Pipeline, BundledStopWordListsHoldBothForms) {
  // Each list holds the words and the analysers' forms of them (Porter stems
  // for English, mystem lemmas for Russian): one line of letters each, no
  // duplicates.
  for (const char* lang : {"en", "ru"}) {
    std::vector<std::string> words;
    ASSERT_TRUE(LoadStopWordFile(std::string(VARDEX_TEST_DATA_DIR) + "/stopwords/" + lang + ".txt", words));
    EXPECT_GT(words.size(), 100u);
    std::set<std::string> unique(words.begin(), words.end());
    EXPECT_EQ(unique.size(), words.size()) << lang;
  }
  std::vector<std::string> en;
  ASSERT_TRUE(LoadStopWordFile(std::string(VARDEX_TEST_DATA_DIR) + "/stopwords/en.txt", en));
  for (const char* word :
       {"wa", "thi", "becaus", "veri", "onli", "was", "this", "because", "very", "only", "is", "are"})
    EXPECT_NE(std::find(en.begin(), en.end(), word), en.end()) << word;
}

}  // namespace
}  // namespace vardex

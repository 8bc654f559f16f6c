// The good files the result readers need beside the one under test, made
// once per fuzz process in a folder of its own (removed at exit): a corpus
// of three documents with dates and regions in their metadata, a Phi, a
// Theta and both sorted files of two topics, a sentiment dictionary, the
// lists of words-docs and a map table in dBASE III.
#pragma once
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corpus/binary_doc.h"
#include "corpus/fg_stream_data.h"
#include "corpus/meta_block.h"
#include "corpus/word_id.h"

namespace vardex::fuzz {

// Builds a small, mutually consistent set of result files at construction and hands them out as
// plain path strings. The constructor writes everything in one pass, reusing the same three texts,
// dates and regions for the corpus and Theta, and the same four words across the Phi, sorted Phi
// and corpus. The sorted tables are typed in by hand, so they must change together with the
// formulas that fill the raw ones. Only the map table stays in memory, and its file appears when
// FreshMap is called. The destructor deletes the folder, so the paths die with the object.
class ResultFixtures {
public:
  ResultFixtures() {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/vardex-fuzz-results-XXXXXX";
    // mkdtemp replaces the X's in place, so the final folder name exists in templ only after this
    // call.
    if (!::mkdtemp(templ.data())) std::abort();
    dir = templ;
    corpus = dir + "/c.vdlda";
    phi = dir + "/c_phi.bin";
    theta = dir + "/c_theta.bin";
    sortedPhi = dir + "/vd_phi_sort_3.bin";
    sortedTheta = dir + "/vd_theta_sort_4.bin";
    dict = dir + "/dict.bin";
    topics = dir + "/topics.txt";
    words = dir + "/words.txt";
    out = dir + "/out";
    std::filesystem::create_directories(out);
    const char* texts[] = {"market price", "sea ship price", "market sea"};
    // Two date notations and one string that is no date; Moscow occurs twice, so one region
    // gathers two documents.
    const char* dates[] = {"05.03.2024", "2024-04-01", "not a date"};
    const char* regions[] = {"Moscow", "Kazan", "Moscow"};
    {
      // The inner scope ends the writer's life before the fixture is used; the blocks below do the
      // same.
      TBinaryDoc w(corpus, true);
      for (int i = 0; i < 3; ++i) {
        std::array<std::string, kMetaFieldCount> f{};
        f[0] = "author";
        f[1] = dates[i];
        f[2] = regions[i];
        const std::string meta = BuildMetaBlock(f);
        std::string lem;
        // Turns "market price" into "market{market} price{price} ". After the last word p lands on
        // the terminating zero, which ends the loop.
        for (const char* p = texts[i]; *p;) {
          const char* e = std::strchr(p, ' ');
          const std::string word = e ? std::string(p, e) : std::string(p);
          lem += word + "{" + word + "} ";
          p = e ? e + 1 : p + word.size();
        }
        w.AddDocuments(i, texts[i], lem, meta.data(), static_cast<int>(meta.size()));
      }
    }
    const std::vector<std::string> vocab = {"market", "price", "sea", "ship"};
    {
      TFGStreamData d;
      d.CreateNewDataFile(phi, 3, 4, 0);
      d.ColumnAdd(fgcText, 64, "Col_Word", "Word");
      for (int t = 1; t <= 2; ++t)
        d.ColumnAdd(fgcFloat, 4, "Col_Topic" + std::to_string(t), "Topic " + std::to_string(t));
      for (int r = 0; r < 4; ++r) {
        d.WriteText(0, r, vocab[static_cast<size_t>(r)]);
        // By row, topic 1 rises 0.1, 0.3, 0.5, 0.7 and topic 2 falls 0.7, 0.55, 0.4, 0.25.
        d.WriteFloat(1, r, 0.1f + 0.2f * static_cast<float>(r));
        d.WriteFloat(2, r, 0.7f - 0.15f * static_cast<float>(r));
      }
    }
    {
      TFGStreamData d;
      // 25 columns are 3 + 20 text columns and 2 topics; 4 rows are row 0 and three documents.
      d.CreateNewDataFile(theta, 25, 4, 0);
      d.ColumnAdd(fgcText, 16, "Col_DocID", "ID");
      d.ColumnAdd(fgcText, 64, "Col_OrigText", "Orig Text");
      d.ColumnAdd(fgcText, 64, "Col_Nick", "Nick");
      for (int f = 1; f <= 20; ++f)
        d.ColumnAdd(fgcText, 64, "Col_Field" + std::to_string(f), "Field " + std::to_string(f));
      for (int t = 1; t <= 2; ++t)
        d.ColumnAdd(fgcFloat, 4, "Col_Topic" + std::to_string(t), "Topic " + std::to_string(t));
      // Row 0 belongs to no document, so its text cells stay blank and document i goes to row i +
      // 1 with ID i + 1.
      for (int c = 0; c < 23; ++c) d.WriteText(c, 0, "");
      for (int i = 0; i < 3; ++i) {
        d.WriteText(0, i + 1, std::to_string(i + 1));
        d.WriteText(1, i + 1, texts[i]);
        d.WriteText(2, i + 1, "author");
        d.WriteText(3, i + 1, dates[i]);
        d.WriteText(4, i + 1, regions[i]);
        for (int c = 5; c < 23; ++c) d.WriteText(c, i + 1, "");
        d.WriteFloat(23, i + 1, 0.25f * static_cast<float>(i + 1));
        d.WriteFloat(24, i + 1, 1 - 0.25f * static_cast<float>(i + 1));
      }
      d.WriteFloat(23, 0, 0.75f);
      d.WriteFloat(24, 0, 0.25f);
    }
    // Each inner list is one topic's column, highest value first.
    WriteSorted(sortedPhi, {{"ship:0.7", "sea:0.5", "price:0.3", "market:0.1"},
                            {"market:0.7", "price:0.55", "sea:0.4", "ship:0.25"}});
    WriteSorted(sortedTheta, {{"3:0.75", "2:0.5", "1:0.25"}, {"1:0.75", "2:0.5", "3:0.25"}});
    {
      TFGStreamData d;
      d.CreateNewDataFile(dict, 5, 2, 0);
      for (int c = 0; c < 5; ++c) d.ColumnAdd(fgcInt, 4, "C" + std::to_string(c), "C" + std::to_string(c));
      // The word id is stored as a signed 32-bit value; "price" and "ship" get no entry, so
      // lookups can also miss.
      d.WriteInt(0, 0, static_cast<int32_t>(WordId("market")));
      d.WriteInt(1, 0, 2);
      d.WriteInt(0, 1, static_cast<int32_t>(WordId("sea")));
      d.WriteInt(1, 1, -1);
      for (int c = 2; c < 5; ++c)
        for (int r = 0; r < 2; ++r) d.WriteInt(c, r, 0);
    }
    std::ofstream(topics) << "1\n2\n";
    std::ofstream(words) << "market\nsea\n";
    mapBytes = MapTable({"Moscow", "Kazan"});
  }
  ~ResultFixtures() {
    // With an error code the removal reports failure without throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // A copy would delete the same folder a second time.
  ResultFixtures(const ResultFixtures&) = delete;
  ResultFixtures& operator=(const ResultFixtures&) = delete;

  // A fresh copy of the map table (the map export writes it in place).
  std::string FreshMap() const {
    // The name is the same every time, so a new call overwrites the table an earlier caller got.
    const std::string file = dir + "/map.dbf";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(mapBytes.data(), static_cast<std::streamsize>(mapBytes.size()));
    return file;
  }

  std::string dir, corpus, phi, theta, sortedPhi, sortedTheta, dict, topics, words, out;

private:
  static void WriteSorted(const std::string& file, const std::vector<std::vector<std::string>>& cells) {
    TFGStreamData d;
    // The first column sets the row count; the others need at least as many cells, or the loop
    // below reads past their end.
    const int rows = static_cast<int>(cells[0].size());
    d.CreateNewDataFile(file, static_cast<int>(cells.size()), rows, 0);
    for (size_t t = 0; t < cells.size(); ++t)
      d.ColumnAdd(fgcText, 48, "Col_Topic" + std::to_string(t + 1), "Topic " + std::to_string(t + 1));
    for (size_t c = 0; c < cells.size(); ++c)
      for (int r = 0; r < rows; ++r) d.WriteText(static_cast<int>(c), r, cells[c][static_cast<size_t>(r)]);
  }

  // dBASE III: six fields (ID N4, CODE C6, NAME C20, NAME_EN C20, COUNTRY C10, VALUE N8.2).
  static std::string MapTable(const std::vector<std::string>& names) {
    struct Field {
      const char* name;
      char type;
      uint8_t len, dec;
    };
    const Field fields[] = {{"ID", 'N', 4, 0},       {"CODE", 'C', 6, 0},     {"NAME", 'C', 20, 0},
                            {"NAME_EN", 'C', 20, 0}, {"COUNTRY", 'C', 10, 0}, {"VALUE", 'N', 8, 2}};
    const int n = 6;
    // Starts at 1 for the deletion flag: 1 + 4 + 6 + 20 + 20 + 10 + 8 = 69 bytes.
    uint16_t recSize = 1;
    for (const Field& f : fields) recSize = static_cast<uint16_t>(recSize + f.len);
    std::string b(32, '\0');
    b[0] = 3;
    const int32_t records = static_cast<int32_t>(names.size());
    std::memcpy(&b[4], &records, 4);
    // 32 + 32 * 6 + 1 = 225, the last byte being the 0x0D terminator; n must match the number of
    // fields.
    const uint16_t head = static_cast<uint16_t>(32 + 32 * n + 1);
    std::memcpy(&b[8], &head, 2);
    std::memcpy(&b[10], &recSize, 2);
    for (const Field& f : fields) {
      std::string d(32, '\0');
      std::memcpy(&d[0], f.name, std::strlen(f.name));
      d[11] = f.type;
      d[16] = static_cast<char>(f.len);
      d[17] = static_cast<char>(f.dec);
      b += d;
    }
    b += '\x0D';
    for (size_t r = 0; r < names.size(); ++r) {
      // The leading space marks the record as not deleted.
      std::string rec = " ";
      auto put = [&](const std::string& v, int len) {
        // Pads or cuts to exactly len bytes, so "1" becomes "1" and three spaces; the calls must
        // follow the order and widths of fields.
        rec += (v + std::string(static_cast<size_t>(len), ' ')).substr(0, static_cast<size_t>(len));
      };
      put(std::to_string(r + 1), 4);
      put("RU", 6);
      put(names[r], 20);
      put(names[r], 20);
      put("Russia", 10);
      put("0", 8);
      b += rec;
    }
    b += '\x1A';
    return b;
  }

  std::string mapBytes;
};

}  // namespace vardex::fuzz

// A folder of mixed bad input, imported as a whole: empty files, binary
// files, Windows-1251 and UTF-8 files with and without a byte-order mark, a
// large single file and some hundreds of small files. The corpus holds
// exactly the readable documents; the log counts the skipped ones by reason.
// (bench/bad_input_import.sh runs the same mix at full size.)
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "corpus/binary_doc.h"
#include "platform/codepage.h"
#include "platform/log.h"
#include "prep/import.h"
#include "standin_env.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(BadInputImport, MixedFolderGivesExactlyTheReadableDocuments) {
  test::StandinAnalysers analysers;
  test::TempDir src, out;
  const fs::path docs = src.path() / "docs";
  fs::create_directories(docs);
  auto put = [&](const std::string& name, const std::string& bytes) { test::WriteFile(docs / name, bytes); };

  // Skipped: three empty, two blank after cleaning, three binary.
  put("a_empty1.txt", "");
  put("a_empty2.txt", "");
  put("a_empty3.txt", "\xEF\xBB\xBF");          // a byte-order mark alone
  put("a_blank1.txt", " \r\n\t <p></p> \r\n");  // markup and spaces only
  put("a_blank2.txt", "&nbsp;&shy;");
  put("a_bin1.txt", std::string("\x7F"
                                "ELF\x02\x01\x01\0\0\0\0",
                                12));
  // Compressed data: bytes of every value, a control byte in ten.
  std::string packed;
  for (uint32_t x = 1; packed.size() < 3000;) packed += static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  put("a_bin2.txt", std::string("PK\x03\x04\x14\0\0\0\x08\0", 10) + packed);
  put("a_bin3.txt", "\x89PNG\r\n\x1A\n" + packed);
  // A text with a stray NUL is a text (the NUL a space).
  put("b_nul.txt", std::string("text with a", 11) + '\0' + "stray NUL");
  // Readable: the encodings, with and without a byte-order mark.
  put("b_cp1251.txt", Utf8ToCp1251("Привет из Windows-1251"));
  put("b_utf8.txt", "Привет из UTF-8");
  put("b_utf8bom.txt",
      "\xEF\xBB\xBF"
      "Привет с меткой порядка байтов");
  put("b_ascii.txt", "plain ascii words");
  // A large one (a few MB) and a few hundred small ones.
  std::string big;
  for (int i = 0; big.size() < 3u << 20; ++i) big += "word" + std::to_string(i % 1000) + (i % 12 == 11 ? ".\n" : " ");
  put("c_big.txt", big);
  constexpr int kSmall = 300;
  for (int i = 0; i < kSmall; ++i) put("d_" + std::to_string(10000 + i) + ".txt", "small text " + std::to_string(i));
  constexpr int kReadable = 5 + 1 + kSmall;

  OpenLog(out.path() / "log.txt");
  TCallQueue queue;
  const std::string corpus = out.file("corpus.vdlda");
  TImportCorpusWriter writer(corpus);
  auto worker = TImportWorker::Create(docs.string(), "-c -wl -e utf-8", "", kCodePageUtf, kStemRussian);
  worker->Synchronize = queue.AsSyncCall();
  worker->OnMystemAnsiReady = [&](void*, int docid, TBorrowedMemoryStream& orig, TBorrowedMemoryStream& lem,
                                  const TDocMetaData* md) {
    writer.OnMystemAnsiReady(docid, orig.View(), lem.View(), md);
  };
  bool done = false;
  worker->OnProgress = [&](void*, int, bool isDone) {
    if (isDone) done = writer.Finish();
  };
  worker->Start();
  queue.RunUntil([&] { return worker->Done(); });
  ASSERT_TRUE(worker->WaitFinished(30s));
  CloseLog();
  ASSERT_TRUE(done);

  const TImportStats st = worker->Stats();
  EXPECT_FALSE(worker->Stopped());
  EXPECT_EQ(st.documents, kReadable);
  EXPECT_EQ(st.delivered, kReadable);
  EXPECT_EQ(st.emptyFiles, 5);
  EXPECT_EQ(st.binaryFiles, 3);
  EXPECT_EQ(st.unreadableFiles, 0);
  EXPECT_EQ(st.analyserFailed + st.startFailed, 0);
  EXPECT_EQ(st.recodedFiles, 1);  // the Windows-1251 file in a UTF-8 import

  const std::string log = test::ReadFile(out.path() / "log.txt");
  for (const char* name : {"a_bin1.txt", "a_bin2.txt", "a_bin3.txt"})
    EXPECT_NE(log.find(std::string(name) + " is binary, skipped"), std::string::npos) << name;
  for (const char* name : {"a_empty1.txt", "a_empty2.txt", "a_empty3.txt", "a_blank1.txt", "a_blank2.txt"})
    EXPECT_NE(log.find(std::string(name) + " holds no text, skipped"), std::string::npos) << name;
  EXPECT_NE(log.find(std::to_string(kReadable) + " documents read, 8 files skipped (3 binary, 5 without text, "
                                                 "0 unreadable)"),
            std::string::npos)
      << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);

  // The documents take the numbers 0 .. kReadable - 1 in file-name order.
  TBinaryDoc doc(corpus, false);
  ASSERT_EQ(doc.GetDocumentCount(), kReadable);
  std::map<std::string, int> id{{"b_ascii", 0}, {"b_cp1251", 1},  {"b_nul", 2},
                                {"b_utf8", 3},  {"b_utf8bom", 4}, {"c_big", 5}};
  auto orig = [&](int docid) {
    std::string text, meta;
    EXPECT_TRUE(doc.GetOrigDocument(docid, text, meta)) << docid;
    return text;
  };
  EXPECT_EQ(orig(id["b_ascii"]), "plain ascii words");
  EXPECT_EQ(orig(id["b_nul"]), "text with a stray NUL");
  EXPECT_EQ(Cp1251ToUtf8(orig(id["b_cp1251"])), "Привет из Windows-1251");
  EXPECT_EQ(Cp1251ToUtf8(orig(id["b_utf8"])), "Привет из UTF-8");
  EXPECT_EQ(Cp1251ToUtf8(orig(id["b_utf8bom"])), "Привет с меткой порядка байтов");
  const std::string bigOrig = orig(id["c_big"]);
  EXPECT_EQ(bigOrig.substr(0, 16), "word0 word1 word");
  EXPECT_GT(bigOrig.size(), 3u << 20);
  EXPECT_EQ(orig(6), "small text 0");
  EXPECT_EQ(orig(kReadable - 1), "small text " + std::to_string(kSmall - 1));
  std::string lem;
  ASSERT_TRUE(doc.GetDocument(id["b_utf8bom"], lem));
  EXPECT_EQ(Cp1251ToUtf8(lem).find("\xEF\xBB\xBF"), std::string::npos);
  EXPECT_NE(Cp1251ToUtf8(lem).find("меткой{меткой}"), std::string::npos) << Cp1251ToUtf8(lem);
}

}  // namespace
}  // namespace vardex

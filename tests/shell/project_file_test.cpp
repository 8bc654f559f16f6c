// Project files: the element tree as written, reading back, relocation, and
// malformed, truncated or hostile files refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/project_file.h"
#include "test_support.h"

namespace vardex {
namespace {
namespace fs = std::filesystem;

// Saves, reads and relocates project files in a temporary folder, comparing the written text
// exactly and the fields read back one by one. The helpers here go around the project code, so a
// file's bytes can be inspected or made up independently of it. Reading must either fill the whole
// project or leave the caller's copy alone, and relocation is followed by a check that the named
// files exist.
std::string ReadAll(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
// closed before the caller goes on to read it.
void WriteAll(const std::string& f, const std::string& text) { std::ofstream(f, std::ios::binary) << text; }

TEST(ProjectFile, WritesTheElementsInOrderAndReadsThemBack) {
  test::TempDir dir;
  // The corpus name contains &, < and > to exercise escaping in both directions, and the empty
  // Theta name must still produce its element.
  TProject p{"/d/c & <x>.vdlda", "/d/c_phi.bin", "", "/d/sent.bin", false, "/d/words.bin", "/d/etn.bin"};
  ASSERT_TRUE(SaveProjectFile(dir.file("lda.vdproj"), p, false));
  EXPECT_EQ(ReadAll(dir.file("lda.vdproj")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VardexProject>\n"
            "  <LDAFileName>/d/c &amp; &lt;x&gt;.vdlda</LDAFileName>\n"
            "  <PhiFileName>/d/c_phi.bin</PhiFileName>\n"
            "  <ThetaFileName></ThetaFileName>\n</VardexProject>\n");
  TProject r;
  ASSERT_TRUE(ReadProjectFile(dir.file("lda.vdproj"), r));
  EXPECT_EQ(r.corpus, p.corpus);
  EXPECT_EQ(r.phi, p.phi);
  EXPECT_EQ(r.theta, "");
  EXPECT_EQ(r.sentDict, "");  // never written
  EXPECT_FALSE(r.bigArtm);

  // The last argument decides whether the BigARTM block is written, not the project's own flag:
  // p.bigArtm is false here, yet the file reads back as a BigARTM project. The save above passed
  // false and left out both dictionary names although p holds them.
  ASSERT_TRUE(SaveProjectFile(dir.file("artm.vdproj"), p, true));
  const std::string artm = ReadAll(dir.file("artm.vdproj"));
  EXPECT_NE(artm.find("<ThetaFileName></ThetaFileName>\n  <BigARTM>\n    <WordDict>/d/words.bin</WordDict>\n"
                      "    <EtnonimDict>/d/etn.bin</EtnonimDict>\n  </BigARTM>\n</VardexProject>"),
            std::string::npos)
      << artm;
  ASSERT_TRUE(ReadProjectFile(dir.file("artm.vdproj"), r));
  EXPECT_TRUE(r.bigArtm);
  EXPECT_EQ(r.wordDict, "/d/words.bin");
  EXPECT_EQ(r.etnonimDict, "/d/etn.bin");

  // A project written elsewhere: other spacing, a sentiment dictionary, absent elements.
  WriteAll(dir.file("other.vdproj"),
           "<?xml version=\"1.0\"?><!-- saved by hand --><VardexProject><ThetaFileName>/t</ThetaFileName>"
           "<SentDicFileName>/s.bin</SentDicFileName></VardexProject>");
  // r still holds the values of the previous read, so the empty corpus below shows that an absent
  // element clears its field instead of keeping the old name.
  ASSERT_TRUE(ReadProjectFile(dir.file("other.vdproj"), r));
  EXPECT_EQ(r.corpus, "");
  EXPECT_EQ(r.theta, "/t");
  EXPECT_EQ(r.sentDict, "/s.bin");
}

TEST(ProjectFile, MalformedTruncatedOrHostileFilesAreRefusedAndChangeNothing) {
  test::TempDir dir;
  const std::string good =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VardexProject><LDAFileName>/c</LDAFileName>"
      "<PhiFileName>/p</PhiFileName><ThetaFileName>/t</ThetaFileName></VardexProject>\n";
  // Each text breaks one thing: no content, no XML, a cut in the middle, a wrong root, a closing
  // tag that does not match, entity declarations, or sheer size. The entity b would expand to just
  // 60 characters, so that refusal is expected without a huge result. The last text is well-formed
  // with the right root, and only its 2,097,152 spaces speak against it.
  const std::string cases[] = {
      "", "not xml at all", good.substr(0, good.size() / 2),  // truncated
      "<?xml version=\"1.0\"?><OtherRoot><LDAFileName>/c</LDAFileName></OtherRoot>",
      "<?xml version=\"1.0\"?><VardexProject><LDAFileName>/c</PhiFileName></VardexProject>",
      // Entity expansion ("billion laughs") and an outside entity.
      "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
      "<VardexProject><LDAFileName>&b;</LDAFileName></VardexProject>",
      "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
      "<VardexProject><LDAFileName>&x;</LDAFileName></VardexProject>",
      "<VardexProject>" + std::string(2 << 20, ' ') + "</VardexProject>",  // far larger than a project
  };
  int n = 0;
  for (const std::string& text : cases) {
    const std::string f = dir.file("bad" + std::to_string(n++) + ".vdproj");
    WriteAll(f, text);
    // Every field starts with a recognisable value, so a reader that filled in part of the project
    // before failing would show up below.
    TProject p{"keep", "keep", "keep", "keep", true, "keep", "keep"};
    std::string error;
    EXPECT_FALSE(ReadProjectFile(f, p, &error)) << text.substr(0, 80);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(p.corpus, "keep");
    EXPECT_EQ(p.theta, "keep");
  }
  TProject p;
  EXPECT_FALSE(ReadProjectFile(dir.file("absent.vdproj"), p));
  // A folder can sometimes be opened like a file, so it is tried as well as a missing name.
  EXPECT_FALSE(ReadProjectFile(dir.path().string(), p));
}

TEST(ProjectFile, RelocationMovesTheNamesToTheProjectFolderWhenTheCorpusIsGone) {
  test::TempDir dir;
  fs::create_directories(dir.file("new"));
  fs::create_directories(dir.file("old"));
  // The new folder gets all four files, which matters for the second case too: a Phi file of the
  // right name lies there and must not be picked up.
  for (const char* f : {"new/c.vdlda", "new/c_phi.bin", "new/c_theta.bin", "new/sent.bin"}) WriteAll(dir.file(f), "x");
  const std::string project = dir.file("new/p.vdproj");

  // All moved together with the project file.
  TProject p{"/gone/c.vdlda", "/gone/c_phi.bin", "/gone/c_theta.bin", "/gone/sent.bin", false, "", ""};
  RelocateProject(project, p);
  EXPECT_EQ(p.corpus, dir.file("new/c.vdlda"));
  EXPECT_EQ(p.phi, dir.file("new/c_phi.bin"));
  EXPECT_EQ(p.theta, dir.file("new/c_theta.bin"));
  EXPECT_EQ(p.sentDict, dir.file("new/sent.bin"));
  EXPECT_TRUE(ProjectFilesExist(p));

  // The corpus at its stored place, the Phi file moved away: nothing moves, loading fails.
  WriteAll(dir.file("old/c.vdlda"), "x");
  WriteAll(dir.file("old/c_theta.bin"), "x");
  // The corpus still exists at its stored place, and that alone keeps the other names where they
  // are. Taking c_phi.bin from the new folder would pair files of two different places.
  p = {dir.file("old/c.vdlda"), dir.file("old/c_phi.bin"), dir.file("old/c_theta.bin"), "", false, "", ""};
  RelocateProject(project, p);
  EXPECT_EQ(p.phi, dir.file("old/c_phi.bin"));
  EXPECT_FALSE(ProjectFilesExist(p));

  // A sentiment dictionary found nowhere is dropped; one that exists stays.
  p = {dir.file("old/c.vdlda"), "", "", "/gone/none.bin", false, "", ""};
  // The sentiment dictionary is judged on its own: its name is cleared even though the corpus is
  // in place, and the project folder has no none.bin to offer instead.
  RelocateProject(project, p);
  EXPECT_EQ(p.sentDict, "");
  p.sentDict = dir.file("new/sent.bin");
  RelocateProject(project, p);
  EXPECT_EQ(p.sentDict, dir.file("new/sent.bin"));
}

TEST(ProjectFile, ASaveThatCannotBeWrittenFailsAndLeavesNoFile) {
  test::TempDir dir;
  std::string error;
  EXPECT_FALSE(SaveProjectFile(dir.file("no/such/folder/p.vdproj"), TProject{}, false, &error));
  EXPECT_FALSE(error.empty());
  // An empty folder also shows that saving does not create the missing parent folders.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace vardex

// The file history: front insertion, moves without duplicates, the maximum
// length, and names compared ignoring letter case.
#include <gtest/gtest.h>

#include "shell/file_history.h"

namespace vardex {
namespace {

std::vector<std::string> Names(int from, int to) {
  std::vector<std::string> v;
  for (int i = from; i <= to; ++i) v.push_back("/c/" + std::to_string(i) + ".vdlda");
  return v;
}

TEST(FileHistory, AddMovesExistingNamesAndDropsTheOldestBeyondTheMaximum) {
  std::vector<std::string> h = Names(1, 5);
  AddToHistory(h, 10, "/c/3.vdlda");  // the third entry goes to the front, once
  EXPECT_EQ(h, (std::vector<std::string>{"/c/3.vdlda", "/c/1.vdlda", "/c/2.vdlda", "/c/4.vdlda", "/c/5.vdlda"}));

  h = Names(1, 10);
  AddToHistory(h, 10, "/c/new.vdlda");  // an eleventh distinct corpus
  ASSERT_EQ(h.size(), 10u);
  EXPECT_EQ(h.front(), "/c/new.vdlda");
  EXPECT_EQ(h.back(), "/c/9.vdlda");

  std::vector<std::string> empty;
  AddToHistory(empty, 10, "/a");
  EXPECT_EQ(empty, std::vector<std::string>{"/a"});
  // A maximum of zero keeps nothing.
  std::vector<std::string> none;
  AddToHistory(none, 0, "/a");
  EXPECT_TRUE(none.empty());
}

TEST(FileHistory, NamesCompareIgnoringLetterCase) {
  std::vector<std::string> h = {"/Data/A.vdlda", "/x"};
  AddToHistory(h, 10, "/x");
  AddToHistory(h, 10, "/data/a.VDLDA");
  EXPECT_EQ(h, (std::vector<std::string>{"/Data/A.vdlda", "/x"}));  // the stored spelling stays

  struct Case {
    const char *a, *b;
    bool same;
  } cases[] = {
      {"/Корпус/Ёлка.vdlda", "/корпус/ёлка.VDLDA", true},
      {"/ÄRGER", "/ärger", true},
      {"/a", "/b", false},
      {"/a", "/a/", false},
      {"/\xff", "/\xdf", false},  // bytes outside UTF-8 compare as they are
  };
  for (const Case& c : cases) EXPECT_EQ(SameFileNameIgnoringCase(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(FileHistory, MoveToFrontKeepsTheOthersInOrder) {
  std::vector<std::string> h = Names(1, 4);
  MoveHistoryEntryToFront(h, "/C/4.VDLDA");
  EXPECT_EQ(h, (std::vector<std::string>{"/c/4.vdlda", "/c/1.vdlda", "/c/2.vdlda", "/c/3.vdlda"}));
  MoveHistoryEntryToFront(h, "/absent");
  EXPECT_EQ(h.size(), 4u);
  EXPECT_EQ(HistoryIndexOf(h, "/c/2.VDLDA"), 2);
  EXPECT_EQ(HistoryIndexOf(h, "/absent"), -1);
}

}  // namespace
}  // namespace vardex

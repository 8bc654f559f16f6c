/*
 * Runs small system programs through TChildProcess to check how arguments, input, output, time
 * limits and exit states pass between parent and child. Communicate feeds and drains the child
 * together, while the last test reads its output piece by piece. A time-out leaves the child
 * running, so the caller has to kill it and then wait for it.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>

#include "platform/process.h"

namespace vardex {
namespace {

using namespace std::chrono_literals;

TEST(SplitCommandLine, BlanksAndQuotes) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitCommandLine("-c -wl -e  utf-8"), (V{"-c", "-wl", "-e", "utf-8"}));
  EXPECT_EQ(SplitCommandLine("  "), V{});
  // Runs of blanks give no argument, but a quoted empty pair gives an empty one.
  EXPECT_EQ(SplitCommandLine("a \"b c\" \"\" d"), (V{"a", "b c", "", "d"}));
  // Shell syntax means nothing: it reaches the program as plain text.
  EXPECT_EQ(SplitCommandLine("-c; rm -rf / $(x) `y` >f"), (V{"-c;", "rm", "-rf", "/", "$(x)", "`y`", ">f"}));
}

TEST(ChildProcess, ArgumentsReachTheProgramUntouched) {
  TChildProcess p;
  // Only double quotes group words, so the single quotes around the star are printed too.
  ASSERT_TRUE(p.Start("/bin/echo", SplitCommandLine("a;b $(echo x) '*'"), {}));
  std::string out;
  EXPECT_EQ(p.Communicate("", out, std::chrono::steady_clock::now() + 10s), TChildProcess::IoResult::Finished);
  EXPECT_EQ(out, "a;b $(echo x) '*'\n");
  EXPECT_EQ(p.Wait(), 0);
  EXPECT_TRUE(p.ExitedNormally());
}

TEST(ChildProcess, LargeInputAndOutputDoNotDeadlock) {
  TChildProcess p;
  ASSERT_TRUE(p.Start("/bin/cat", {}, {}));
  std::string in(5 << 20, 'x');  // beyond both pipe buffers
  // The varying bytes would reveal lost or reordered chunks, which a uniform string would hide.
  for (size_t i = 0; i < in.size(); i += 997) in[i] = static_cast<char>('a' + i % 26);
  std::string out;
  EXPECT_EQ(p.Communicate(in, out, std::chrono::steady_clock::now() + 60s), TChildProcess::IoResult::Finished);
  EXPECT_EQ(out, in);
}

TEST(ChildProcess, MissingProgramDoesNotStart) {
  TChildProcess p;
  std::string err;
  EXPECT_FALSE(p.Start("/nonexistent/analyser", {}, {}, &err));
  EXPECT_FALSE(p.Started());
  EXPECT_NE(err.find("/nonexistent/analyser"), std::string::npos);
}

TEST(ChildProcess, TimeOutKillAndWait) {
  TChildProcess p;
  TChildProcess::Options opt;
  opt.niceIncrement = 5;
  ASSERT_TRUE(p.Start("/bin/sleep", {"30"}, opt));
  std::string out;
  EXPECT_EQ(p.Communicate("", out, std::chrono::steady_clock::now() + 200ms), TChildProcess::IoResult::TimedOut);
  // No status yet: the time-out did not end the child.
  EXPECT_FALSE(p.WaitFor(10ms).has_value());
  EXPECT_TRUE(p.Kill());
  auto st = p.WaitFor(10s);
  ASSERT_TRUE(st.has_value());
  EXPECT_TRUE(WIFSIGNALED(*st));
  EXPECT_FALSE(p.ExitedNormally());
}

TEST(ChildProcess, ChildThatStopsReadingDoesNotKillTheParent) {
  TChildProcess p;
  ASSERT_TRUE(p.Start("/bin/true", {}, {}));
  // Waiting first makes sure the reading end is gone before the write.
  p.Wait();
  EXPECT_FALSE(p.WriteAll(std::string(1 << 20, 'x')));  // EPIPE, no SIGPIPE death
  std::string out;
  EXPECT_EQ(p.Communicate(std::string(1 << 20, 'y'), out, std::chrono::steady_clock::now() + 10s),
            TChildProcess::IoResult::Finished);
}

TEST(ChildProcess, BlockingAndTimedReads) {
  TChildProcess p;
  ASSERT_TRUE(p.Start("/bin/sh", {"-c", "printf abc; sleep 0.3; printf def"}, {}));
  p.CloseStdin();
  char buf[16];
  EXPECT_EQ(p.ReadFor(buf, sizeof buf, 5s), 3);
  EXPECT_EQ(std::string(buf, 3), "abc");
  // The shell is still in its 0.3 second sleep: -2 means no data in time, whereas 0 below means
  // end of output.
  EXPECT_EQ(p.ReadFor(buf, sizeof buf, 1ms), -2);
  EXPECT_EQ(p.Read(buf, sizeof buf), 3);
  EXPECT_EQ(std::string(buf, 3), "def");
  EXPECT_EQ(p.Read(buf, sizeof buf), 0);
  EXPECT_EQ(p.Wait(), 0);
}

}  // namespace
}  // namespace vardex

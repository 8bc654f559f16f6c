// A stand-in for the morphological analysers in tests and benchmarks. It
// speaks their protocol: reads its input up to the byte 0x1A (or the end),
// copies it to its output and writes {lemma} after each word (the lemma is
// the word with ASCII letters lowered). Directives inside the text change
// its behaviour for that document:
//   @sleep=N@   wait N milliseconds before answering
//   @wait=NAME@ wait until the file NAME exists in the state folder
//   @silent@    write nothing
//   @crash@     write half the output, then abort
//   @fail@      write an error message and exit with code 3
//   @hang@      write the output and never close it
//   @exit=N@    write the output, then exit with code N
//   @endless@   write the output, then "y" lines without end
//   @spawn@     start a child that never ends (its pid in the state file
//               "child"), then hang
// The environment variable STANDIN_MODE gives the same for every run, for
// tests of whole programs: "noread" (exit at once, reading nothing),
// "garbage" (answer with bytes that hold no analysis), "endless",
// "crash-every=N" (every N-th run, counted in the state folder, crashes).
// Options of its own (before the analyser parameters; the environment
// variable STANDIN_STATE gives the same):
//   --state=DIR  folder for the files above and for the bookkeeping: every
//                run appends its parameters to DIR/args.txt and keeps the
//                number of runs alive at once in DIR/running (max in DIR/max)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::string g_state;

std::string ReadFileText(const std::string& p) {
  std::string s;
  if (FILE* f = std::fopen(p.c_str(), "rb")) {
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}

void WriteFileText(const std::string& p, const std::string& s) {
  if (FILE* f = std::fopen(p.c_str(), "wb")) {
    std::fwrite(s.data(), 1, s.size(), f);
    std::fclose(f);
  }
}

// Adds delta to the count of live runs and keeps the maximum, under a lock.
void CountRunning(int delta) {
  if (g_state.empty()) return;
  int fd = ::open((g_state + "/lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ::flock(fd, LOCK_EX);
  int cur = std::atoi(ReadFileText(g_state + "/running").c_str()) + delta;
  WriteFileText(g_state + "/running", std::to_string(cur));
  int mx = std::atoi(ReadFileText(g_state + "/max").c_str());
  if (cur > mx) WriteFileText(g_state + "/max", std::to_string(cur));
  ::flock(fd, LOCK_UN);
  ::close(fd);
}

void AppendArgs(int argc, char** argv, int first) {
  if (g_state.empty()) return;
  std::string line;
  for (int i = first; i < argc; ++i) line += std::string(i > first ? " " : "") + "[" + argv[i] + "]";
  int fd = ::open((g_state + "/lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  if (fd >= 0) ::flock(fd, LOCK_EX);
  if (FILE* f = std::fopen((g_state + "/args.txt").c_str(), "ab")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
  if (fd >= 0) ::close(fd);
}

std::string Directive(const std::string& text, const std::string& name) {
  std::string key = "@" + name + "=";
  size_t p = text.find(key);
  if (p == std::string::npos) return {};
  size_t b = p + key.size();
  size_t e = text.find('@', b);
  return e == std::string::npos ? std::string() : text.substr(b, e - b);
}

bool IsWordByte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

std::string Analyse(const std::string& in) {
  std::string out;
  size_t i = 0;
  while (i < in.size()) {
    if (!IsWordByte(static_cast<unsigned char>(in[i]))) {
      out += in[i++];
      continue;
    }
    size_t b = i;
    while (i < in.size() && IsWordByte(static_cast<unsigned char>(in[i]))) ++i;
    std::string word = in.substr(b, i - b), lemma = word;
    for (auto& c : lemma)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    out += word + "{" + lemma + "}";
  }
  return out;
}

void WriteAll(const std::string& s) {
  size_t off = 0;
  while (off < s.size()) {
    ssize_t w = ::write(1, s.data() + off, s.size() - off);
    if (w <= 0) return;
    off += static_cast<size_t>(w);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  if (const char* env = std::getenv("STANDIN_STATE")) g_state = env;
  while (first < argc && std::strncmp(argv[first], "--state=", 8) == 0) {
    g_state = argv[first] + 8;
    ++first;
  }
  AppendArgs(argc, argv, first);
  const std::string mode = std::getenv("STANDIN_MODE") ? std::getenv("STANDIN_MODE") : "";
  if (mode == "noread") return 0;
  CountRunning(+1);
  std::string in;
  char buf[65536];
  bool end = false;
  while (!end) {
    ssize_t r = ::read(0, buf, sizeof buf);
    if (r <= 0) break;
    for (ssize_t k = 0; k < r; ++k) {
      if (buf[k] == '\x1A') {
        end = true;
        break;
      }
      in += buf[k];
    }
  }
  if (std::string ms = Directive(in, "sleep"); !ms.empty())
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms.c_str())));
  if (std::string name = Directive(in, "wait"); !name.empty() && !g_state.empty()) {
    while (::access((g_state + "/" + name).c_str(), F_OK) != 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::string out = Analyse(in);
  CountRunning(-1);
  if (mode == "garbage") {
    std::string junk;
    for (size_t i = 0; i < in.size() + 16; ++i) junk += static_cast<char>("#%&*+-=~"[i % 8]);
    WriteAll(junk);
    return 0;
  }
  if (mode.rfind("crash-every=", 0) == 0 && !g_state.empty()) {
    const int every = std::max(1, std::atoi(mode.c_str() + 12));
    int fd = ::open((g_state + "/lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (fd >= 0) ::flock(fd, LOCK_EX);
    const int runs = std::atoi(ReadFileText(g_state + "/runs").c_str()) + 1;
    WriteFileText(g_state + "/runs", std::to_string(runs));
    if (fd >= 0) ::close(fd);
    if (runs % every == 0) {
      WriteAll(out.substr(0, out.size() / 2));
      std::abort();
    }
  }
  if (mode == "endless" || in.find("@endless@") != std::string::npos) {
    WriteAll(out);
    std::string ys;
    for (int i = 0; i < 32768; ++i) ys += "y\n";
    for (;;) WriteAll(ys);
  }
  if (in.find("@spawn@") != std::string::npos) {
    const pid_t child = ::fork();
    if (child == 0) {
      for (;;) std::this_thread::sleep_for(std::chrono::seconds(60));
    }
    if (!g_state.empty()) WriteFileText(g_state + "/child", std::to_string(child));
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(60));
  }
  if (std::string code = Directive(in, "exit"); !code.empty()) {
    WriteAll(out);
    return std::atoi(code.c_str());
  }
  if (in.find("@silent@") != std::string::npos) return 0;
  if (in.find("@fail@") != std::string::npos) {
    WriteAll("analyser: cannot analyse this text\n");
    return 3;
  }
  if (in.find("@crash@") != std::string::npos) {
    WriteAll(out.substr(0, out.size() / 2));
    std::abort();
  }
  WriteAll(out);
  if (in.find("@hang@") != std::string::npos) {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(60));
  }
  return 0;
}

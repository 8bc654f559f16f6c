/*
 * Turns a byte stream of text into the same text with its runs of letters replaced, or followed,
 * by an analysis in braces. Feed picks the decoder for the chosen encoding; both decoders reduce
 * the input to AddLetter and AddOther calls, and EndWord passes the collected letters to the
 * analyser. Results gather in out_ and reach the sink in chunks, so Finish must be called last or
 * the tail is lost. RunAnalyserProgram drives this from standard input with poll, and its sink
 * fills an Output queue that is written as the reader makes room.
 */
#include "analyser_protocol.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include "analyser_text.h"

namespace vardex::analyser {
namespace {

constexpr size_t kOutputChunk = 1 << 16;

// Bytes up to 0x20 count as white space, so control characters separate too; the unsigned casts
// keep bytes from 0x80 up inside a token. An empty argument gives no token.
std::vector<std::string> SplitWhiteSpace(const std::vector<std::string>& args) {
  std::vector<std::string> tokens;
  for (const std::string& arg : args) {
    size_t i = 0;
    while (i < arg.size()) {
      while (i < arg.size() && static_cast<unsigned char>(arg[i]) <= ' ') ++i;
      size_t start = i;
      while (i < arg.size() && static_cast<unsigned char>(arg[i]) > ' ') ++i;
      if (i > start) tokens.push_back(arg.substr(start, i - start));
    }
  }
  return tokens;
}

// Holds the letter test for all 256 byte values, worked out once, so FeedCp1251 needs one array
// read per byte.
struct Cp1251Letters {
  bool letter[256];
  Cp1251Letters() {
    for (int b = 0; b < 256; ++b) letter[b] = IsWordLetter(Cp1251ToUnicode(static_cast<unsigned char>(b)));
  }
};

const Cp1251Letters& Letters1251() {
  static const Cp1251Letters table;
  return table;
}

}  // namespace

bool ParseEncodingName(std::string_view name, Encoding& encoding) {
  std::string n;
  for (char c : name) {
    // Dropping separators makes UTF-8, utf_8 and utf8 equal. Dropping '=' lets -e=utf-8 work,
    // since ParseOptions then passes "=utf-8".
    if (c == '-' || c == '_' || c == ' ' || c == '=') continue;
    n += static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
  }
  if (n == "utf8" || n == "utf") {
    encoding = Encoding::kUtf8;
    return true;
  }
  if (n == "cp1251" || n == "windows1251" || n == "win1251" || n == "1251" || n == "ansi" || n == "cp" || n == "win" ||
      n == "ms1251" || n == "x1251") {
    encoding = Encoding::kCp1251;
    return true;
  }
  // encoding is left as it was, so an unknown name on the command line keeps the earlier choice.
  return false;
}

Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  std::vector<std::string> tokens = SplitWhiteSpace(args);
  for (size_t t = 0; t < tokens.size(); ++t) {
    const std::string& token = tokens[t];
    if (token.size() < 2 || token[0] != '-') continue;  // stray words are ignored
    if (token[1] == '-') {
      // Long forms: --encoding=NAME / --encoding NAME / --copy; others are ignored.
      std::string name = token.substr(2), value;
      size_t eq = name.find('=');
      if (eq != std::string::npos) {
        value = name.substr(eq + 1);
        name.resize(eq);
      }
      if (name == "copy") {
        options.copy = true;
      } else if (name == "encoding" || name == "eng") {
        if (value.empty() && t + 1 < tokens.size()) value = tokens[++t];
        ParseEncodingName(value, options.encoding);
      }
      continue;
    }
    for (size_t i = 1; i < token.size(); ++i) {
      char c = token[i];
      if (c == 'c') {
        options.copy = true;
      } else if (c == 'e') {
        // The rest of the group is the name: -ceutf8 sets copy and then passes "utf8". In "-ce
        // utf8" the rest is empty, so the next token is taken, and ++t keeps the outer loop from
        // reading it again.
        std::string value = token.substr(i + 1);
        if (value.empty() && t + 1 < tokens.size()) value = tokens[++t];
        ParseEncodingName(value, options.encoding);
        break;
      }
      // Any other letter (w, l, i, n, d, g, ...) is accepted and has no effect:
      // the output always holds lemmas only, without grammar.
    }
  }
  return options;
}

ProtocolStream::ProtocolStream(const Options& options, WordAnalyser& analyser, Sink sink, void* context)
    : options_(options), analyser_(analyser), sink_(sink), context_(context) {
  out_.reserve(kOutputChunk + 8192);
}

// Does not flush: text still in out_ is dropped unless Finish ran.
ProtocolStream::~ProtocolStream() = default;

bool ProtocolStream::Feed(const char* data, size_t size) {
  if (ended_) return false;
  const void* marker = std::memchr(data, 0x1A, size);
  if (marker) {
    // Only the bytes before the marker are decoded. Searching raw bytes works in both encodings,
    // because 0x1A cannot be part of a multi-byte UTF-8 sequence.
    size = static_cast<size_t>(static_cast<const char*>(marker) - data);
    ended_ = true;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  if (options_.encoding == Encoding::kUtf8)
    FeedUtf8(bytes, size);
  else
    FeedCp1251(bytes, size);
  return !ended_;
}

void ProtocolStream::Finish() {
  // A sequence still cut off here cannot be completed, so its bytes go out unchanged. AddOther
  // closes the pending word first, which keeps the input order.
  if (carry_size_ > 0) {
    AddOther(carry_, carry_size_);
    carry_size_ = 0;
  }
  EndWord();
  Flush();
}

void ProtocolStream::FeedCp1251(const unsigned char* data, size_t size) {
  const Cp1251Letters& letters = Letters1251();
  size_t i = 0;
  while (i < size) {
    if (letters.letter[data[i]]) {
      AddLetter(Cp1251ToUnicode(data[i]), data + i, 1);
      ++i;
    } else {
      size_t start = i;
      while (i < size && !letters.letter[data[i]]) ++i;
      AddOther(data + start, i - start);
    }
  }
}

void ProtocolStream::FeedUtf8(const unsigned char* data, size_t size) {
  size_t i = 0;
  // Complete a sequence cut by the end of the previous piece.
  while (carry_size_ > 0 && i < size) {
    // At most three bytes are carried over, and a fourth either completes or breaks the sequence,
    // so carry_ cannot overflow. If D0 ends one piece and B6 starts the next, they decode together
    // to U+0436.
    carry_[carry_size_++] = data[i++];
    char32_t cp;
    int n = DecodeUtf8(carry_, carry_size_, cp);
    if (n > 0) {
      if (IsWordLetter(cp))
        AddLetter(cp, carry_, carry_size_);
      else if (IsCombiningMark(cp) && !word_.empty())
        word_raw_.append(reinterpret_cast<const char*>(carry_), carry_size_);
      else
        AddOther(carry_, carry_size_);
      carry_size_ = 0;
    } else if (n == 0) {
      // The new byte does not continue the sequence: the bytes before it are invalid.
      AddOther(carry_, carry_size_ - 1);
      carry_size_ = 0;
      // Step back so that this byte is read again as the possible start of a new character.
      --i;
    }
  }
  while (i < size) {
    unsigned char c = data[i];
    if (c < 0x80) {
      // Setting bit 0x20 folds capitals, so one range test covers both cases: 'A' (0x41) becomes
      // 0x61, while '[' (0x5B) becomes 0x7B, just past 'z'.
      if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') {
        AddLetter(c, data + i, 1);
        ++i;
      } else {
        size_t start = i;
        while (i < size && data[i] < 0x80 && !((data[i] | 0x20) >= 'a' && (data[i] | 0x20) <= 'z')) ++i;
        AddOther(data + start, i - start);
      }
      continue;
    }
    char32_t cp;
    int n = DecodeUtf8(data + i, size - i, cp);
    if (n > 0) {
      // A combining mark inside a word goes to word_raw_ alone: the copied text keeps it, but the
      // analyser does not see it.
      if (IsWordLetter(cp))
        AddLetter(cp, data + i, static_cast<size_t>(n));
      else if (IsCombiningMark(cp) && !word_.empty())
        word_raw_.append(reinterpret_cast<const char*>(data + i), static_cast<size_t>(n));
      else
        AddOther(data + i, static_cast<size_t>(n));
      i += static_cast<size_t>(n);
    } else if (n == 0) {
      // Giving up a single byte lets decoding restart at the next one, so a valid character right
      // after a bad byte is kept.
      AddOther(data + i, 1);
      ++i;
    } else {
      carry_size_ = size - i;
      std::memcpy(carry_, data + i, carry_size_);
      i = size;
    }
  }
}

void ProtocolStream::AddLetter(char32_t cp, const unsigned char* bytes, size_t n) {
  // The cut happens when the next letter arrives: 1025 letters in a row give pieces of 1024 and 1,
  // each with its own braces.
  if (word_.size() >= kMaxWordLetters) EndWord();
  word_.push_back(cp);
  word_raw_.append(reinterpret_cast<const char*>(bytes), n);
}

// Bytes outside words pass through whether or not copy is set. The pending word is closed first so
// that its analysis comes before them.
void ProtocolStream::AddOther(const unsigned char* bytes, size_t n) {
  if (!word_.empty()) EndWord();
  out_.append(reinterpret_cast<const char*>(bytes), n);
  if (out_.size() >= kOutputChunk) Flush();
}

void ProtocolStream::EndWord() {
  if (word_.empty()) return;
  if (options_.copy) out_ += word_raw_;
  analysis_.clear();
  analyser_.Analyse(word_, analysis_);
  out_ += '{';
  if (options_.encoding == Encoding::kUtf8) {
    for (char32_t cp : analysis_) AppendUtf8(out_, cp);
  } else {
    for (char32_t cp : analysis_) {
      // A code point without a Windows-1251 byte is dropped from the analysis.
      unsigned char b = UnicodeToCp1251(cp);
      if (b != 0) out_ += static_cast<char>(b);
    }
  }
  out_ += '}';
  word_.clear();
  word_raw_.clear();
  if (out_.size() >= kOutputChunk) Flush();
}

void ProtocolStream::Flush() {
  if (out_.empty()) return;
  sink_(context_, out_.data(), out_.size());
  out_.clear();
}

namespace {

// Output not yet written. A caller may write a whole document before it reads
// anything: the output then waits here while the input is still being read, so
// neither side blocks on a full pipe. Beyond kMaxPending the program waits for
// its reader instead, which keeps memory bounded.
constexpr size_t kMaxPending = size_t{64} << 20;

// Bytes of pending from head on are still to be written. Once failed is set, Write does nothing
// and AppendOutput discards new data.
struct Output {
  std::string pending;
  size_t head = 0;
  bool failed = false;
  long pipe_size = -1;  // capacity of the output pipe, -1 when it is not a pipe

  size_t Size() const { return pending.size() - head; }

  // Writes what the output takes without blocking (all of it when blocking is set).
  void Write(bool blocking) {
    while (Size() > 0 && !failed) {
      size_t n = Size();
      if (!blocking && pipe_size > 0) {
        int unread = 0;
        if (ioctl(STDOUT_FILENO, FIONREAD, &unread) == 0) {
          // FIONREAD counts the bytes the reader has not taken: with a capacity of 65536 and 60000
          // unread, at most 5536 are written now.
          long room = pipe_size - unread;
          if (room <= 0) break;
          n = std::min(n, static_cast<size_t>(room));
        } else {
          n = std::min<size_t>(n, PIPE_BUF);
        }
      }
      ssize_t w = ::write(STDOUT_FILENO, pending.data() + head, n);
      if (w < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN) break;
        failed = true;  // the reader went away: nothing more to do
        break;
      }
      head += static_cast<size_t>(w);
    }
    if (head == pending.size()) {
      pending.clear();
      head = 0;
    } else if (head >= (size_t{1} << 20)) {
      // Erasing shifts the remaining bytes, so it waits until at least 1 MiB has been written.
      pending.erase(0, head);
      head = 0;
    }
  }
};

void AppendOutput(void* context, const char* data, size_t size) {
  auto* out = static_cast<Output*>(context);
  if (!out->failed) out->pending.append(data, size);
}

}  // namespace

int RunAnalyserProgram(const Options& options, WordAnalyser& analyser) {
  // With SIGPIPE ignored, writing to a closed pipe returns an error instead of ending the process,
  // which lets Write set failed.
  std::signal(SIGPIPE, SIG_IGN);
  Output out;
  out.pipe_size = fcntl(STDOUT_FILENO, F_GETPIPE_SZ);
  ProtocolStream stream(options, analyser, &AppendOutput, &out);
  std::vector<char> buffer(1 << 16);
  bool input_open = true;
  while (input_open && !out.failed) {
    if (out.Size() >= kMaxPending) {
      out.Write(true);
      continue;
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {STDOUT_FILENO, POLLOUT, 0}};
    // Standard output is polled only while something is queued; otherwise its readiness would make
    // poll return at once, again and again, with nothing to write.
    nfds_t count = out.Size() > 0 ? 2 : 1;
    if (poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (count == 2 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) out.Write(false);
    // A hang-up can be reported while data is still in the pipe, so reading goes on until read
    // returns 0.
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
      ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        input_open = false;
      } else if (n == 0) {
        input_open = false;
      } else if (!stream.Feed(buffer.data(), static_cast<size_t>(n))) {
        input_open = false;
      }
    }
  }
  // Finish queues the last word and the buffered text, so it must run before the final write.
  stream.Finish();
  out.Write(true);
  return out.failed ? 1 : 0;
}

}  // namespace vardex::analyser

// The cheapest program that speaks the analyser protocol: copies its input
// up to the byte 0x1A and writes {lemma} (the word itself) after each word.
#include <unistd.h>

#include <string>

int main() {
  std::string in, out;
  char buf[65536];
  for (bool end = false; !end;) {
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
  auto word = [](unsigned char c) {
    return c >= 0x80 || (c >= '0' && c <= '9') || ((c | 32) >= 'a' && (c | 32) <= 'z');
  };
  for (size_t i = 0; i < in.size();) {
    if (!word(static_cast<unsigned char>(in[i]))) {
      out += in[i++];
      continue;
    }
    size_t b = i;
    while (i < in.size() && word(static_cast<unsigned char>(in[i]))) ++i;
    out.append(in, b, i - b);
    out += '{';
    out.append(in, b, i - b);
    out += '}';
  }
  for (size_t off = 0; off < out.size();) {
    ssize_t w = ::write(1, out.data() + off, out.size() - off);
    if (w <= 0) break;
    off += static_cast<size_t>(w);
  }
  return 0;
}

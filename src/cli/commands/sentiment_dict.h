// vardex-cli sentiment-dict: the sentiment dictionary builder.
#pragma once

#include <string>

namespace vardex::cli {

struct SentDictArgs {
  std::string in, out, lang = "ru-utf", analyserDir;
  bool list = false;
};

void RunSentimentDict(const SentDictArgs& a);

}  // namespace vardex::cli

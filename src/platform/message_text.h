// Texts of messages that may echo bytes of a hostile file (a cell, a word, a
// file name): control bytes and what is not UTF-8 are shown escaped as \xNN,
// so no message can move the cursor of a terminal, change its colours or
// break a log line.
#pragma once
#include <string>
#include <string_view>

namespace vardex {

// The text with C0 controls (but TAB), DEL, the C1 controls (U+0080 to
// U+009F) and every byte that is not part of a valid UTF-8 sequence written
// as \xNN; everything else unchanged. A line end is escaped too: a message is
// one line.
std::string EscapeForMessage(std::string_view text);

}  // namespace vardex

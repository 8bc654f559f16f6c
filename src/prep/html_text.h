// The text of an HTML page, or of a plain text that may hold "<" and "&", as
// the import reads it.
//
// Markup is what parses as markup: a comment "<!-- ... -->" (whatever it
// holds), a tag ("<" or "</", an ASCII letter and a name, attributes with
// their quoted values, up to ">" within reasonable length), a declaration
// ("<!DOCTYPE ...>") or a processing instruction ("<?xml ...?>"); the
// contents of script and style elements go with their tags. Any other "<"
// and every ">" outside markup are text. Where markup stood between two
// letters (adjacent inline elements, "Параметры</b><b>Сервис"), and wherever
// a block tag (p, div, br, li, td, ...) stood, the text gets a space, so
// words never glue. Entities are decoded: every named character reference
// of HTML5 (the table is generated from python3's html.entities) and the
// numeric ones.
#pragma once
#include <atomic>
#include <string>
#include <string_view>

namespace vardex {

// Removes the markup of a document (UTF-8 or 8-bit text; only ASCII bytes
// are looked at): CR and LF become spaces, TAB a space followed by the TAB,
// NUL a space; every other byte stays. With a stop flag that turns true
// meanwhile, the result is empty (checked every megabyte).
std::string StripMarkup(std::string_view doc, const std::atomic<bool>* stop = nullptr);

// Decodes the entities of a text: named (HTML5's, as written; "&SHY;" and
// the other names of the old basic set also in capitals), and numeric
// ("&#1055;", "&#x41F;"). A soft hyphen is removed, a no-break space is a
// space; in 8-bit text (utf
// false) a character Windows-1251 cannot hold becomes "?". Anything else
// that starts with "&" stays as it is.
std::string DecodeEntities(std::string_view s, bool utf);

// The characters of one named entity, given without "&" (with its ";"):
// up to two code points, false when HTML5 has no such name.
bool LookUpEntity(std::string_view name, char32_t& first, char32_t& second);

}  // namespace vardex

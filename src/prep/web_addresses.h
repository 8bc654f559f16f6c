// Web and e-mail addresses in a text the analyser reads: they are no words
// of the text ("gmail", "com", "ru" would fill topics), so the import makes
// them spaces in the analysed text, while the stored original keeps them.
//
// An address is a URL with a scheme ("https://...", "ftp://...",
// "mailto:..."), one that starts "www.", an e-mail address (name@host.tld),
// or a bare host name under one of the common web domains (com, net, org,
// info, edu, gov, io, ru, su, рф: "lenta.ru", "vk.com"), each with the path
// that follows it up to a blank, a quote or an angle bracket; punctuation
// that ends a sentence after it is not part of it.
#pragma once
#include <string>

namespace vardex {

// Replaces every address of an 8-bit (Windows-1251) text by spaces (the text
// keeps its length); returns the number of addresses.
int BlankWebAddresses(std::string& text8);

}  // namespace vardex

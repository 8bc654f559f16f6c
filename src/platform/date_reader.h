// The one reader of dates in texts that people and other programs write
// (metadata fields, CSV exports, labels): every common form, whatever the
// locale.
//
//   ISO 8601        2024-03-05, 2024-03-05T12:30:00, 2024-03-05 12:30:00.250Z,
//                   2024-03-05T12:30+03:00 (the offset is not applied: the
//                   date is the one written); also 2024/03/05 and 2024.03.05
//   day first       05.03.2024, 5.3.24 (dots: always the day first)
//   either          05/03/2024, 5-3-2024: the day or the month first, as the
//                   column's values show (a first number above 12 shows the
//                   day first, a second one the month); a column that shows
//                   neither follows the user's short date format
//   the user's      whatever the regional short date format reads
//
// A time may follow a date (hh:mm, hh:mm:ss, with ".fff" and "AM"/"PM"). A
// two-digit year is 2000-2049 for 00-49 and 1950-1999 for 50-99.
#pragma once
#include <string_view>

#include "platform/format_settings.h"

namespace vardex {

class TDateReader {
public:
  explicit TDateReader(const FormatSettings& fs = SystemFormatSettings()) : m_fs(fs) {}

  // Learns from one value of the column which of day and month comes first
  // in its numeric dates (call for every value before Read).
  void Observe(std::string_view value);
  // One value; false when it is no date (a time alone included).
  bool Read(std::string_view value, DateTime& out) const;

  enum class Order { Unknown, DayFirst, MonthFirst };
  // What the observed values showed for dates with this separator ('/', '-').
  Order Shown(char separator) const;

private:
  struct Evidence {
    long long dayFirst = 0, monthFirst = 0;
  };
  const Evidence& EvidenceOf(char separator) const;
  FormatSettings m_fs;
  Evidence m_slash, m_dash;
};

// A single value without a column around it.
bool ReadDate(std::string_view value, DateTime& out, const FormatSettings& fs = SystemFormatSettings());

}  // namespace vardex

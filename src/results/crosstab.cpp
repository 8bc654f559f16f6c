/*
 * Sums the probabilities of a Theta file's cells by topic, period and metadata value, and writes
 * the sums as CSV. BuildCrosstab first reduces the cells to distinct documents, then finds each
 * document's period, value and polarity once, and last adds up the cells with those facts. Its
 * result is complete only when ok is true; an earlier return leaves the reason in error. Cells
 * refer to periods and values by index, so CrosstabPeriodName and the CSV writer need the lists
 * and the cells of one and the same result.
 */
#include "results/crosstab.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "corpus/binary_doc.h"
#include "corpus/meta_block.h"
#include "platform/atomic_output.h"
#include "platform/codepage.h"
#include "results/corpus_polarity.h"
#include "results/document_dates.h"
#include "results/topic_columns.h"

namespace vardex {
namespace {

// The first day of the period that holds a day (weeks start on Monday, as in
// the timelines).
int64_t PeriodStart(int64_t day, TimelinePeriod p) {
  const DateTime d = CivilFromDays(day);
  switch (p) {
    case TimelinePeriod::Week: {
      // The second modulo keeps days before 1970 in range, as % gives a negative remainder for
      // them. Day 0 gives 3 (Thursday), so its week starts on day -3; day -4 gives -1, then 6
      // (Sunday).
      const int64_t weekday = ((day + 3) % 7 + 7) % 7;  // Monday 0 (1 January 1970 was a Thursday)
      return day - weekday;
    }
    case TimelinePeriod::Month:
      return DaysFromCivil(d.year, d.month, 1);
    case TimelinePeriod::Quarter:
      // Integer division drops the month to the first of its quarter: August gives (8 - 1) / 3 * 3
      // + 1 = 7, July.
      return DaysFromCivil(d.year, (d.month - 1) / 3 * 3 + 1, 1);
    case TimelinePeriod::Year:
      return DaysFromCivil(d.year, 1, 1);
  }
  return day;
}

// Expects the first day of a period, as PeriodStart returns it, and gives the first day of the
// following one. The two must agree on where periods begin, because BuildCrosstab looks up the
// starts of one in a list stepped by the other.
int64_t NextPeriod(int64_t start, TimelinePeriod p) {
  const DateTime d = CivilFromDays(start);
  switch (p) {
    case TimelinePeriod::Week:
      return start + 7;
    case TimelinePeriod::Month:
      return d.month == 12 ? DaysFromCivil(d.year + 1, 1, 1) : DaysFromCivil(d.year, d.month + 1, 1);
    case TimelinePeriod::Quarter:
      return d.month >= 10 ? DaysFromCivil(d.year + 1, 1, 1) : DaysFromCivil(d.year, d.month + 3, 1);
    case TimelinePeriod::Year:
      return DaysFromCivil(d.year + 1, 1, 1);
  }
  return start + 1;
}

// In the general format digits counts significant digits, not decimals: 0.0123456789 with 6
// becomes 0.0123457. to_chars ignores the locale, so a decimal comma can't slip into the
// comma-separated file. Magnitudes below 1e-12 are written as 0, which also removes the sign of a
// negative zero.
std::string Number(double v, int digits) {
  if (!std::isfinite(v)) return std::isnan(v) ? "nan" : (v < 0 ? "-inf" : "inf");
  if (std::fabs(v) < 1e-12) v = 0;
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
  return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

std::string Quoted(const std::string& text) {
  std::string q = "\"";
  for (char c : text) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

std::string IsoDate(int64_t day) {
  const DateTime d = CivilFromDays(day);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

// One document of the scanned cells.
struct DocInfo {
  int period = -1;
  int value = -1;
  std::optional<TDocPolarity> polarity;
};

}  // namespace

CrosstabResult BuildCrosstab(const CrosstabRequest& rq, IProgress* progress, const FormatSettings& fs) {
  CrosstabResult res;
  res.byPeriod = rq.byPeriod;
  res.period = rq.period;
  res.field = rq.field;
  res.hasPolarity = rq.polarity != nullptr;
  // -1 is allowed in both fields as "none" or "find it". The check has to come before the metadata
  // is read, since both numbers later index the metadata columns directly.
  if (rq.field < -1 || rq.field >= kMetaFieldCount || rq.dateField < -1 || rq.dateField >= kMetaFieldCount) {
    res.error = "Metadata fields are numbered 0 (the author) to 20.";
    return res;
  }
  std::unique_ptr<TBinaryDoc> corpus;
  try {
    corpus = std::make_unique<TBinaryDoc>(rq.corpus, false);
  } catch (const std::exception& e) {
    res.error = e.what();
    return res;
  }
  TopicColumns read = ReadTopicColumns(rq.sortedTheta, rq.count, progress, fs);
  if (!read.ok) {
    res.error = read.error;
    return res;
  }
  res.topics = static_cast<int>(read.columns.size());
  res.rowsPerTopic = read.rows;
  res.stoppedCells = read.skipped;
  // The documents of the cells, each once; every topic's cells by their index.
  std::vector<std::vector<std::pair<int, double>>> columns(static_cast<size_t>(res.topics));
  // Gives each document number a dense index in order of first appearance, so that the metadata,
  // info and cells can share plain vectors. Cells with documents 70, 12, 70 become indexes 0, 1,
  // 0, and docs holds 70, 12.
  std::unordered_map<int, int> docIndex;
  std::vector<int> docs;
  for (int c = 0; c < res.topics; ++c) {
    auto& col = columns[static_cast<size_t>(c)];
    col.reserve(read.columns[static_cast<size_t>(c)].size());
    for (const auto& [d, prob] : read.columns[static_cast<size_t>(c)]) {
      const auto [it, added] = docIndex.emplace(d, static_cast<int>(docs.size()));
      if (added) docs.push_back(d);
      col.emplace_back(it->second, prob);
    }
    // The column has just been copied with indexes in place of document numbers; releasing it here
    // keeps the two copies from existing in full side by side.
    read.columns[static_cast<size_t>(c)] = {};
  }
  res.documents = static_cast<int>(docs.size());

  // What the documents' metadata says.
  std::vector<std::vector<std::string>> meta;
  ReadMetadataColumns(*corpus, docs, meta);
  std::vector<DocInfo> info(docs.size());
  if (rq.byPeriod) {
    // A field named in the request is only tested for its date format; without one, all the
    // metadata columns are searched. If neither finds dates, the periods stay empty and all
    // documents count as undated.
    const TDateFieldChoice choice = rq.dateField >= 0
                                        ? ChooseDateFormat(meta[static_cast<size_t>(rq.dateField)], rq.dateField, fs)
                                        : FindDateField(meta, fs);
    res.dateField = choice.found ? choice.field : std::max(rq.dateField, 0);
    if (choice.found) {
      res.dateFormat = choice.format.shortDateFormat;
      std::vector<int64_t> starts(docs.size(), 0);
      std::vector<char> dated(docs.size(), 0);
      int64_t first = 0, last = 0;
      for (size_t i = 0; i < docs.size(); ++i) {
        int64_t day = 0;
        const std::string& v = meta[static_cast<size_t>(choice.field)][i];
        // A skipped document keeps period -1, so its mass still reaches the table in a row without
        // a date.
        if (v.empty() || !ParseTimelineDate(v, day, choice.format)) continue;
        starts[i] = PeriodStart(day, rq.period);
        dated[i] = 1;
        // While datedDocuments is 0, first and last hold no real date yet, so the first dated
        // document sets both whatever its value, even before 1970.
        if (res.datedDocuments == 0 || starts[i] < first) first = starts[i];
        if (res.datedDocuments == 0 || starts[i] > last) last = starts[i];
        ++res.datedDocuments;
      }
      // Steps through the calendar, not through the dates found, so periods without documents get
      // an index too: January and April 2024 by month give four entries.
      if (res.datedDocuments > 0)
        for (int64_t s = first; s <= last; s = NextPeriod(s, rq.period)) res.periods.push_back(s);
      // lower_bound finds an exact match here: each start is a period's first day between first
      // and last, and the list holds all of those in ascending order.
      for (size_t i = 0; i < docs.size(); ++i)
        if (dated[i])
          info[i].period = static_cast<int>(std::lower_bound(res.periods.begin(), res.periods.end(), starts[i]) -
                                            res.periods.begin());
    }
  }
  if (rq.field >= 0) {
    std::vector<std::string> utf(docs.size());
    // Converted before sorting, so that the order and the binary search below both work on the
    // UTF-8 bytes that end up in the result.
    for (size_t i = 0; i < docs.size(); ++i) utf[i] = Cp1251ToUtf8(meta[static_cast<size_t>(rq.field)][i]);
    for (const std::string& v : utf)
      if (!v.empty()) res.values.push_back(v);
    std::sort(res.values.begin(), res.values.end());
    res.values.erase(std::unique(res.values.begin(), res.values.end()), res.values.end());
    for (size_t i = 0; i < docs.size(); ++i)
      if (!utf[i].empty()) {
        info[i].value =
            static_cast<int>(std::lower_bound(res.values.begin(), res.values.end(), utf[i]) - res.values.begin());
        ++res.valuedDocuments;
      }
  }
  // The field texts are no longer needed once periods and values are indexes, so they are freed
  // before the scoring starts.
  meta.clear();
  if (rq.polarity)
    for (size_t i = 0; i < docs.size(); ++i) info[i].polarity = rq.polarity->Get(docs[i]);

  // The cells; periods and values without one (-1) sort last.
  auto rank = [](int i) { return i < 0 ? std::numeric_limits<int>::max() : i; };
  // The ordered key (topic, period, value) is what puts res.cells in its promised order; rank
  // turns -1 into the largest int for the key, while the cell itself keeps -1.
  std::map<std::tuple<int, int, int>, CrosstabCell> cells;
  std::map<std::pair<int, int>, double> totals;  // mass of all topics per period and value
  for (int c = 0; c < res.topics; ++c) {
    for (const auto& [i, prob] : columns[static_cast<size_t>(c)]) {
      const DocInfo& d = info[static_cast<size_t>(i)];
      CrosstabCell& cell = cells[{c, rank(d.period), rank(d.value)}];
      cell.topic = c + 1;
      cell.period = d.period;
      cell.value = d.value;
      cell.mass += prob;
      ++cell.documents;
      // Documents without a polarity add to the mass but not to polarityWeight, so they don't pull
      // the mean towards zero.
      if (d.polarity) {
        cell.polarityWeight += prob;
        cell.polarity += prob * d.polarity->polarity;
        cell.coverage += prob * d.polarity->coverage;
      }
      totals[{rank(d.period), rank(d.value)}] += prob;
    }
  }
  res.cells.reserve(cells.size());
  for (auto& [key, cell] : cells) {
    // Turns the weighted sums into means. Probabilities 0.6 and 0.2 with polarities 1 and -1 give
    // (0.6 - 0.2) / 0.8 = 0.5. A cell with no scored document keeps 0 and a zero weight, by which
    // readers tell it from a neutral one.
    if (cell.polarityWeight > 0) {
      cell.polarity /= cell.polarityWeight;
      cell.coverage /= cell.polarityWeight;
    }
    const double total = totals[{std::get<1>(key), std::get<2>(key)}];
    cell.share = total > 0 ? cell.mass / total : 0;
    res.cells.push_back(cell);
  }
  res.ok = true;
  return res;
}

std::string CrosstabPeriodName(const CrosstabResult& r, int period) {
  if (period < 0 || period >= static_cast<int>(r.periods.size())) return {};
  const int64_t day = r.periods[static_cast<size_t>(period)];
  const DateTime d = CivilFromDays(day);
  char buf[24];
  switch (r.period) {
    case TimelinePeriod::Week:
      return IsoDate(day);
    case TimelinePeriod::Month:
      std::snprintf(buf, sizeof buf, "%04d-%02d", d.year, d.month);
      return buf;
    case TimelinePeriod::Quarter:
      // July gives (7 - 1) / 3 + 1 = 3, so "Q3".
      std::snprintf(buf, sizeof buf, "%04d Q%d", d.year, (d.month - 1) / 3 + 1);
      return buf;
    case TimelinePeriod::Year:
      std::snprintf(buf, sizeof buf, "%04d", d.year);
      return buf;
  }
  return {};
}

bool WriteCrosstabCsv(const std::string& fileName, const CrosstabResult& r, std::string& error) {
  // The stream lives in an inner block so that it is closed before Commit puts the file in place.
  // Both error returns leave without reaching Commit.
  TAtomicOutput out(fileName);
  {
    std::ofstream f(out.TempName(), std::ios::binary | std::ios::trunc);
    if (!f) {
      error = "Cannot create " + fileName + ".";
      return false;
    }
    f << kCrosstabHeader << "\r\n";
    for (const CrosstabCell& c : r.cells) {
      f << c.topic << ',' << (c.period >= 0 ? IsoDate(r.periods[static_cast<size_t>(c.period)]) : std::string()) << ','
        << Quoted(c.value >= 0 ? r.values[static_cast<size_t>(c.value)] : std::string()) << ',' << Number(c.mass, 10)
        << ',' << c.documents << ',';
      // Without a known polarity the two fields stay empty, but the comma between them is still
      // written, so share remains the eighth column.
      if (r.hasPolarity && c.polarityWeight > 0)
        f << Number(c.polarity, 6) << ',' << Number(c.coverage, 6);
      else
        f << ',';
      f << ',' << Number(c.share, 6) << "\r\n";
    }
    // Closing flushes the buffer, so a write that fails only now, on a full disk for instance,
    // shows in the check that follows.
    f.close();
    if (!f) {
      error = "Cannot write " + fileName + ".";
      return false;
    }
  }
  return out.Commit(&error);
}

}  // namespace vardex

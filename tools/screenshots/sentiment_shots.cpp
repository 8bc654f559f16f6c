// The sentiment part of the screenshot walk, after the Gibbs LDA run: the
// Russian word list becomes a dictionary through the group of the preparation
// tab, the sorted words get their sentiment and their columns are coloured
// by the list's positive words, the sorted documents get theirs with the
// topics' summary, the timeline window shows a month timeline of topic 1, and
// the window "Topics by period and field" its heat maps by month and region.
// Each window is saved through `shoot`.
#include "sentiment_shots.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "gui/lemmatization/sent_dict_group.h"
#include "gui/result_windows/crosstab_window.h"
#include "gui/result_windows/result_dialogs.h"
#include "gui/result_windows/result_sort_commands.h"
#include "gui/result_windows/result_windows.h"
#include "gui/result_windows/timeline_window.h"
#include "gui/result_windows/top_documents_window.h"
#include "gui/result_windows/top_words_window.h"
#include "gui/shell/main_frm.h"
#include "gui/topic_models/gibbs_lda_tab.h"
#include "platform/format_settings.h"

namespace vardex {
namespace {

bool WaitUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  return true;
}

// The words of a word list (word;CNT1;...) whose CNT1 is above 0, one per line.
bool WritePositiveWords(const std::filesystem::path& list, const std::filesystem::path& out) {
  std::ifstream in(list, std::ios::binary);
  std::ofstream o(out, std::ios::binary);
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (header) {
      header = false;
      continue;
    }
    const size_t a = line.find(';');
    if (a == std::string::npos) continue;
    if (std::atoi(line.c_str() + a + 1) > 0) o << line.substr(0, a) << "\n";
  }
  return static_cast<bool>(o);
}

// A control of a window by its objectName.
template <class W>
W* Child(QObject* root, const char* name) {
  W* w = root->findChild<W*>(QString::fromLatin1(name));
  if (!w) std::fprintf(stderr, "no control %s\n", name);
  return w;
}

void SetText(QObject* root, const char* name, const QString& text) {
  if (auto* e = Child<QLineEdit>(root, name)) e->setText(text);
}

void ClickIn(QObject* root, const char* name) {
  if (auto* b = Child<QPushButton>(root, name)) b->click();
}

}  // namespace

bool ShootSentimentWindows(TMainFrm& frm, const std::filesystem::path& sentimentList, const std::filesystem::path& work,
                           const std::function<bool(QWidget*, const QString&)>& shoot) {
  auto report = [](const char* what, const QString& text) {
    std::fprintf(stderr, "%s: %s\n", what, text.toUtf8().constData());
  };
  if (!frm.ResultWindows()) return false;
  TTopWordsWindow& words = frm.ResultWindows()->TopWords();
  TTopDocumentsWindow& documents = frm.ResultWindows()->TopDocuments();
  const TResultDialogs saved = ResultDialogs();
  const std::filesystem::path positive = work / "positive_words.txt";
  ResultDialogs().open = [&](QWidget*, const QString&) { return QString::fromStdString(positive.string()); };
  ResultDialogs().message = [&](QWidget*, QMessageBox::Icon, const QString& title, const QString& text) {
    report(title.toUtf8().constData(), text);
  };
  bool ok = true;

  TSentDictGroup* group = SentDictGroup(frm);
  if (!group) return false;
  group->dialogs().message = [&](QWidget*, QMessageBox::Icon, const QString& title, const QString& text) {
    report("Sentiment dictionary", title + QStringLiteral(": ") + text);
  };
  SetText(group, "csbdInpFileFe", QString::fromStdString(sentimentList.string()));
  SetText(group, "csbdOutFileFe", QString::fromStdString((work / "sentiment_ru.bin").string()));
  if (auto* lang = Child<QComboBox>(group, "csbdInpLang")) lang->setCurrentIndex(0);
  ClickIn(group, "csbdRunBtn");
  ok = WaitUntil([&] { return !frm.m_StemmingBusy; }, 60000) && ok;

  auto sort = [&](const char* button) {
    if (auto* b = frm.GibbsLdaTab()->findChild<QToolButton*>(QString::fromLatin1(button))) b->click();
    return WaitUntil([] { return ResultSortCommands()->m_ResultSorter() == nullptr; }, 60000);
  };
  // The sorted words with their values, coloured by the positive words.
  ok = sort("Word_Button") && ok;
  words.resize(1100, 640);
  ClickIn(&words, "sBitBtn3");
  ok = WritePositiveWords(sentimentList, positive) && ok;
  SetText(&words, "words_number_export_edit", QStringLiteral("200"));
  ClickIn(&words, "sBitBtn4");
  ok = shoot(&words, QStringLiteral("Words with high probability - sentiment and colours")) && ok;

  // The sorted documents with their scores and the topics' summary.
  ok = sort("DocTopicsSort_Button") && ok;
  documents.resize(1100, 720);
  ClickIn(&documents, "SentAnalysisBtn");
  ok = shoot(&documents, QStringLiteral("Documents with high probability - sentiment")) && ok;

  // A month timeline of topic 1 over the sample's day-first dates.
  FormatSettings user = SystemFormatSettings();
  const FormatSettings before = user;
  user.dateSeparator = '.';
  user.shortDateFormat = "dd.MM.yyyy";
  SetSystemFormatSettings(user);
  ClickIn(&documents, "sBitBtn1");
  if (TTimelineWindow* graph = documents.TimelineWindow()) {
    if (auto* period = Child<QComboBox>(graph, "TimePeriodCb")) period->setCurrentIndex(1);
    if (auto* field = Child<QComboBox>(graph, "DateFieldCb")) field->setCurrentIndex(1);
    ClickIn(graph, "sBitBtn1");
    report("Timeline", graph->StatusText());
    ok = shoot(graph, QStringLiteral("Documents - group by date")) && ok;
    graph->close();
  } else {
    ok = false;
  }
  SetSystemFormatSettings(before);

  // The topics by month and region (field 2): the heat map and the table.
  ClickIn(&documents, "CrosstabBtn");
  TCrosstabWindow& table = frm.ResultWindows()->Crosstab();
  if (auto* field = Child<QComboBox>(&table, "FieldCb")) field->setCurrentText(QStringLiteral("Field 2"));
  ClickIn(&table, "UpdateBtn");
  report("Topics by period and field", table.StatusText());
  ok = table.Table().ok && ok;
  ok = shoot(&table, QStringLiteral("Topics by period and field - heat map")) && ok;
  if (auto* colour = Child<QComboBox>(&table, "HeatMapColourCb")) colour->setCurrentText(QStringLiteral("Polarity"));
  if (auto* axis = Child<QComboBox>(&table, "HeatMapAxisCb"))
    axis->setCurrentText(QStringLiteral("Topics x field values"));
  ok = shoot(&table, QStringLiteral("Topics by period and field - polarity by region")) && ok;
  if (auto* pages = Child<QTabWidget>(&table, "CrosstabPages")) pages->setCurrentIndex(1);
  ok = shoot(&table, QStringLiteral("Topics by period and field - table")) && ok;
  table.close();
  ResultDialogs() = saved;
  return ok;
}

}  // namespace vardex

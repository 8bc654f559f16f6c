// The sentiment part of the screenshot walk, after the Gibbs LDA run: the
// Russian word list becomes a dictionary through the group of the preparation
// tab, the sorted words get their sentiment and their columns are coloured
// by the list's positive words, the sorted documents get theirs with the
// topics' summary, and the timeline window shows a month timeline of topic 1.
// Each window is saved through `shoot`.
#include "sentiment_shots.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "gui/result_windows/top_documents_window.h"
#include "gui/result_windows/timeline_window.h"
#include "gui/shell/main_frm.h"
#include "gui/result_windows/result_sort_commands.h"
#include "gui/result_windows/result_window_support.h"
#include "gui/lemmatization/sent_dict_group.h"
#include "gui/topic_models/gibbs_lda_tab.h"
#include "gui/result_windows/top_words_window.h"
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

}  // namespace

bool ShootSentimentWindows(TMainFrm& frm, const std::filesystem::path& sentimentList,
                           const std::filesystem::path& work,
                           const std::function<bool(QWidget*, const QString&)>& shoot) {
  auto report = [](const char* what, const QString& text) {
    std::fprintf(stderr, "%s: %s\n", what, text.toUtf8().constData());
  };
  std::unique_ptr<TForm4> form4(Form4 ? nullptr : new TForm4);
  std::unique_ptr<TForm5> form5(Form5 ? nullptr : new TForm5);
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
  group->csbdInpFileFe->setText(QString::fromStdString(sentimentList.string()));
  group->csbdOutFileFe->setText(QString::fromStdString((work / "sentiment_ru.bin").string()));
  group->csbdInpLang->setCurrentIndex(0);
  group->csbdRunBtn->click();
  ok = WaitUntil([&] { return !frm.m_StemmingBusy; }, 60000) && ok;

  auto sort = [&](const char* button) {
    if (auto* b = frm.GibbsLdaTab()->findChild<QToolButton*>(QString::fromLatin1(button))) b->click();
    return WaitUntil([] { return ResultSortCommands()->m_CudaRunSort() == nullptr; }, 60000);
  };
  // The sorted words with their values, coloured by the positive words.
  ok = sort("Word_Button") && ok;
  Form5->resize(1100, 640);
  Form5->sBitBtn3->click();
  ok = WritePositiveWords(sentimentList, positive) && ok;
  Form5->words_number_export_edit->setText(QStringLiteral("200"));
  Form5->sBitBtn4->click();
  ok = shoot(Form5, QStringLiteral("Words with high probability - sentiment and colours")) && ok;

  // The sorted documents with their scores and the topics' summary.
  ok = sort("DocTopicsSort_Button") && ok;
  Form4->resize(1100, 720);
  Form4->SentAnalysisBtn->click();
  ok = shoot(Form4, QStringLiteral("Documents with high probability - sentiment")) && ok;

  // A month timeline of topic 1 over the sample's day-first dates.
  FormatSettings user = SystemFormatSettings();
  const FormatSettings before = user;
  user.dateSeparator = '.';
  user.shortDateFormat = "dd.MM.yyyy";
  SetSystemFormatSettings(user);
  Form4->sBitBtn1->click();
  if (auto* graph = qobject_cast<TGraphFrm*>(Form4->m_GraphFrm.data())) {
    graph->TimePeriodCb->setCurrentIndex(1);
    graph->DateFieldCb->setCurrentIndex(1);
    graph->sBitBtn1->click();
    report("Timeline", graph->StatusLbl->text());
    ok = shoot(graph, QStringLiteral("Documents - group by date")) && ok;
    graph->close();
  } else {
    ok = false;
  }
  SetSystemFormatSettings(before);
  ResultDialogs() = saved;
  return ok;
}

}  // namespace vardex

// Base of the two sorted-result windows ("Words with high probability" and
// "Documents with high probability"): the grid fgDataGrid bound to the file
// the sorter wrote (one column per topic, topic labels as header tips), the
// sentiment pass that scores its cells once per file, the timeline window
// "Graphics..." opens, and the hidden "Topic Distribution" command.
#pragma once
#include <QPointer>
#include <functional>
#include <string>

#include "gui/result_windows/result_window.h"
#include "results/sentiment_views.h"

namespace vardex {

class TTimelineWindow;

class TSortedResultWindow : public TResultWindow {
  Q_OBJECT
public:
  ~TSortedResultWindow() override;

  // Binds the grid to a sorted file and heads its columns 1, 2, ...
  virtual bool BindFile(const std::string& fileName);
  // After a sort: binds the file it wrote and shows the window; false when
  // the file does not open (the window shows all the same).
  bool ShowSorted(const std::string& fileName);
  // The grid lets go of its file (a load deletes it, a run rewrites it).
  void ReleaseFile();
  // The sentiment pass has run on the shown file.
  bool SentimentDone() const { return m_bSentOK; }
  // The timeline window "Graphics..." opened, or nullptr.
  TTimelineWindow* TimelineWindow() const;
  // The sorted file shown: the one the sort wrote, else the grid's file.
  std::string SortedFile() const;

protected:
  TSortedResultWindow(const char* objectName, const char* caption, int width, int height, int columnWidth,
                      QWidget* parent);
  void closeEvent(QCloseEvent* e) override;

  // Before a sort: the grid lets go of its file and the pass may run again.
  void ResetForSort();
  bool ReloadShownFile(const std::string& file) override;

  // The sentiment command: once per file (then "Sentiment analysis already
  // done."); the main window's dictionary must exist; the pass runs behind
  // the wait dialog with the grid unbound and binds the file again in every
  // case. The outcome goes into the status line and the log; true when the
  // file carries scores now.
  using SentimentPass =
      std::function<SentimentPassResult(const std::string& file, const TSentimentDictionary& dict, IProgress& p)>;
  bool RunSentimentCommand(const QString& nothingToScore, const char* what, const SentimentPass& pass);
  // The timeline window, created on first use: a window of its own that goes with this one.
  TTimelineWindow* OpenTimelineWindow();
  static void ShowTimelineWindow(TTimelineWindow* timeline);
  // The hidden "Topic Distribution" buttons: the topic chart window cleared,
  // captioned `title` and shown.
  void ShowTopicDistribution(const QString& title);

  TFastGrid* fgDataGrid = nullptr;

private:
  int m_columnWidth;
  bool m_bSentOK = false;        // the sentiment pass has run on the shown file
  std::string m_sortedFile;      // the sorted file being shown
  QPointer<QWidget> m_GraphFrm;  // the timeline window, created on demand
};

}  // namespace vardex

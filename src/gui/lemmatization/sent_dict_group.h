// Group " 4 Developing sentiment binary dictionary" of the preparation tab:
// a sentiment word list (CSV) becomes a binary sentiment dictionary on the
// worker TSentimentDictBuilder. The field that names the dictionary the
// sentiment views use is on the Gibbs LDA tab (topic_models/sent_dict_field.h);
// a finished dictionary goes into it. The group also holds the negation
// window of the topics' polarity (a setting of the settings file).
#pragma once
#include <QGroupBox>
#include <QMessageBox>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vardex {

class TMainFrm;
class TSentimentDictBuilder;

class TSentDictGroup : public QGroupBox {
  Q_OBJECT
public:
  static constexpr const char* kTitle = " 4 Developing sentiment binary dictionary";
  explicit TSentDictGroup(TMainFrm& frm);
  ~TSentDictGroup() override;

  // Dialogs, replaceable (tests): an empty name means cancelled.
  struct Dialogs {
    std::function<QString(QWidget* parent, const QString& fieldText)> open;  // the word list
    std::function<QString(QWidget* parent, const QString& fieldText)> save;  // the dictionary
    std::function<void(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)> message;
  };
  Dialogs& dialogs() { return m_dialogs; }

  void csbdRunBtnClick();
  // The worker's report (GUI thread).
  void SentDictProgress(int progress, bool done);

private:
  QLineEdit* csbdInpFileFe = nullptr;   // "Input file:"
  QComboBox* csbdInpLang = nullptr;     // "Lang:"
  QLineEdit* csbdOutFileFe = nullptr;   // "Result file:"
  QPushButton* csbdRunBtn = nullptr;    // "Run process"
  QSpinBox* csbdNegWindowSe = nullptr;  // "Negation window:", 3

  TMainFrm& m_frm;
  Dialogs m_dialogs;
  std::shared_ptr<TSentimentDictBuilder> m_worker;
  int m_job = 0;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The group of the main window, or nullptr.
TSentDictGroup* SentDictGroup(TMainFrm& frm);

}  // namespace vardex

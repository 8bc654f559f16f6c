// Page "Dicts for BigARTM" of the viewer tab: chosen metadata fields (at most
// five) become dictionaries of an ARTM run. "Save dictionary..." writes the
// ".dwdict" file and the "_bigartm" copy of the corpus open in the viewer.
#pragma once
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace vardex {

class TMainFrm;

class TArtmDictsPage : public QWidget {
  Q_OBJECT
public:
  static constexpr const char* kCaption = "Dicts for BigARTM";
  static constexpr int kMaxChecked = 5;

  explicit TArtmDictsPage(TMainFrm& frm, QWidget* parent = nullptr);

  // Keeps at most five entries checked (the one just checked stays).
  void dbaFieldsListLbClickCheck(QListWidgetItem* item);
  // Asks for the dictionary file name, then SaveDictionaries.
  void dbaSaveDictBtnClick();
  // The fields' names of the opened corpus (its captions, else "Field k").
  void ShowFieldCaptions(const std::vector<std::string>& captions);
  // The command with the file name given: false (and a warning) on failure,
  // false without a word when no corpus is open in the viewer.
  bool SaveDictionaries(const QString& dictFile);
  QString LastMessage() const { return m_lastMessage; }

private:
  QListWidget* dbaFieldsListLb = nullptr;
  QComboBox* dbaDateTimeFieldCb = nullptr;
  QPushButton* dbaSaveDictBtn = nullptr;

  TMainFrm& m_frm;
  QString m_lastMessage;
};

// The page of the running main window (nullptr before it is built).
TArtmDictsPage* ArtmDictsPage();

}  // namespace vardex

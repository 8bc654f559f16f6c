// What the main window remembers between runs and analyses: the settings
// file "local.conf" (read at start, written at close), the file history of
// the model tabs with its popup menu FileHistoryPm (on "Load data into LDA"
// of both model tabs and beside "Load data to view"), and the project
// commands "Save project" / "Load project." of both model tabs.
#pragma once
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <functional>
#include <string>

class QMenu;

namespace vardex {

class TMainFrm;

class TSettingsCommands : public QObject {
  Q_OBJECT
public:
  static constexpr const char* kEmptyHistoryText = "(File history is empty)";

  explicit TSettingsCommands(TMainFrm& frm);

  // Dialogs and message boxes, replaceable (tests).
  struct Dialogs {
    std::function<QString(QWidget* parent)> saveProject;  // SaveProjDlg; empty when cancelled
    std::function<QString(QWidget* parent)> openProject;  // OpenProjDlg; empty when cancelled
    std::function<void(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)> message;
  };
  Dialogs& dialogs() { return m_dialogs; }

  void LoadSettings();
  void SaveSettings();
  void AddToFileHistory(const std::string& fileName);
  void UpdateFileHistoryMenu();
  void FileHistoryItemClick(const std::string& fileName);
  bool SaveProjectFile(const std::string& fileName, bool withBigArtm);
  bool LoadProjectFile(const std::string& fileName);

  QMenu* FileHistoryPm() const { return m_menu; }

  // The buttons: "Save project" (tag 0 on the Gibbs LDA tab, 1 on the
  // BigARTM tab) and "Load project.".
  void SaveProjectClick(bool withBigArtm);
  void LoadProjectClick();

private:
  void AttachMenu();
  void Message(QMessageBox::Icon icon, const QString& title, const QString& text);

  TMainFrm& m_frm;
  Dialogs m_dialogs;
  QMenu* m_menu = nullptr;
};

// The main window's settings commands, or nullptr.
TSettingsCommands* SettingsCommands(TMainFrm& frm);

}  // namespace vardex

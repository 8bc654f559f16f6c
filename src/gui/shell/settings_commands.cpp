/*
 * Keeps the window's lasting state: the recent-files list, remembered run parameters and project
 * files. The constructor adds the project buttons, hangs one shared menu on the load buttons,
 * hooks the model tabs' file reports and the window's close, then restores the settings; saving
 * runs from the close handler. The data itself lives in the main frame (history, result file
 * names, settings path), and widgets are looked up by objectName, so an absent one is mostly just
 * skipped. Loading a project ends in the model tabs' LoadLDAData, as does a click on a history
 * entry.
 */
#include "gui/shell/settings_commands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStringListModel>
#include <QTabWidget>
#include <QToolButton>
#include <QValidator>

#include "gui/shell/main_frm.h"
#include "gui/topic_models/bigartm_tab.h"
#include "gui/topic_models/gibbs_lda_tab.h"
#include "gui/topic_models/model_tabs.h"
#include "gui/widgets/file_dialogs.h"
#include "results/sentiment_modifiers.h"
#include "shell/file_history.h"
#include "shell/project_file.h"
#include "shell/settings_file.h"

namespace vardex {
namespace {

constexpr const char* kProjectFilter = "Vardex Projects Files (*.vdproj)";

// fromStdString reads UTF-8 and toStdString writes it, so names survive the round trip between the
// std::string history and the Qt widgets.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The tag stays on the button as a dynamic property. The click handlers made in the constructor do
// not read it; they capture their tab's flag instead.
QToolButton* ToolCommand(TTabPage* page, const char* name, const QString& caption, int tag) {
  QToolButton* b = page->AddToolCommand(name, caption);
  b->setProperty("tag", tag);
  return b;
}

// The line edit of a file field by name: the field itself, or the edit inside
// a composite field (an edit with a browse button); null without the field.
QLineEdit* FieldEdit(TMainFrm& frm, const char* name) {
  QWidget* w = frm.findChild<QWidget*>(QString::fromLatin1(name));
  if (!w) return nullptr;
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e;
  // The search is recursive and takes the first edit found, so a composite field should hold just
  // one QLineEdit for this to be unambiguous.
  return w->findChild<QLineEdit*>();
}

// An absent field reads as empty text, the same as a field the user left blank.
QString FieldText(TMainFrm& frm, const char* name) {
  QLineEdit* e = FieldEdit(frm, name);
  return e ? e->text() : QString();
}

void SetFieldText(TMainFrm& frm, const char* name, const QString& text) {
  if (QLineEdit* e = FieldEdit(frm, name)) e->setText(text);
}

}  // namespace

TSettingsCommands* SettingsCommands(TMainFrm& frm) { return frm.Parts().settings; }

TSettingsCommands::TSettingsCommands(TMainFrm& frm) : QObject(&frm), m_frm(frm) {
  setObjectName(QStringLiteral("settingsCommands"));
  // Each dialog is a callable that is tested before use: an empty saveProject or openProject acts
  // like a cancelled dialog, an empty message shows nothing. Cancel is reported as an empty
  // string.
  m_dialogs.saveProject = [](QWidget* parent) {
    QFileDialog dlg(parent, QStringLiteral("Save Vardex Project..."));
    dlg.setObjectName(QStringLiteral("SaveProjDlg"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilters({QString::fromLatin1(kProjectFilter)});
    dlg.setDefaultSuffix(QString::fromLatin1(kProjectExtension));
    const QStringList files = RunFileDialog(dlg);
    return files.isEmpty() ? QString() : files.first();
  };
  m_dialogs.openProject = [](QWidget* parent) {
    QFileDialog dlg(parent, QStringLiteral("Load Vardex Project..."));
    dlg.setObjectName(QStringLiteral("OpenProjDlg"));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilters({QString::fromLatin1(kProjectFilter)});
    dlg.setDefaultSuffix(QString::fromLatin1(kProjectExtension));
    const QStringList files = RunFileDialog(dlg);
    return files.isEmpty() ? QString() : files.first();
  };
  m_dialogs.message = [](QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
  };

  // The frame owns the menu. QToolButton::setMenu takes no ownership, so several buttons can share
  // this one object, and rebuilding its entries updates them all.
  m_menu = new QMenu(&frm);
  m_menu->setObjectName(QStringLiteral("FileHistoryPm"));
  // Its title as a submenu of the menu bar's File menu and the tabs' menus.
  m_menu->setTitle(QStringLiteral("Recent files"));
  AttachMenu();

  // The project buttons of both model tabs.
  struct {
    TTabPage* page;
    const char* save;
    const char* load;
    int tag;
  } tabs[] = {{frm.GibbsLdaTab(), "SaveProjectBtn", "LoadProjectBtn", 0},
              {frm.BigArtmTab(), "sSpeedButton3", "sSpeedButton16", 1}};
  for (const auto& t : tabs) {
    t.page->AddToolSeparator();
    QToolButton* save = ToolCommand(t.page, t.save, QStringLiteral("Save project"), t.tag);
    QToolButton* load = ToolCommand(t.page, t.load, QStringLiteral("Load project."), t.tag);
    // Copied into the lambda because t ends with the loop. Only saving needs the flag: when
    // loading, the project file itself tells which tab it belongs to.
    const bool withBigArtm = t.tag == 1;
    connect(save->defaultAction(), &QAction::triggered, this, [this, withBigArtm] { SaveProjectClick(withBigArtm); });
    connect(load->defaultAction(), &QAction::triggered, this, &TSettingsCommands::LoadProjectClick);
  }

  if (TModelTabs* tabsObj = ModelTabs(frm))
    tabsObj->addToFileHistory = [this](const std::string& file) { AddToFileHistory(file); };
  frm.AddCloseHandler([this] { SaveSettings(); });
  LoadSettings();
}

// Works only on buttons that already exist when the constructor runs; a button created later would
// get no history menu.
void TSettingsCommands::AttachMenu() {
  // The model tabs' load buttons drop the menu down from their arrow part.
  for (const char* name : {"sSpeedButton9", "sSpeedButton2"}) {
    if (auto* b = m_frm.findChild<QToolButton*>(QString::fromLatin1(name))) {
      b->setMenu(m_menu);
      b->setPopupMode(QToolButton::MenuButtonPopup);
    }
  }
  // "Load data to view" keeps its click; an arrow button beside it drops the menu.
  if (auto* view = m_frm.findChild<QPushButton*>(QStringLiteral("buttn_to_view_vdlda"))) {
    // Only a horizontal box layout can take the arrow; with another layout, or no parent, the
    // button stays without one.
    auto* row = view->parentWidget() ? qobject_cast<QHBoxLayout*>(view->parentWidget()->layout()) : nullptr;
    if (row) {
      auto* arrow = new QToolButton;
      arrow->setObjectName(QStringLiteral("buttn_to_view_vdldaHistory"));
      arrow->setToolTip(QStringLiteral("File history"));
      arrow->setArrowType(Qt::DownArrow);
      arrow->setPopupMode(QToolButton::InstantPopup);
      arrow->setMenu(m_menu);
      // With the button at index 2 the arrow goes in at 3. The layout gives the arrow its parent,
      // which then owns it.
      row->insertWidget(row->indexOf(view) + 1, arrow);
    }
  }
}

void TSettingsCommands::Message(QMessageBox::Icon icon, const QString& title, const QString& text) {
  if (m_dialogs.message) m_dialogs.message(&m_frm, icon, title, text);
}

namespace {

// The run parameters of the model tabs kept across restarts, by objectName.
constexpr const char* kRememberedFields[] = {
    // Gibbs LDA
    "nitersEd", "savestepEd", "KEd", "alphaEd", "betaEd", "MultTopicsEndEd", "MultTopicsStepEd", "alphaToEd",
    "alphaStepEd", "betaToEd", "betaStepEd", "OMPThreadsSe", "LDAMethodCb", "gldaWindowSe", "gldaHoldOutCb",
    "gldaOptimizeAlphaCb", "gldaOptimizeAlphaSe", "gldaSeedEd",
    // BigARTM
    "bartm_topics", "bartm_iter", "bartm_step", "bartmSeedEd", "bartmMultTopicsEndEd", "bartmMultTopicsStepEd",
    // HDP
    "hdpMaxIterEd"};

// Turns a field into text that SetFieldValue can read back: a check box becomes "1" or "0", a
// combo box its index rather than its caption. Reordering a combo box's items therefore changes
// what a saved value selects. Other widget kinds give empty text.
QString FieldValue(QObject* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* b = qobject_cast<QSpinBox*>(w)) return QString::number(b->value());
  if (auto* c = qobject_cast<QCheckBox*>(w)) return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
  if (auto* c = qobject_cast<QComboBox*>(w)) return QString::number(c->currentIndex());
  return {};
}

// Restores a value only if the field could hold it; otherwise the field keeps its built-in
// default.
void SetFieldValue(QObject* w, const QString& v) {
  bool ok = false;
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    // A value the field would not take (its validator) is left out.
    QString text = v;
    int pos = 0;
    // validate() may alter its argument, hence the copy. Intermediate results are refused too, so
    // an empty text does not clear a field that has an integer validator.
    if (!e->validator() || e->validator()->validate(text, pos) == QValidator::Acceptable) e->setText(v);
  } else if (auto* b = qobject_cast<QSpinBox*>(w)) {
    const int n = v.toInt(&ok);
    // setValue would clamp a number out of range to the nearest limit; the test keeps the default
    // instead. toInt returns 0 for unreadable text, so ok must be checked as well.
    if (ok && n >= b->minimum() && n <= b->maximum()) b->setValue(n);
  } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
    if (v == QStringLiteral("1") || v == QStringLiteral("0")) c->setChecked(v == QStringLiteral("1"));
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    const int n = v.toInt(&ok);
    // A combo box without a selection is saved as "-1"; the lower bound rejects it here, so the
    // current choice stays.
    if (ok && n >= 0 && n < c->count()) c->setCurrentIndex(n);
  }
}

}  // namespace

// Copies the file's values into the frame first and rebuilds the menu last, since the menu is made
// from the frame's history.
void TSettingsCommands::LoadSettings() {
  const TSettings s = LoadSettingsFile(m_frm.m_ConfFile);
  m_frm.m_FileHistory = s.fileHistory;
  m_frm.m_FileHistoryMax = s.fileHistoryMax;
  ApplyProcessSettings(s);
  // Only names listed in kRememberedFields are accepted, so an unknown key in the file cannot
  // touch another widget. If a key occurs twice, the later acceptable value wins.
  for (const auto& [key, value] : s.runParameters)
    for (const char* name : kRememberedFields)
      if (key == name)
        if (QObject* w = m_frm.findChild<QObject*>(QString::fromLatin1(name)))
          SetFieldValue(w, QString::fromStdString(value));
  // Must follow ApplyProcessSettings, so that the spin box shows the negation window now in force.
  if (auto* negation = m_frm.findChild<QSpinBox*>(QStringLiteral("csbdNegWindowSe")))
    negation->setValue(NegationWindowSetting());
  // The empty menu shows its placeholder entry from the start.
  UpdateFileHistoryMenu();
}

void TSettingsCommands::SaveSettings() {
  TSettings s;
  s.fileHistory = m_frm.m_FileHistory;
  s.fileHistoryMax = m_frm.m_FileHistoryMax;
  CaptureProcessSettings(s);
  // Uses the same name table as LoadSettings. Renaming a field's objectName without its table
  // entry silently stops it from being remembered.
  for (const char* name : kRememberedFields)
    if (QObject* w = m_frm.findChild<QObject*>(QString::fromLatin1(name)))
      s.runParameters.emplace_back(name, FieldValue(w).toStdString());
  SaveSettingsFile(m_frm.m_ConfFile, s);  // a failure is ignored: closing goes on
}

void TSettingsCommands::AddToFileHistory(const std::string& fileName) {
  AddToHistory(m_frm.m_FileHistory, m_frm.m_FileHistoryMax, fileName);
  UpdateFileHistoryMenu();
}

// Must be called after every change to the history: the menu and the completers hold copies of the
// names, not a view of the list.
void TSettingsCommands::UpdateFileHistoryMenu() {
  m_menu->clear();
  QStringList names;
  for (const std::string& f : m_frm.m_FileHistory) {
    names << Q(f);
    QAction* a = m_menu->addAction(Q(f));
    // f is captured by value because the click reorders the history vector, which would leave a
    // reference pointing at a different name.
    connect(a, &QAction::triggered, this, [this, f] { FileHistoryItemClick(f); });
  }
  if (names.isEmpty()) m_menu->addAction(QString::fromLatin1(kEmptyHistoryText));  // does nothing

  // The corpus-file fields of the preparation steps offer the history.
  for (const char* field : {"Filename_HTML", "Filename_extraction", "Stage3_InFileNameEd"}) {
    auto* e = m_frm.findChild<QLineEdit*>(QString::fromLatin1(field));
    if (!e) continue;
    auto* c = e->completer();
    // The object name marks a completer made here, so later calls reuse it and only replace its
    // strings. Completer and model are children of the edit and go with it.
    if (!c || c->objectName() != QStringLiteral("fileHistoryCompleter")) {
      c = new QCompleter(new QStringListModel(e), e);
      c->setObjectName(QStringLiteral("fileHistoryCompleter"));
      c->setCaseSensitivity(Qt::CaseInsensitive);
      e->setCompleter(c);
    }
    if (auto* model = qobject_cast<QStringListModel*>(c->model())) model->setStringList(names);
  }
}

// The entry moves to the front even if the load then fails; the menu is rebuilt afterwards in
// either case.
void TSettingsCommands::FileHistoryItemClick(const std::string& fileName) {
  MoveHistoryEntryToFront(m_frm.m_FileHistory, fileName);
  TModelTabs* tabs = ModelTabs(m_frm);
  if (!tabs || !tabs->LoadLDAData(Q(fileName), true))
    Message(QMessageBox::Warning, QStringLiteral("Error"), QString::fromLatin1(TModelTabs::kLoadErrorText));
  UpdateFileHistoryMenu();
}

// Corpus, phi and theta come from the frame, whichever tab asks; the flag adds the two BigARTM
// dictionary fields.
bool TSettingsCommands::SaveProjectFile(const std::string& fileName, bool withBigArtm) {
  TProject p;
  p.corpus = m_frm.m_CurrLDABinFile;
  p.phi = m_frm.m_TmpFilePhiName;
  p.theta = m_frm.m_TmpFileThetaName;
  if (withBigArtm) {
    p.wordDict = FieldText(m_frm, "bartm_worddictsfne").toStdString();
    p.etnonimDict = FieldText(m_frm, "bartm_etnonimdictfne").toStdString();
  }
  // The qualifier is needed: inside the class the member of the same name hides the free function.
  return vardex::SaveProjectFile(fileName, p, withBigArtm);
}

// Returns false for an unreadable project, missing files, a running engine or a refused load. The
// frame's result names are touched only after the first three have been ruled out.
bool TSettingsCommands::LoadProjectFile(const std::string& fileName) {
  TProject p;
  if (!ReadProjectFile(fileName, p)) return false;
  if (p.bigArtm) {
    SetFieldText(m_frm, "bartm_worddictsfne", Q(p.wordDict));
    SetFieldText(m_frm, "bartm_etnonimdictfne", Q(p.etnonimDict));
    m_frm.MainPageControl()->setCurrentWidget(m_frm.BigArtmTab());
  } else {
    m_frm.MainPageControl()->setCurrentWidget(m_frm.GibbsLdaTab());
  }
  // Runs before the existence check, so that the check and the load both use the names it leaves
  // in p.
  RelocateProject(fileName, p);
  if (!ProjectFilesExist(p)) return false;
  TModelTabs* tabs = ModelTabs(m_frm);
  // A running engine owns the result names: they change only by a load that may happen.
  if (!tabs || m_frm.EngineRunning()) return false;
  m_frm.m_TmpFilePhiName = p.phi;
  m_frm.m_TmpFileThetaName = p.theta;
  // A project without a sentiment dictionary keeps the one already set.
  if (!p.sentDict.empty()) {
    m_frm.m_SentDicFileName = p.sentDict;
    SetFieldText(m_frm, "ldaSentDictFe", Q(p.sentDict));
  }
  return tabs->LoadLDAData(Q(p.corpus), false);
}

void TSettingsCommands::SaveProjectClick(bool withBigArtm) {
  const QString file = m_dialogs.saveProject ? m_dialogs.saveProject(&m_frm) : QString();
  if (file.isEmpty()) return;
  if (!SaveProjectFile(file.toStdString(), withBigArtm)) {
    Message(QMessageBox::Critical, QStringLiteral("Vardex"), QString::fromLatin1(kProjectSaveError));
    return;
  }
  // Reached only after a successful write; the flag picks the status bar of the tab whose button
  // was clicked.
  if (TModelTabs* tabs = ModelTabs(m_frm))
    tabs->SetStatus("Status: Project saved to " + file.toStdString(), withBigArtm ? kBigArtmBar : kGibbsLdaBar);
}

void TSettingsCommands::LoadProjectClick() {
  const QString file = m_dialogs.openProject ? m_dialogs.openProject(&m_frm) : QString();
  if (file.isEmpty()) return;
  // Every cause of failure in LoadProjectFile leads to this one message.
  if (!LoadProjectFile(file.toStdString()))
    Message(QMessageBox::Warning, QStringLiteral("Error"), QString::fromLatin1(kProjectLoadError));
}

}  // namespace vardex

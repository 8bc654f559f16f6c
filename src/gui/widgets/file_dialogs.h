// The program's file and folder dialogs start where the user is working:
// in the folder of the file the field already names, otherwise in the
// folder of the last file or folder chosen in any dialog (shell/last_folder.h:
// the user's home folder at first). Every accepted dialog remembers its
// choice there. After a step, SetNextStepInput puts the file the step wrote
// into the input field of the step that reads it next.
#pragma once
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace vardex {

// The start folder of a dialog for a field holding `fieldText`.
QString DialogStartDir(const QString& fieldText = {});
// Sets a configured dialog's start folder (and the field's file name, when
// it names one), runs it and remembers the choice. Empty when cancelled.
QStringList RunFileDialog(QFileDialog& dlg, const QString& fieldText = {});

// Open one existing file / several existing files / choose a save name /
// choose a folder. Filters are Qt name filters ("Vardex LDA files (*.vdlda)").
QString AskOpenFile(QWidget* parent, const QString& title, const QString& fieldText, const QStringList& filters);
QStringList AskOpenFiles(QWidget* parent, const QString& title, const QStringList& filters, const QString& suffix = {});
QString AskSaveFile(QWidget* parent, const QString& title, const QString& fieldText, const QStringList& filters,
                    const QString& suffix = {}, bool confirmOverwrite = true);
QString AskFolder(QWidget* parent, const QString& title, const QString& fieldText);

// Puts `file` into the line edit named `fieldName` below `root` (when there
// is one) and remembers its folder for the next dialog.
void SetNextStepInput(QWidget* root, const char* fieldName, const QString& file);

}  // namespace vardex

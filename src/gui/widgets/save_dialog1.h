// The save dialog shared by several exports (sSaveDialog1): its default
// extension follows the selected entry of its filter list, "txt" for the
// second entry and "csv" for any other.
#pragma once
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace vardex {

QString SaveDialog1DefaultSuffix(int filterIndex);
// A configured dialog (not shown); the caller owns it.
QFileDialog* CreateSaveDialog1(QWidget* parent, const QString& title, const QStringList& nameFilters,
                               const QString& fileName = {});
// Shows the dialog modally; the chosen file name, or empty when cancelled.
QString ExecSaveDialog1(QWidget* parent, const QString& title, const QStringList& nameFilters,
                        const QString& fileName = {});

}  // namespace vardex

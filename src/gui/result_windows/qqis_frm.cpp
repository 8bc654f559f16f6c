#include "gui/result_windows/qqis_frm.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/log.h"
#include "gui/result_windows/doc_topic_window.h"
#include "gui/widgets/fast_grid.h"
#include "render/map_preview_painter.h"
#include "platform/codepage.h"
#include "platform/format_settings.h"
#include "results/map_export.h"
#include "results/map_preview.h"
#include "results/result_export.h"

namespace vardex {
namespace {

constexpr QSize kShownPreview{720, 480};

int ExecDialog(TQQISFrm& dlg) { return dlg.exec(); }

QString OpenDbf(QWidget* parent, const QString& title) {
  return QFileDialog::getOpenFileName(parent, title, QString(), QStringLiteral("dBASE 4 Files (*.dbf)"));
}

QString SavePicture(QWidget* parent, const QString& suggested) {
  QFileDialog dlg(parent, QStringLiteral("Save picture..."), suggested);
  dlg.setObjectName(QStringLiteral("SavePictureDlg"));
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setNameFilter(QStringLiteral("PNG pictures (*.png)"));
  dlg.setDefaultSuffix(QStringLiteral("png"));
  dlg.selectFile(suggested);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
  return dlg.selectedFiles().first();
}

void Message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
  QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("qqisMessageBox"));
  box.exec();
}

QLineEdit* NamedEdit(const char* name, const QString& text, QWidget* parent) {
  auto* e = new QLineEdit(text, parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setMaximumWidth(120);
  return e;
}

std::string Path(const QString& s) { return s.trimmed().toUtf8().toStdString(); }

}  // namespace

TQQISDialogs& QQISDialogs() {
  static TQQISDialogs dialogs{ExecDialog, OpenDbf, SavePicture, Message};
  return dialogs;
}

// ---------------------------------------------------------------------------

TDbfFileEdit::TDbfFileEdit(const QString& name, const QString& title, QWidget* parent) : QWidget(parent) {
  setObjectName(name);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  m_edit = new QLineEdit(this);
  m_edit->setObjectName(name + QStringLiteral("Edit"));
  m_edit->setMinimumWidth(320);
  auto* browse = new QToolButton(this);
  browse->setText(QStringLiteral("..."));
  row->addWidget(m_edit, 1);
  row->addWidget(browse);
  connect(browse, &QToolButton::clicked, this, [this, title] {
    const QString f = QQISDialogs().openDbf(window(), title);
    if (!f.isEmpty()) m_edit->setText(f);
  });
}

QString TDbfFileEdit::text() const { return m_edit->text(); }
void TDbfFileEdit::setText(const QString& text) { m_edit->setText(text); }

TQQISFrm::TQQISFrm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("QQISFrm"));
  setWindowTitle(QString::fromLatin1(kCaption));
  setModal(true);
  TopicIdEd = NamedEdit("TopicIdEd", QStringLiteral("1"), this);
  DocCountEd = NamedEdit("DocCountEd", QStringLiteral("100"), this);
  RegionFieldCb = new QComboBox(this);
  RegionFieldCb->setObjectName(QStringLiteral("RegionFieldCb"));
  DBFFileName = new TDbfFileEdit(QStringLiteral("DBFFileName"), QStringLiteral("DBF File Name"), this);
  RegMatchFileName =
      new TDbfFileEdit(QStringLiteral("RegMatchFileName"), QStringLiteral("Regions Matching File"), this);
  ExportBtn = new QPushButton(QStringLiteral("Export"), this);
  ExportBtn->setObjectName(QStringLiteral("ExportBtn"));
  ExportBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  MapPreviewLbl = new QLabel(this);
  MapPreviewLbl->setObjectName(QStringLiteral("MapPreviewLbl"));
  MapPreviewLbl->setAlignment(Qt::AlignCenter);
  SavePictureBtn = new QPushButton(QStringLiteral("Save picture..."), this);
  SavePictureBtn->setObjectName(QStringLiteral("SavePictureBtn"));
  PreviewStatusLbl = new QLabel(this);
  PreviewStatusLbl->setObjectName(QStringLiteral("PreviewStatusLbl"));
  for (QWidget* w : {static_cast<QWidget*>(MapPreviewLbl), static_cast<QWidget*>(SavePictureBtn),
                     static_cast<QWidget*>(PreviewStatusLbl)})
    w->hide();

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Topic:"), TopicIdEd);
  form->addRow(QStringLiteral("Documents:"), DocCountEd);
  form->addRow(QStringLiteral("Field with regions:"), RegionFieldCb);
  form->addRow(QStringLiteral("DBF File Name:"), DBFFileName);
  form->addRow(QStringLiteral("Regions Matching File:"), RegMatchFileName);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SavePictureBtn);
  buttons->addWidget(PreviewStatusLbl, 1);
  buttons->addStretch(0);
  buttons->addWidget(ExportBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(MapPreviewLbl, 1);
  layout->addLayout(buttons);

  connect(ExportBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(SavePictureBtn, &QPushButton::clicked, this, &TQQISFrm::SavePictureBtnClick);
}

void TQQISFrm::ShowPreview(const QImage& image, const QString& suggestedPng) {
  m_image = image;
  m_suggestedPng = suggestedPng;
  QPixmap pixmap = QPixmap::fromImage(image);
  if (pixmap.width() > kShownPreview.width() || pixmap.height() > kShownPreview.height())
    pixmap = pixmap.scaled(kShownPreview, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  MapPreviewLbl->setPixmap(pixmap);
  for (QLineEdit* e : {TopicIdEd, DocCountEd, DBFFileName->Edit(), RegMatchFileName->Edit()}) e->setReadOnly(true);
  RegionFieldCb->setEnabled(false);
  ExportBtn->hide();
  CancelBtn->setText(QStringLiteral("Close"));
  CancelBtn->setDefault(true);
  MapPreviewLbl->show();
  SavePictureBtn->show();
  PreviewStatusLbl->show();
  PreviewStatusLbl->clear();
  adjustSize();
}

void TQQISFrm::SavePictureBtnClick() {
  if (m_image.isNull()) return;
  const QString file = QQISDialogs().savePicture(this, m_suggestedPng);
  if (file.isEmpty()) return;
  std::string error;
  if (!SaveMapPreviewPng(m_image, Path(file), error)) {
    QQISDialogs().message(this, QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(error));
    return;
  }
  PreviewStatusLbl->setText(QStringLiteral("Saved the picture to %1").arg(file));
  WriteLog("Map picture saved to " + Path(file));
}

// ---------------------------------------------------------------------------

void RunMapExportCommand(TDocsTopicDistrFrm& w) {
  TFastGrid* grid = w.fgDocsTopicDist;
  auto& dialogs = QQISDialogs();
  if (!grid->DataPresent() || grid->ColCount() <= kThetaFirstTopicCol) {
    w.StatusLbl->setText(QStringLiteral("No documents - topics table is shown: nothing to put on a map."));
    return;
  }
  TQQISFrm dlg(&w);
  for (int c = kThetaFirstFieldCol; c < kThetaFirstTopicCol; ++c)
    dlg.RegionFieldCb->addItem(QString::fromStdString(Cp1251ToUtf8(grid->GetHeaderText(c))));
  if (dlg.RegionFieldCb->count() > 6) dlg.RegionFieldCb->setCurrentIndex(6);
  if (dialogs.exec(dlg) != QDialog::Accepted) return;

  MapExportParams p;
  const std::string topicText = dlg.TopicIdEd->text().toStdString();
  const std::string docsText = dlg.DocCountEd->text().toStdString();
  for (const auto& [text, value] : {std::pair{&topicText, &p.topic}, std::pair{&docsText, &p.docCount}})
    if (!TryParseInt(*text, *value)) {
      dialogs.message(&w, QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(NotAnIntegerText(*text)));
      return;
    }
  p.regionCol = kThetaFirstFieldCol + dlg.RegionFieldCb->currentIndex();
  p.mapFile = Path(dlg.DBFFileName->text());
  p.matchFile = Path(dlg.RegMatchFileName->text());

  QApplication::setOverrideCursor(Qt::WaitCursor);
  const MapExportResult r = ExportTopicToMap(grid->Data(), p);
  QApplication::restoreOverrideCursor();
  if (!r.ok) {
    WriteLog("Map export failed: " + r.error);
    w.StatusLbl->setText(QStringLiteral("Map export failed"));
    dialogs.message(&w, QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(r.error));
    return;
  }
  const QString ident = QString::fromStdString(RegionsIdentMessage(r.identified, r.regions));
  WriteLog("Map export of topic " + std::to_string(p.topic) + " to " + p.mapFile + ": " + ident.toStdString());
  w.StatusLbl->setText(ident + QStringLiteral(" (written to %1)").arg(QString::fromStdString(p.mapFile)));
  dialogs.message(&w, QMessageBox::Information, QStringLiteral("Vardex"), ident);

  if (MapShapesBeside(p.mapFile).empty()) return;
  MapPreview preview;
  std::string error;
  if (!LoadMapPreview(p.mapFile, kMapNameField, kMapValueField, preview, error)) {
    dialogs.message(&w, QMessageBox::Warning, QStringLiteral("Warning"),
                    QStringLiteral("No map picture: ") + QString::fromStdString(error));
    return;
  }
  preview.title =
      MapPreviewTitle(p.topic, r.summed, dlg.RegionFieldCb->currentText().toStdString(), p.mapFile);
  const QFileInfo map(QString::fromStdString(p.mapFile));
  const QString suggested =
      map.absoluteDir().filePath(map.completeBaseName() + QStringLiteral("_topic%1.png").arg(p.topic));
  dlg.ShowPreview(RenderMapPreview(preview), suggested);
  dialogs.exec(dlg);
}

}  // namespace vardex

/*
 * Holds the two faces of the map export dialog. It starts as an entry form whose buttons only
 * accept or reject; the caller reads the texts afterwards and does the checking and exporting
 * itself. ShowPreview then turns the same object into a viewer, with the entries locked and the
 * picture buttons visible, and the caller runs it again. Saving happens inside the dialog, through
 * the replaceable functions of QQISDialogs().
 */
#include "gui/result_windows/qqis_frm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/result_windows/dbf_file_edit.h"
#include "gui/result_windows/qqis_dialogs.h"
#include "platform/log.h"
#include "render/map_preview_painter.h"

namespace vardex {
namespace {

// The limit for the picture on screen only; the saved file keeps the full size.
constexpr QSize kShownPreview{720, 480};

QLineEdit* NamedEdit(const char* name, const QString& text, QWidget* parent) {
  auto* e = new QLineEdit(text, parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setMaximumWidth(120);
  return e;
}

// Blanks around a pasted or typed name are dropped before it is used as a UTF-8 path.
std::string Path(const QString& s) { return s.trimmed().toUtf8().toStdString(); }

}  // namespace

TQQISFrm::TQQISFrm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("QQISFrm"));
  setWindowTitle(QString::fromLatin1(kCaption));
  setModal(true);
  // The entries stay plain text without a validator, so the caller must parse them.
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
  // The picture's widgets exist from the start but stay hidden until ShowPreview, so the first run
  // shows just the form.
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

// The names are appended to the list, so this is meant to be called once per dialog.
void TQQISFrm::SetRegionFields(const QStringList& names, int current) {
  RegionFieldCb->addItems(names);
  // With current = 6 at least seven names are needed; with fewer, the first one stays selected.
  if (RegionFieldCb->count() > current) RegionFieldCb->setCurrentIndex(current);
}

QString TQQISFrm::TopicText() const { return TopicIdEd->text(); }
QString TQQISFrm::DocCountText() const { return DocCountEd->text(); }
int TQQISFrm::RegionFieldIndex() const { return RegionFieldCb->currentIndex(); }
QString TQQISFrm::RegionFieldText() const { return RegionFieldCb->currentText(); }
QString TQQISFrm::MapFile() const { return DBFFileName->text(); }
QString TQQISFrm::MatchFile() const { return RegMatchFileName->text(); }

// Expects the dialog to be closed between two runs; the caller has to run it again to make the
// picture visible.
void TQQISFrm::ShowPreview(const QImage& image, const QString& suggestedPng) {
  // The unscaled image is kept, because SavePictureBtnClick writes this one and not the pixmap of
  // the label.
  m_image = image;
  m_suggestedPng = suggestedPng;
  QPixmap pixmap = QPixmap::fromImage(image);
  // Larger pictures are shrunk with their proportions kept, and smaller ones are not enlarged. A
  // 1440 x 720 image is halved by its width and shown as 720 x 360.
  if (pixmap.width() > kShownPreview.width() || pixmap.height() > kShownPreview.height())
    pixmap = pixmap.scaled(kShownPreview, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  MapPreviewLbl->setPixmap(pixmap);
  // The entries remain readable beside the picture but can no longer change, so they keep
  // describing the export that produced it.
  for (QLineEdit* e : {TopicIdEd, DocCountEd, DBFFileName->Edit(), RegMatchFileName->Edit()}) e->setReadOnly(true);
  RegionFieldCb->setEnabled(false);
  ExportBtn->hide();
  CancelBtn->setText(QStringLiteral("Close"));
  // The default button was "Export", which is now hidden, so the Enter key is given to "Close".
  CancelBtn->setDefault(true);
  MapPreviewLbl->show();
  SavePictureBtn->show();
  PreviewStatusLbl->show();
  // Removes the note about an earlier saved picture.
  PreviewStatusLbl->clear();
  // The window was laid out for the form alone and has to grow for the picture.
  adjustSize();
}

void TQQISFrm::SavePictureBtnClick() {
  // Before ShowPreview there is no picture to save.
  if (m_image.isNull()) return;
  const QString file = QQISDialogs().savePicture(this, m_suggestedPng);
  if (file.isEmpty()) return;
  std::string error;
  if (!SaveMapPreviewPng(m_image, Path(file), error)) {
    QQISDialogs().message(this, QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(error));
    return;
  }
  // Success is noted in the dialog itself, which stays open, so the picture can be saved again
  // under another name.
  PreviewStatusLbl->setText(QStringLiteral("Saved the picture to %1").arg(file));
  WriteLog("Map picture saved to " + Path(file));
}

}  // namespace vardex

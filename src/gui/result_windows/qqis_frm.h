// The dialog "Export to QQIS..." of the map export (map_export_command.h):
// the topic, the number of documents, the field with the regions, the map's
// dBASE table and the regions matching table; after an export with a
// shapefile beside the map table, the picture of the written values, which
// it can save as PNG.
#pragma once
#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vardex {

class TDbfFileEdit;

class TQQISFrm : public QDialog {
  Q_OBJECT
public:
  static constexpr const char* kCaption = "Export to QQIS...";
  explicit TQQISFrm(QWidget* parent = nullptr);

  // The choice of "Field with regions:"; `current` is chosen when it exists.
  void SetRegionFields(const QStringList& names, int current);
  // What the user entered.
  QString TopicText() const;
  QString DocCountText() const;
  int RegionFieldIndex() const;
  QString RegionFieldText() const;
  QString MapFile() const;
  QString MatchFile() const;

  // Turns the dialog into the view of the export's picture: the fields stay
  // as they were (read-only), "Export" goes, "Cancel" becomes "Close".
  void ShowPreview(const QImage& image, const QString& suggestedPng);
  const QImage& PreviewImage() const { return m_image; }
  bool PreviewShown() const { return !m_image.isNull(); }
  // Asks for a PNG file name and saves the picture there.
  void SavePictureBtnClick();

private:
  QLineEdit* TopicIdEd = nullptr;            // "Topic:", "1"
  QLineEdit* DocCountEd = nullptr;           // "Documents:", "100"
  QComboBox* RegionFieldCb = nullptr;        // "Field with regions:"
  TDbfFileEdit* DBFFileName = nullptr;       // "DBF File Name:"
  TDbfFileEdit* RegMatchFileName = nullptr;  // "Regions Matching File:"
  QPushButton* ExportBtn = nullptr;          // "Export" (OK)
  QPushButton* CancelBtn = nullptr;          // "Cancel"
  // The picture of the written values, shown after the export.
  QLabel* MapPreviewLbl = nullptr;
  QPushButton* SavePictureBtn = nullptr;  // "Save picture..."
  QLabel* PreviewStatusLbl = nullptr;

  QImage m_image;
  QString m_suggestedPng;
};

}  // namespace vardex

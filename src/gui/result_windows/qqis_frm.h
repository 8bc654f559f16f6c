// The map export of the documents-topics window ("QQIS", "Topic - map
// visualisation"): the dialog "Export to QQIS..." that asks for the topic,
// the number of documents, the field with the regions, the map's dBASE table
// and the regions matching table; then the export (results/map_export.h).
// When a shapefile lies beside the map table, the dialog comes back with a
// choropleth picture of the written values, which it can save as PNG.
#pragma once
#include <QDialog>
#include <QImage>
#include <QMessageBox>
#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vardex {

class TDocsTopicDistrFrm;

// A line edit with a browse button for an existing dBASE table; the widget
// carries the objectName, the edit holds the file name.
class TDbfFileEdit : public QWidget {
  Q_OBJECT
public:
  TDbfFileEdit(const QString& name, const QString& title, QWidget* parent = nullptr);
  QString text() const;
  void setText(const QString& text);
  QLineEdit* Edit() const { return m_edit; }

private:
  QLineEdit* m_edit = nullptr;
};

class TQQISFrm : public QDialog {
  Q_OBJECT
public:
  static constexpr const char* kCaption = "Export to QQIS...";
  explicit TQQISFrm(QWidget* parent = nullptr);

  QLineEdit* TopicIdEd = nullptr;        // "Topic:", "1"
  QLineEdit* DocCountEd = nullptr;       // "Documents:", "100"
  QComboBox* RegionFieldCb = nullptr;    // "Field with regions:"
  TDbfFileEdit* DBFFileName = nullptr;   // "DBF File Name:"
  TDbfFileEdit* RegMatchFileName = nullptr;  // "Regions Matching File:"
  QPushButton* ExportBtn = nullptr;      // "Export" (OK)
  QPushButton* CancelBtn = nullptr;      // "Cancel"
  // The picture of the written values, shown after the export.
  QLabel* MapPreviewLbl = nullptr;
  QPushButton* SavePictureBtn = nullptr;  // "Save picture..."
  QLabel* PreviewStatusLbl = nullptr;

  // Turns the dialog into the view of the export's picture: the fields stay
  // as they were (read-only), "Export" goes, "Cancel" becomes "Close".
  void ShowPreview(const QImage& image, const QString& suggestedPng);
  const QImage& PreviewImage() const { return m_image; }
  bool PreviewShown() const { return !m_image.isNull(); }
  // Asks for a PNG file name and saves the picture there.
  void SavePictureBtnClick();

private:
  QImage m_image;
  QString m_suggestedPng;
};

// The dialogs of the command, replaceable so that tests can answer them.
struct TQQISDialogs {
  // Runs the dialog modally; QDialog::Accepted when "Export" was pressed.
  std::function<int(TQQISFrm& dlg)> exec;
  // An existing dBASE table ("dBASE 4 Files (*.dbf)"), or empty.
  std::function<QString(QWidget* parent, const QString& title)> openDbf;
  // Where to save the picture (suggested name given), or empty.
  std::function<QString(QWidget* parent, const QString& suggested)> savePicture;
  std::function<void(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)> message;
};
TQQISDialogs& QQISDialogs();

// TDocsTopicDistrFrm.button_QQISClick: the map export on the window's grid.
void RunMapExportCommand(TDocsTopicDistrFrm& window);

}  // namespace vardex

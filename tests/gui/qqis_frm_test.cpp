// The map export of the documents-topics window, offscreen: the dialog
// "Export to QQIS..." with its fields, the export it runs on the window's
// Theta file, the picture it shows when a shapefile lies beside the map
// table, and the commands that end without writing.
#include "gui/result_windows/qqis_frm.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "gui/result_windows/dbf_file_edit.h"
#include "gui/result_windows/doc_topic_window.h"
#include "gui/result_windows/qqis_dialogs.h"
#include "gui/widgets/fast_grid.h"
#include "platform/codepage.h"
#include "platform/format_settings.h"
#include "results/dbf_table.h"
#include "results/map_export.h"
#include "results/map_fixtures.h"
#include "results/map_preview.h"
#include "results/result_fixtures.h"
#include "support/main_window_fixture.h"

namespace vardex {
namespace {

// Presses the QQIS button of a documents-topics window and checks what the export writes into the
// map table, what it reports and which picture it offers. The fixture writes a Theta file and a
// dBASE table, with Cyrillic text converted to code page 1251 by W, and binds the window to the
// Theta file. QQISDialogs() is a set of hooks shared by the whole program, so SetUp saves and
// replaces it and TearDown puts it back. The exec hook passes the dialog to the test's answer
// function, which fills the fields and returns the dialog result.
std::string W(const char* utf8) { return Utf8ToCp1251(utf8); }

struct Shown {
  QMessageBox::Icon icon;
  QString title, text;
};

class QQISExport : public ::testing::Test {
protected:
  void SetUp() override {
    // Fixes the number format, so that the expected texts do not depend on the locale of the
    // machine.
    SetSystemFormatSettings(FormatSettingsForLocale("en_US"));
    saved = QQISDialogs();
    // A test without an answer behaves like a user who cancels. The count of calls tells whether
    // the dialog opened again to show the picture.
    QQISDialogs().exec = [this](TQQISFrm& dlg) {
      ++execs;
      return answer ? answer(dlg) : int(QDialog::Rejected);
    };
    QQISDialogs().message = [this](QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text) {
      messages.push_back({icon, title, text});
    };
    // Records the suggested name but returns a fixed file, which the test can load afterwards.
    QQISDialogs().savePicture = [this](QWidget*, const QString& suggested) {
      suggestedPng = suggested;
      return QString::fromStdString(dir.file("picture.png"));
    };
    // Twenty documents: ten from "Свердловская область" (field 7), ten
    // from "МОСКВА"; topic 2 sums to 0.125 and 2 per region.
    std::vector<test::ThetaDoc> docs;
    for (int i = 0; i < 20; ++i) {
      test::ThetaDoc d;
      d.theta = {0.5f, i < 10 ? 0.0125f : 0.2f};
      // Index 6 is the field the dialog selects by default. The map table spells the second region
      // "Москва", so the match has to ignore case.
      d.fields[6] = W(i < 10 ? "Свердловская область" : "МОСКВА");
      docs.push_back(d);
    }
    ASSERT_TRUE(test::WriteTheta(theta, docs));
    // The third region has no documents, so its exported value must come out as zero.
    ASSERT_TRUE(test::WriteDbf(map,
                               {{"ID", 'N', 4, 0},
                                {"CODE", 'C', 6, 0},
                                {"NAME", 'C', 40, 0},
                                {"NAME_EN", 'C', 20, 0},
                                {"COUNTRY", 'C', 10, 0},
                                {"VALUE", 'N', 8, 2}},
                               {{"1", "RU-SVE", W("Свердловская область"), "Sverdlovsk", "Russia", "5"},
                                {"2", "RU-MOW", W("Москва"), "Moscow", "Russia", "5"},
                                {"3", "RU-KDA", W("Краснодарский край"), "Krasnodar", "Russia", "5"}}));
    window = std::make_unique<TDocTopicWindow>();
    ASSERT_TRUE(window->BindFile(theta));
  }
  void TearDown() override {
    // The window goes first, while the hooks are still the fixture's. They must not outlive the
    // test, because their lambdas hold a pointer to this fixture.
    window.reset();
    QQISDialogs() = saved;
  }
  // Fills the dialog as a user would and presses "Export".
  void AnswerExport(const QString& topic, const QString& docs) {
    // Copies topic and docs, since the lambda runs after this function has returned. The region
    // field keeps its default, and returning Accepted takes the place of a real click.
    answer = [=, this](TQQISFrm& dlg) {
      FindChild<QLineEdit>(&dlg, "TopicIdEd")->setText(topic);
      FindChild<QLineEdit>(&dlg, "DocCountEd")->setText(docs);
      FindChild<TDbfFileEdit>(&dlg, "DBFFileName")->setText(QString::fromStdString(map));
      return int(QDialog::Accepted);
    };
  }
  // Reads the exported column back in row order, with the padding of the stored field kept.
  std::vector<std::string> Values() {
    TDBFTable t(map, true);
    std::vector<std::string> col;
    EXPECT_TRUE(t.GetColumnAsText(kMapValueField, col));
    return col;
  }

  // Declared before theta and map, whose initialisers call it: members are initialised in
  // declaration order.
  test::TempDir dir;
  std::string theta = dir.file("c_theta.bin");
  std::string map = dir.file("regions.dbf");
  std::unique_ptr<TDocTopicWindow> window;
  TQQISDialogs saved;
  std::function<int(TQQISFrm&)> answer;
  int execs = 0;
  std::vector<Shown> messages;
  QString suggestedPng;
};

TEST_F(QQISExport, DialogFieldsAndDefaults) {
  EXPECT_EQ(FindChild<QToolButton>(window.get(), "button_QQIS")->text(), QStringLiteral("QQIS"));
  EXPECT_EQ(FindChild<QToolButton>(window.get(), "button_QQIS")->toolTip(),
            QStringLiteral("Topic - map visualisation"));
  EXPECT_TRUE(FindChild<QToolButton>(window.get(), "button_QQIS")->isEnabled());
  TQQISFrm dlg;
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Export to QQIS..."));
  EXPECT_TRUE(dlg.isModal());
  EXPECT_EQ(FindChild<QLineEdit>(&dlg, "TopicIdEd")->text(), QStringLiteral("1"));
  EXPECT_EQ(FindChild<QLineEdit>(&dlg, "DocCountEd")->text(), QStringLiteral("100"));
  EXPECT_EQ(FindChild<QPushButton>(&dlg, "ExportBtn")->text(), QStringLiteral("Export"));
  EXPECT_EQ(FindChild<QPushButton>(&dlg, "CancelBtn")->text(), QStringLiteral("Cancel"));
  auto* form = dlg.findChild<QFormLayout*>();
  ASSERT_NE(form, nullptr);
  // Labels are looked up through the form layout, so a field beside the wrong caption fails here.
  // labelForField gives null for a widget outside the form.
  const std::pair<QWidget*, const char*> labels[] = {
      {FindChild<QLineEdit>(&dlg, "TopicIdEd"), "Topic:"},
      {FindChild<QLineEdit>(&dlg, "DocCountEd"), "Documents:"},
      {FindChild<QComboBox>(&dlg, "RegionFieldCb"), "Field with regions:"},
      {FindChild<TDbfFileEdit>(&dlg, "DBFFileName"), "DBF File Name:"},
      {FindChild<TDbfFileEdit>(&dlg, "RegMatchFileName"), "Regions Matching File:"}};
  for (const auto& [field, text] : labels) {
    auto* label = qobject_cast<QLabel*>(form->labelForField(field));
    ASSERT_NE(label, nullptr) << text;
    EXPECT_EQ(label->text(), QString::fromUtf8(text));
  }
  // The browse button of a file field asks for an existing table.
  QQISDialogs().openDbf = [this](QWidget*, const QString&) { return QString::fromStdString(map); };
  // The tool button inside the edit is found by its type. Its click goes to the openDbf hook,
  // whose path must land in the field.
  QTest::mouseClick(FindChild<TDbfFileEdit>(&dlg, "DBFFileName")->findChild<QToolButton*>(), Qt::LeftButton);
  EXPECT_EQ(FindChild<TDbfFileEdit>(&dlg, "DBFFileName")->text().toStdString(), map);
}

TEST_F(QQISExport, ExportsTheTopicAndShowsTheMessage) {
  QStringList fields;
  int selected = -1;
  AnswerExport(QStringLiteral("2"), QStringLiteral("100"));
  // A copy of the filling function: the wrapper below replaces answer, and calling answer from
  // inside it would recurse without end.
  auto fill = answer;
  answer = [&](TQQISFrm& dlg) {
    // The test can reach the dialog only during the exec hook, so the items are gathered here and
    // checked after the click.
    for (int i = 0; i < FindChild<QComboBox>(&dlg, "RegionFieldCb")->count(); ++i)
      fields << FindChild<QComboBox>(&dlg, "RegionFieldCb")->itemText(i);
    selected = FindChild<QComboBox>(&dlg, "RegionFieldCb")->currentIndex();
    return fill(dlg);
  };
  QTest::mouseClick(FindChild<QToolButton>(window.get(), "button_QQIS"), Qt::LeftButton);
  ASSERT_EQ(fields.size(), 20);
  EXPECT_EQ(fields.front(), QStringLiteral("Field 1"));
  EXPECT_EQ(fields.back(), QStringLiteral("Field 20"));
  EXPECT_EQ(selected, 6);  // the seventh item
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, QStringLiteral("Regions ident: 2. Regions count: 2"));
  EXPECT_EQ(messages[0].title, QStringLiteral("Vardex"));
  // The region sums 0.125 and 2 come out a hundred times larger, and the region without documents
  // gives zero. Each text is padded on the left to 8 characters.
  EXPECT_EQ(Values(), (std::vector<std::string>{"   12.50", "  200.00", "    0.00"}));
  EXPECT_TRUE(FindChild<QLabel>(window.get(), "StatusLbl")
                  ->text()
                  .startsWith(QStringLiteral("Regions ident: 2. Regions count: 2")));
  EXPECT_EQ(execs, 1);  // no shapefile: no picture
}

TEST_F(QQISExport, ShowsAndSavesThePictureWhenAShapefileLiesBeside) {
  // One rectangle for each table row, in the same order: Sverdlovsk, Moscow, Krasnodar.
  ASSERT_TRUE(test::WriteRectShapes(dir.file("regions"), {{0, 0, 10, 7}, {11, 0, 21, 7}, {0, 8, 10, 15}}));
  AnswerExport(QStringLiteral("2"), QStringLiteral("100"));
  auto fill = answer;
  QImage shown;
  // Called twice in one command: PreviewShown is false for the form, which is filled and accepted,
  // and true for the picture. isVisibleTo is needed because the hook never really shows the
  // dialog, so isVisible would be false for any button.
  answer = [&](TQQISFrm& dlg) {
    if (!dlg.PreviewShown()) return fill(dlg);
    // The second time the dialog shows the picture.
    EXPECT_FALSE(FindChild<QPushButton>(&dlg, "ExportBtn")->isVisibleTo(&dlg));
    EXPECT_EQ(FindChild<QPushButton>(&dlg, "CancelBtn")->text(), QStringLiteral("Close"));
    EXPECT_TRUE(FindChild<QLineEdit>(&dlg, "TopicIdEd")->isReadOnly());
    EXPECT_FALSE(FindChild<QLabel>(&dlg, "MapPreviewLbl")->pixmap().isNull());
    shown = dlg.PreviewImage();
    QTest::mouseClick(FindChild<QPushButton>(&dlg, "SavePictureBtn"), Qt::LeftButton);
    EXPECT_TRUE(
        FindChild<QLabel>(&dlg, "PreviewStatusLbl")->text().startsWith(QStringLiteral("Saved the picture to ")));
    return int(QDialog::Rejected);
  };
  QTest::mouseClick(FindChild<QToolButton>(window.get(), "button_QQIS"), Qt::LeftButton);
  EXPECT_EQ(execs, 2);
  ASSERT_EQ(messages.size(), 1u) << messages.back().text.toStdString();
  EXPECT_EQ(suggestedPng.toStdString(), dir.file("regions_topic2.png"));
  ASSERT_FALSE(shown.isNull());
  // Moscow (the largest value) in the scale's last colour, Krasnodar (no
  // documents) grey: sample the picture at the regions' labels' sides.
  QImage saved(QString::fromStdString(dir.file("picture.png")));
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.size(), shown.size());
  const MapColor top = MapScaleAt(1);
  int topPixels = 0, greyPixels = 0;
  // Samples every second pixel in both directions and leaves out the right 170 columns. A sample
  // counts only on an exact colour match, so blended edge pixels add nothing.
  for (int y = 0; y < saved.height(); y += 2)
    for (int x = 0; x < saved.width() - 170; x += 2) {
      const QRgb c = saved.pixel(x, y);
      topPixels += qRed(c) == top.r && qGreen(c) == top.g && qBlue(c) == top.b;
      greyPixels += qRed(c) == kMapNoValueColor.r && qGreen(c) == kMapNoValueColor.g && qBlue(c) == kMapNoValueColor.b;
    }
  // Each sample stands for four pixels, so more than 2000 samples mean an area of about 8000
  // pixels or more.
  EXPECT_GT(topPixels, 2000);
  EXPECT_GT(greyPixels, 2000);
}

TEST_F(QQISExport, CommandsThatEndWithoutWriting) {
  // The bytes of the map table, compared near the end to cover the cancelled and the failed
  // commands together.
  const std::string before = test::ReadFile(map);
  // Cancel.
  QTest::mouseClick(FindChild<QToolButton>(window.get(), "button_QQIS"), Qt::LeftButton);
  EXPECT_EQ(execs, 1);
  EXPECT_TRUE(messages.empty());
  // A topic or document count that is no number.
  for (auto [topic, docs, text] : {std::tuple{"x", "100", "'x' is not a valid integer value"},
                                   std::tuple{"1", "1e2", "'1e2' is not a valid integer value"}}) {
    messages.clear();
    // Only one of the two fields is wrong in each case, so the message must quote that one. 1e2 is
    // refused although it reads as 100.
    AnswerExport(QString::fromLatin1(topic), QString::fromLatin1(docs));
    QTest::mouseClick(FindChild<QToolButton>(window.get(), "button_QQIS"), Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(messages[0].text, QString::fromLatin1(text));
  }
  // A map table that is no dBASE III table.
  messages.clear();
  // Points the map field at the Theta file. Topic and count keep their valid defaults, so the
  // command gets as far as opening the table.
  answer = [this](TQQISFrm& dlg) {
    FindChild<TDbfFileEdit>(&dlg, "DBFFileName")->setText(QString::fromStdString(theta));
    return int(QDialog::Accepted);
  };
  QTest::mouseClick(FindChild<QToolButton>(window.get(), "button_QQIS"), Qt::LeftButton);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].text.contains(QStringLiteral("no dBASE III table"))) << messages[0].text.toStdString();
  EXPECT_EQ(FindChild<QLabel>(window.get(), "StatusLbl")->text(), QStringLiteral("Map export failed"));
  EXPECT_EQ(test::ReadFile(map), before);
  // No Theta file shown: the dialog does not open.
  window->BindFile({});
  // The earlier commands have already raised the count, so the check is against its present value.
  const int before_execs = execs;
  QTest::mouseClick(FindChild<QToolButton>(window.get(), "button_QQIS"), Qt::LeftButton);
  EXPECT_EQ(execs, before_execs);
  EXPECT_FALSE(FindChild<QLabel>(window.get(), "StatusLbl")->text().isEmpty());
}

}  // namespace
}  // namespace vardex

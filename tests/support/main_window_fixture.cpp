/*
 * Drives the program's main window for GUI tests. Opening builds a new window and waits for its
 * first activation; the field, button and label helpers then look controls up below it by
 * objectName. The lookup itself records a missing control as a failure, so these helpers then do
 * nothing more. A timer answers message boxes, since a modal box holds up the test's own code
 * while it is open.
 */
#include "support/main_window_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "platform/paths.h"
#include "prep/lemmatizer.h"

namespace vardex {

// The timer goes first because its callback holds the test's texts pointer, which may refer to a
// local that is already gone.
void TMainWindowFixture::TearDown() {
  delete m_answerer;
  m_answerer = nullptr;
  frm.reset();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMessageBox*>(w)) delete w;
  if (m_analyserDirSet) SetAnalyserDir({});
  if (m_workDirSet) SetWorkDirOverride({});
  m_analyserDirSet = m_workDirSet = false;
}

TMainFrm& TMainWindowFixture::OpenMainWindow(bool show) {
  // Destroys the old window before the new one is built; the assignment alone would have both
  // alive at once.
  frm.reset();
  frm = std::make_unique<TMainFrm>();
  if (show) ShowAndActivate();
  return *frm;
}

void TMainWindowFixture::ShowAndActivate() {
  // A failed ASSERT leaves only this function, so OpenMainWindow still returns the window.
  ASSERT_NE(frm, nullptr);
  frm->show();
  ASSERT_TRUE(QTest::qWaitFor([this] { return frm->FirstActivationDone(); }, 5000));
}

void TMainWindowFixture::UseWorkDir(const std::filesystem::path& dir) {
  SetWorkDirOverride(dir);
  m_workDirSet = true;
}

void TMainWindowFixture::UseAnalyserDir(const std::filesystem::path& dir) {
  SetAnalyserDir(dir);
  m_analyserDirSet = true;
}

void TMainWindowFixture::SetField(const char* name, const QString& text) {
  QWidget* w = Find<QWidget>(name);
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setText(text);
  } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
    m->setPlainText(text);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    // findText gives -1 when no item matches; the failure is recorded and the box is then left
    // with no current item.
    const int i = c->findText(text);
    EXPECT_GE(i, 0) << name << ": no item " << text.toStdString();
    c->setCurrentIndex(i);
  } else if (w) {
    ADD_FAILURE() << name << " is no field";
  }
}

void TMainWindowFixture::Click(const char* name) {
  if (auto* b = Find<QAbstractButton>(name)) QTest::mouseClick(b, Qt::LeftButton);
}

QString TMainWindowFixture::Label(const char* name) const {
  auto* l = Find<QLabel>(name);
  return l ? l->text() : QString();
}

void TMainWindowFixture::ShowPage(QWidget* page) {
  ASSERT_NE(page, nullptr);
  const int index = frm->MainPageControl()->indexOf(page);
  ASSERT_GE(index, 0);
  frm->MainPageControl()->setCurrentIndex(index);
  QApplication::processEvents();
  ASSERT_EQ(frm->MainPageControl()->currentIndex(), index);
}

TResultWindows& TMainWindowFixture::Windows() const {
  TResultWindows* w = frm ? frm->ResultWindows() : nullptr;
  EXPECT_NE(w, nullptr);
  return *w;
}

}  // namespace vardex

namespace vardex {

void TMainWindowFixture::AnswerQuestions(const char* boxName, int answer, QStringList* texts) {
  // A second call replaces the first, so only the latest box name is answered.
  delete m_answerer;
  // A timer keeps firing inside the box's own event loop, so the box is
  // answered whenever it opens.
  m_answerer = new QTimer;
  const QString name = QString::fromLatin1(boxName);
  QObject::connect(m_answerer, &QTimer::timeout, m_answerer, [name, answer, texts] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Ticks that find no box, or another one, do nothing; the timer runs on and also answers later
    // boxes of this name.
    if (!box || box->objectName() != name || !box->isVisible()) return;
    if (texts) texts->append(box->text());
    if (QAbstractButton* b = box->button(static_cast<QMessageBox::StandardButton>(answer)))
      b->click();
    else
      ADD_FAILURE() << "the box has no such button: " << box->text().toStdString();
  });
  m_answerer->start(5);
}

}  // namespace vardex

/*
 * Keeps at most one current wait dialog, in g_waitFrm, and blocks its owner by disabling it
 * instead of running a modal loop. OpenWaitDialog() returns as soon as the dialog is shown, so the
 * caller's work continues and must process events for a stop click to arrive. The click only sets
 * bTerm, which the work has to poll. CloseWaitDialog() ends the dialog and gives the owner back.
 */
#include "gui/shell/wait_frm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <climits>

namespace vardex {
namespace {
// Becomes null by itself when the dialog is deleted along with its owner.
QPointer<TWaitFrm> g_waitFrm;
}

TWaitFrm::TWaitFrm(QWidget* owner)
    : QWidget(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint),
      m_owner(owner) {
  setObjectName(QStringLiteral("WaitFrm"));
  setWindowTitle(QStringLiteral("Vardex"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignCenter);
  PBar = new QProgressBar(this);
  PBar->setObjectName(QStringLiteral("PBar"));
  PBar->setRange(0, 100);
  PBar->setValue(0);
  PBar->setFormat(QStringLiteral("%p%"));
  PBar->setTextVisible(true);
  StopBtn = new QPushButton(QString::fromUtf8("Прервать"), this);
  StopBtn->setObjectName(QStringLiteral("StopBtn"));
  layout->addWidget(Label1);
  layout->addWidget(PBar);
  layout->addWidget(StopBtn, 0, Qt::AlignHCenter);
  setMinimumWidth(320);
  connect(StopBtn, &QPushButton::clicked, this, [this] { StopBtnClick(); });
  // A dialog whose owner goes away goes with it.
  if (owner) connect(owner, &QObject::destroyed, this, &QObject::deleteLater);
}

TWaitFrm::~TWaitFrm() {
  // Covers deletion without an accepted close, which would otherwise leave a living owner
  // disabled.
  if (m_ownerDisabled && m_owner) m_owner->setEnabled(true);
}

void TWaitFrm::SetText(const QString& text) { Label1->setText(QStringLiteral("\n") + text); }

void TWaitFrm::ShowStopButton() {
  StopBtn->setEnabled(true);
  StopBtn->show();
}

void TWaitFrm::HideStopButton() { StopBtn->hide(); }

void TWaitFrm::SetMaximum(long long maximum) {
  // A maximum of 0 would give the range 0 to 0, which QProgressBar shows as a busy indicator.
  if (maximum < 1) maximum = 1;
  m_maximum = maximum;
  // QProgressBar counts in int, so larger maximums are halved until they fit, and positions use
  // the same shift. For 5,000,000,000 the shift is 2 and the bar's maximum 1,250,000,000; position
  // 2,000,000,000 becomes 500,000,000, still 40%.
  m_shift = 0;
  while ((maximum >> m_shift) > INT_MAX) ++m_shift;
  PBar->setMaximum(static_cast<int>(maximum >> m_shift));
}

void TWaitFrm::SetPosition(long long position) {
  if (position < 0) position = 0;
  if (position > m_maximum) position = m_maximum;
  PBar->setValue(static_cast<int>(position >> m_shift));
}

void TWaitFrm::SetBusy() { PBar->setRange(0, 0); }

void TWaitFrm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // An owner that is already disabled is left alone and not recorded, so closing this dialog won't
  // enable it.
  if (m_owner && m_owner->isEnabled()) {
    m_owner->setEnabled(false);
    m_ownerDisabled = true;
  }
  bTerm = false;
  raise();
  activateWindow();
}

void TWaitFrm::closeEvent(QCloseEvent* e) {
  // Only CloseWaitDialog() sets bIntClose, so a close request from the window system is refused.
  if (!bIntClose) {
    e->ignore();
    return;
  }
  if (m_ownerDisabled && m_owner) m_owner->setEnabled(true);
  m_ownerDisabled = false;
  e->accept();
}

void TWaitFrm::keyPressEvent(QKeyEvent* e) {
  // Escape and the like must not dismiss the dialog.
  e->accept();
}

void TWaitFrm::StopBtnClick() {
  bTerm = true;
  StopBtn->setEnabled(false);
  emit stopClicked();
}

TWaitFrm* WaitFrm() { return g_waitFrm.data(); }

static QWidget* DefaultOwner() {
  // The main window is the one top-level widget named "MainFrm".
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QLatin1String("MainFrm")) return w;
  }
  return QApplication::activeWindow();
}

TWaitFrm* OpenWaitDialog(const QString& text, int maximum, QWidget* owner) {
  // Closing the earlier dialog first enables its owner again, so the new dialog can disable that
  // window and restore it later.
  if (g_waitFrm) CloseWaitDialog();
  if (!owner) owner = DefaultOwner();
  auto* frm = new TWaitFrm(owner);
  g_waitFrm = frm;
  QString body = text;
  while (body.startsWith(QLatin1Char('\r')) || body.startsWith(QLatin1Char('\n'))) body.remove(0, 1);
  frm->SetText(body);
  frm->HideStopButton();
  frm->SetMaximum(maximum);
  frm->adjustSize();
  // Centred on the owner, else on the screen.
  QRect area =
      owner ? owner->frameGeometry() : (frm->screen() ? frm->screen()->availableGeometry() : QRect(0, 0, 800, 600));
  frm->move(area.center() - frm->rect().center());
  frm->show();
  // Lets the dialog appear now, since the caller may start long work without returning to the
  // event loop.
  QCoreApplication::processEvents();
  return frm;
}

void CloseWaitDialog() {
  TWaitFrm* frm = g_waitFrm.data();
  if (!frm) return;
  // Cleared before closing, so code run by the close already gets null from WaitFrm().
  g_waitFrm = nullptr;
  frm->bIntClose = true;
  frm->close();
  delete frm;
}

}  // namespace vardex

/*
 * Drives a TrayWait from a polling timer until a tray host turns up. Start, each timer tick and
 * the answer to the question hand it what they learned, and the steps it returns all go through
 * Apply, which alone docks, asks or ends. Nothing here blocks, so looks go on while the question
 * is open.
 */
#include "platform/qt/qt_tray_docking.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include "platform/qt/qt_text.h"
#include "tray/application.h"

namespace koropon {

namespace {

constexpr char16_t kNoTrayQuestion[] =
    u"通知領域（システムトレイ）が見つかりません。ころぽんナビは通知領域のアイコンから使います。"
    u"\n通知領域が現れるまで待ちますか。現れればアイコンはそこに入ります。";
constexpr char16_t kWaitButton[] = u"待つ";
constexpr char16_t kEndButton[] = u"終了";

}  // namespace

QtTrayDocking::QtTrayDocking(TrayHostProbe& probe, std::function<void(TrayHostKind)> dock,
                             std::function<void()> end, TrayWaitTiming timing)
    : probe_(probe),
      dock_(std::move(dock)),
      end_(std::move(end)),
      timing_(timing),
      wait_(timing.ask_after_ms, timing.xembed_grace_ms, timing.ask) {
  clock_.start();
  poll_.setInterval(static_cast<int>(timing_.poll_ms));
  QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
}

// Defined here because the header only forward-declares QMessageBox, and deleting question_ needs
// the complete type.
QtTrayDocking::~QtTrayDocking() = default;

// Milliseconds since construction, not since Start; the 32-bit value wraps after about 49.7 days.
std::uint32_t QtTrayDocking::Now() const { return static_cast<std::uint32_t>(clock_.elapsed()); }

void QtTrayDocking::Start() {
  Apply(wait_.Start(probe_.Look(), Now()));
  // Apply only ever stops the timer, so it is started here, and not at all when the first look has
  // settled the matter.
  if (wait_.Waiting()) poll_.start();
}

void QtTrayDocking::Stop() {
  poll_.stop();
  wait_ = TrayWait(timing_.ask_after_ms, timing_.xembed_grace_ms, timing_.ask);
  if (question_) question_->hide();
}

void QtTrayDocking::Poll() { Apply(wait_.Look(probe_.Look(), Now())); }

void QtTrayDocking::Apply(const TrayWaitSteps& steps) {
  if (!wait_.Waiting()) poll_.stop();
  // hide() does not emit finished, so closing the question this way never counts as an answer.
  if (steps.close_ask && question_) question_->hide();
  if (steps.dock != TrayHostKind::None && dock_) dock_(steps.dock);
  if (steps.ask) Ask();
  if (steps.end && end_) end_();
}

void QtTrayDocking::Ask() {
  // Built and connected once, then reused; a second connection would apply each answer twice.
  if (!question_) {
    question_ = std::make_unique<QMessageBox>();
    question_->setObjectName(QString::fromLatin1(kTrayQuestionObjectName));
    question_->setWindowTitle(ToQString(kAppTitle));
    question_->setText(ToQString(kNoTrayQuestion));
    QPushButton* wait = question_->addButton(ToQString(kWaitButton), QMessageBox::AcceptRole);
    QPushButton* end = question_->addButton(ToQString(kEndButton), QMessageBox::RejectRole);
    question_->setDefaultButton(wait);
    // Esc or the window's close button keep waiting: the program never ends unasked.
    question_->setEscapeButton(wait);
    QObject::connect(question_.get(), &QMessageBox::finished,
                     [this, end] { Apply(wait_.Answer(question_->clickedButton() != end)); });
  }
  // Not modal and not waited for: the tray may come while the question is open.
  question_->setModal(false);
  question_->show();
}

}  // namespace koropon

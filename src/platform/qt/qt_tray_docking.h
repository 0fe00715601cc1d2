#pragma once
// Waits for a notification area and docks the icon when one comes: at start, one second
// or one minute later. After a while without one, asks once whether to keep waiting.
#include <QElapsedTimer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/qt/qt_tray_host.h"
#include "tray/tray_wait.h"

class QMessageBox;

namespace koropon {

struct TrayWaitTiming {
  std::uint32_t ask_after_ms = 10000;
  std::uint32_t xembed_grace_ms = 1000;
  std::uint32_t poll_ms = 250;  // only while no tray is there
  bool ask = true;              // false: wait quietly, never asking (a start at login)
};

inline constexpr char kTrayQuestionObjectName[] = "tray-wait-question";

class QtTrayDocking {
 public:
  // `dock` makes the icon on the kind of host found; `end` runs when the user chooses 終了
  // in the question.
  QtTrayDocking(TrayHostProbe& probe, std::function<void(TrayHostKind)> dock,
                std::function<void()> end, TrayWaitTiming timing = {});
  ~QtTrayDocking();
  QtTrayDocking(const QtTrayDocking&) = delete;
  QtTrayDocking& operator=(const QtTrayDocking&) = delete;

  // The icon is wanted: docks at once when a host is there, else starts waiting.
  void Start();
  // The icon is no longer wanted (exit): stops waiting and closes the question.
  void Stop();
  bool Waiting() const { return wait_.Waiting(); }

 private:
  std::uint32_t Now() const;
  void Poll();
  void Apply(const TrayWaitSteps& steps);
  void Ask();

  TrayHostProbe& probe_;
  std::function<void(TrayHostKind)> dock_;
  std::function<void()> end_;
  TrayWaitTiming timing_;
  TrayWait wait_;
  QElapsedTimer clock_;
  QTimer poll_;
  std::unique_ptr<QMessageBox> question_;
};

}  // namespace koropon

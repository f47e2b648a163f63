#pragma once
// The lab's alert command and the desktop's notification: run on a thread of their own
// for each alarm's beginning and end (and a warning's, where the lab asks for them), so
// that a mail server or a chat service that hangs never holds the window or the health
// watch.
//
// The command is run by /bin/sh with the condition in its environment:
//   TIRRA_ALERT_STATION, TIRRA_ALERT_CHANNEL (1..10, empty for the station itself),
//   TIRRA_ALERT_KIND, TIRRA_ALERT_SEVERITY, TIRRA_ALERT_TEXT,
//   TIRRA_ALERT_BEGAN, TIRRA_ALERT_ENDED (yyyy-MM-dd hh:mm:ss; ENDED empty as it begins).
// A condition's beginning (and its end) is sent at most once an hour on the station's
// clock; a command still running after 10 s is killed with everything it started; what
// went wrong is told through `told`.
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace tirra::health {

struct Alert {
  QString identity;  // the condition's identity: what "once an hour" counts by
  bool began = true;
  QString station;
  int channel = 0;   // 1..10, 0 for the station
  QString kind;
  QString severity;
  QString text;
  QString beganAt;
  QString endedAt;   // empty as it begins
  std::int64_t now = 0;  // seconds on the station's clock when it was sent
};

class AlertRunner {
 public:
  using Told = std::function<void(const QString&)>;
  // Killed after this long.
  static constexpr int kLongestRunMs = 10'000;
  static constexpr std::int64_t kOncePerSeconds = 3600;

  explicit AlertRunner(Told told);
  ~AlertRunner();
  AlertRunner(const AlertRunner&) = delete;
  AlertRunner& operator=(const AlertRunner&) = delete;

  // The command (empty: none) and whether a desktop notification is shown too.
  void setCommand(const QString& command);
  void send(const Alert& alert);
  // Alerts sent and not yet run (for a closing station and for tests).
  int pending() const;

  // Whether a desktop session can show a notification here (a display, a session bus
  // and notify-send).
  static bool desktopCanNotify();

 private:
  void run();
  void runOne(const Alert& alert, const QString& command);
  void notifyDesktop(const Alert& alert);

  Told told_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Alert> queue_;
  QString command_;
  bool stopping_ = false;
  bool running_ = false;
  std::map<QString, std::int64_t> lastSent_;  // by identity and beginning/end
  QString desktopProblem_;                    // told once
  std::thread thread_;
};

}  // namespace tirra::health

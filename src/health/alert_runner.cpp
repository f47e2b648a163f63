/*
 * Alerts are queued by the caller's thread and worked off one at a time by a single background
 * thread, which first drops repeats and then starts the shell command and the desktop
 * notification. The mutex guards the queue, the command text and the two flags, and it is released
 * while a process runs, so sending never waits for one. Both kinds of process go through the same
 * time-limited launcher, whose result text is empty on success.
 */
#include "health/alert_runner.h"

#include <signal.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace tirra::health {

namespace {

// The last lines a failing command wrote, for System Messages.
QString tailOf(const QByteArray& output) {
  // Trimming comes first, so trailing newlines do not use up the 300 characters kept from the end.
  const QString text = QString::fromLocal8Bit(output).trimmed();
  constexpr int kShown = 300;
  return text.size() > kShown ? "..." + text.right(kShown) : text;
}

// Runs program with arguments and environment; kills its whole process group when it
// overruns. Returns an empty text when it ran and ended well, else what went wrong.
QString runBounded(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
                   int longestMs) {
  // The limit applies to the start and to the run separately, so a call can take longer than
  // longestMs in all.
  QProcess p;
  p.setProcessEnvironment(env);
  // Standard error is merged into standard output, so the text quoted after a failing exit code
  // includes error messages.
  p.setProcessChannelMode(QProcess::MergedChannels);
  // A group of its own, so that a kill reaches what the shell started (a curl, a mail).
  p.setChildProcessModifier([] { ::setpgid(0, 0); });
  p.start(program, arguments);
  if (!p.waitForStarted(longestMs)) return QStringLiteral("it could not be started: %1").arg(p.errorString());
  if (!p.waitForFinished(longestMs)) {
    const qint64 pid = p.processId();
    // A negative pid addresses the process group, which has the child's own pid as its number
    // because of the setpgid call above.
    if (pid > 0) ::kill(-pid_t(pid), SIGKILL);
    // Reaches the child itself even if it could not be given its own group; the short wait that
    // follows lets QProcess collect it.
    p.kill();
    p.waitForFinished(2000);
    return QStringLiteral("it was still running after %1 s and was stopped").arg(longestMs / 1000);
  }
  if (p.exitStatus() != QProcess::NormalExit) return QStringLiteral("it ended abnormally");
  if (p.exitCode() != 0) {
    const QString said = tailOf(p.readAll());
    return QStringLiteral("it ended with code %1%2").arg(p.exitCode()).arg(said.isEmpty() ? QString() : ": " + said);
  }
  return {};
}

}  // namespace

// The thread starts inside the initializer list and uses the other members at once, so thread_ has
// to stay the last member declared.
AlertRunner::AlertRunner(Told told) : told_(std::move(told)), thread_([this] { run(); }) {}

// Alerts still queued are dropped, but one already being run is finished first, so the join can
// last as long as its processes do.
AlertRunner::~AlertRunner() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void AlertRunner::setCommand(const QString& command) {
  std::lock_guard lock(mutex_);
  command_ = command.trimmed();
}

// Repeats are not filtered here; they count as pending until the thread takes them off the queue.
void AlertRunner::send(const Alert& alert) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(alert);
  }
  wake_.notify_all();
}

// The alert in hand is counted through running_, which is set under the same lock that removes it
// from the queue, so the count does not dip in between.
int AlertRunner::pending() const {
  std::lock_guard lock(mutex_);
  return int(queue_.size()) + (running_ ? 1 : 0);
}

bool AlertRunner::desktopCanNotify() {
  const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  const bool display = !env.value(QStringLiteral("DISPLAY")).isEmpty() ||
                       !env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
  return display && !env.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).isEmpty() &&
         !QStandardPaths::findExecutable(QStringLiteral("notify-send")).isEmpty();
}

void AlertRunner::run() {
  for (;;) {
    Alert alert;
    QString command;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      alert = queue_.front();
      queue_.pop_front();
      // Copied as the alert is taken, so a changed command applies to alerts still waiting but not
      // to the one running.
      command = command_;
      // Once an hour per condition, for its beginning and for its end.
      const QString key = alert.identity + (alert.began ? QStringLiteral("|began") : QStringLiteral("|ended"));
      const auto last = lastSent_.find(key);
      // With a last sending at 10000, an alert at 13599 is skipped and one at 13600 goes out. A
      // clock set back, say to 9000, also lets it through rather than silencing the condition
      // until the old time is reached again.
      if (last != lastSent_.end() && alert.now >= last->second && alert.now - last->second < kOncePerSeconds)
        continue;
      // Noted before anything runs, so a failed command also counts as sent and is not tried again
      // within the hour.
      lastSent_[key] = alert.now;
      running_ = true;
    }
    if (!command.isEmpty()) runOne(alert, command);
    notifyDesktop(alert);
    std::lock_guard lock(mutex_);
    running_ = false;
  }
}

void AlertRunner::runOne(const Alert& alert, const QString& command) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The details travel as environment variables and not inside the command text, so quotes or
  // dollar signs in them are not parsed by the shell as part of the command.
  env.insert(QStringLiteral("TIRRA_ALERT_STATION"), alert.station);
  env.insert(QStringLiteral("TIRRA_ALERT_CHANNEL"), alert.channel > 0 ? QString::number(alert.channel) : QString());
  env.insert(QStringLiteral("TIRRA_ALERT_KIND"), alert.kind);
  env.insert(QStringLiteral("TIRRA_ALERT_SEVERITY"), alert.severity);
  env.insert(QStringLiteral("TIRRA_ALERT_TEXT"), alert.text);
  env.insert(QStringLiteral("TIRRA_ALERT_BEGAN"), alert.beganAt);
  env.insert(QStringLiteral("TIRRA_ALERT_ENDED"), alert.endedAt);
  const QString failure = runBounded(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}, env, kLongestRunMs);
  // Both texts are filled in by one arg call, so a percent sign and digit inside the alert text is
  // not taken for a placeholder. told_ is called on this thread, without the lock.
  if (!failure.isEmpty())
    told_(QStringLiteral("The alert command for \"%1\" failed: %2").arg(alert.text, failure));
}

void AlertRunner::notifyDesktop(const Alert& alert) {
  if (!desktopCanNotify()) return;
  const QString title = QStringLiteral("Tirra Recorder %1: %2 %3")
                            .arg(alert.station, alert.severity, alert.began ? QString() : QStringLiteral("ended"))
                            .trimmed();
  const QString failure = runBounded(
      QStringLiteral("notify-send"),
      {QStringLiteral("--app-name=Tirra Recorder"),
       QStringLiteral("--urgency=") + (alert.severity == QLatin1String("alarm") && alert.began ? "critical" : "normal"),
       title, alert.text},
      QProcessEnvironment::systemEnvironment(), kLongestRunMs);
  // Only a failure that differs from the last one told is reported, so a desktop that keeps
  // refusing in the same way does not fill the messages.
  if (failure.isEmpty() || failure == desktopProblem_) return;
  desktopProblem_ = failure;
  told_(QStringLiteral("The desktop notification could not be shown: %1").arg(failure));
}

}  // namespace tirra::health

/*
 * Each submitted look passes through one background thread, which probes the folders, asks the
 * database server when that is due, collects the facts, evaluates the rules and updates the open
 * conditions. The mutex covers only the job queue and the stop flag; the collector, the tracker
 * and the time of the last server question belong to that thread alone. A report follows every
 * evaluated look, even when nothing changed.
 */
#include "health/health_monitor.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <sys/statvfs.h>

namespace tirra::health {

FolderLook lookAtFolder(const QString& local, const QString& shown, int channel) {
  FolderLook f;
  f.path = shown.toStdString();
  f.channel = channel;
  const QFileInfo info(local);
  if (!info.exists()) {
    // A folder not made yet is made at the next recording; the recording's own checks
    // tell when it cannot be.
    return f;
  }
  if (!info.isDir()) {
    f.writable = false;
    f.whyNot = "not a folder";
    return f;
  }
  // Written to, as a recording would be: the rights alone do not tell a full or
  // read-only disk.
  QTemporaryFile probe(QDir(local).filePath(QStringLiteral(".tirra-health-XXXXXX")));
  // The write is buffered, so only the flush shows whether the disk takes the byte. The temporary
  // file is removed when probe goes out of scope.
  if (!probe.open() || probe.write("x", 1) != 1 || !probe.flush()) {
    f.writable = false;
    f.whyNot = probe.errorString().toStdString();
  }
  struct statvfs s {};
  // Asked even after a failed probe, so a full disk still reports its free space. Both factors are
  // widened before multiplying: 1000 blocks of 4096 bytes give 4096000.
  if (::statvfs(local.toLocal8Bit().constData(), &s) == 0)
    f.freeBytes = static_cast<std::int64_t>(s.f_bavail) * static_cast<std::int64_t>(s.f_frsize);
  return f;
}

HealthMonitor::HealthMonitor(Report report) : report_(std::move(report)), thread_([this] { run(); }) {}

HealthMonitor::~HealthMonitor() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void HealthMonitor::submit(const StationLook& look, const std::vector<Folder>& folders, const Settings& settings,
                           AskServer askServer) {
  {
    std::lock_guard lock(mutex_);
    // At most two looks wait: with A and B queued, adding C drops A.
    jobs_.push_back({look, folders, settings, std::move(askServer)});
    while (jobs_.size() > 2) jobs_.pop_front();
  }
  wake_.notify_all();
}

void HealthMonitor::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    std::vector<FolderLook> folders;
    for (const Folder& f : job.folders) folders.push_back(lookAtFolder(f.local, f.shown, f.channel));
    // Timed by the looks' steady clock: after a question at 20000 ms, a look at 34999 does not ask
    // and one at 35000 does. In between, the look keeps the server fields it was submitted with.
    if (job.askServer &&
        (serverAskedAtMs_ < 0 || job.look.steadyMs - serverAskedAtMs_ >= kAskServerEverySeconds * 1000)) {
      serverAskedAtMs_ = job.look.steadyMs;
      const std::optional<std::string> why = job.askServer();
      job.look.serverAnswered = why ? 0 : 1;
      job.look.serverWhy = why.value_or(std::string());
    } else if (!job.askServer) {
      job.look.serverAnswered = 1;  // no server is in use: none is away
    }
    collector_.look(job.look, folders);
    Outcome outcome;
    outcome.changes = tracker_.update(evaluate(collector_.facts(), job.settings, job.look.now), job.look.now);
    outcome.open = tracker_.open();
    report_(outcome);
  }
}

}  // namespace tirra::health

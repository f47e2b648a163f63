#pragma once
// The health monitor: a thread of its own that takes the window's looks at the station,
// looks at the channels' folders on disk (free space, writable), turns it all into facts,
// evaluates the rules and tracks the open conditions. What began or ended is handed to a
// callback on the monitor's thread; the window queues it to itself.
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "health/rules/facts.h"
#include "health/rules/health_rules.h"

namespace tirra::health {

class HealthMonitor {
 public:
  struct Folder {
    QString local;   // the folder on this machine
    QString shown;   // as the channel names it
    int channel = 0;
  };
  struct Outcome {
    std::vector<Tracker::Change> changes;
    std::vector<Condition> open;
  };
  using Report = std::function<void(const Outcome&)>;

  explicit HealthMonitor(Report report);
  ~HealthMonitor();
  HealthMonitor(const HealthMonitor&) = delete;
  HealthMonitor& operator=(const HealthMonitor&) = delete;

  // A look to evaluate; a look that finds the monitor busy replaces the one waiting.
  void submit(const StationLook& look, const std::vector<Folder>& folders, const Settings& settings);

 private:
  struct Job {
    StationLook look;
    std::vector<Folder> folders;
    Settings settings;
  };
  void run();

  Report report_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  FactsCollector collector_;
  Tracker tracker_;
  std::thread thread_;
};

// What the disk says of a folder now: writable (or why not) and its free bytes.
FolderLook lookAtFolder(const QString& local, const QString& shown, int channel);

}  // namespace tirra::health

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
#include <optional>
#include <string>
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
  // Asks the database server whether it answers: nothing when it does, else what it (or
  // the network) said. Called on the monitor's thread, at most every kAskServerEverySeconds.
  using AskServer = std::function<std::optional<std::string>()>;
  static constexpr int kAskServerEverySeconds = 15;

  explicit HealthMonitor(Report report);
  ~HealthMonitor();
  HealthMonitor(const HealthMonitor&) = delete;
  HealthMonitor& operator=(const HealthMonitor&) = delete;

  // A look to evaluate; a look that finds the monitor busy replaces the one waiting.
  // askServer is empty while the station works without a server of its choice.
  void submit(const StationLook& look, const std::vector<Folder>& folders, const Settings& settings,
              AskServer askServer = {});

 private:
  struct Job {
    StationLook look;
    std::vector<Folder> folders;
    Settings settings;
    AskServer askServer;
  };
  void run();

  Report report_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  FactsCollector collector_;
  Tracker tracker_;
  std::int64_t serverAskedAtMs_ = -1;  // steady clock
  std::thread thread_;
};

// What the disk says of a folder now: writable (or why not) and its free bytes.
FolderLook lookAtFolder(const QString& local, const QString& shown, int channel);

}  // namespace tirra::health

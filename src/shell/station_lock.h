#pragma once
// One station per drive: two stations on the same drive folder would run the same
// channels, record into the same folders, and the last to close would overwrite the
// other's rows. The first to start holds a lock file in the drive's tirra folder for as
// long as it runs; a lock left by a process that has died is taken over.
#include <QLockFile>
#include <QString>
#include <memory>

namespace tirra::shell {

// The program's exit code when another station runs on the same drive.
inline constexpr int kAnotherStationExitCode = 3;

class StationLock {
 public:
  // The lock of the drive that c:\tirra maps to.
  StationLock();
  // True when this process now holds the lock; otherwise `whyNot` names the running
  // station (its process id and host) and the lock file.
  bool acquire(QString* whyNot);
  QString path() const { return path_; }

 private:
  QString path_;
  std::unique_ptr<QLockFile> lock_;
};

}  // namespace tirra::shell

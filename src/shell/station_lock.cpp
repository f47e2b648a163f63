#include "shell/station_lock.h"

#include <QDir>
#include <QFileInfo>

#include "platform/paths.h"

namespace tirra::shell {

StationLock::StationLock() : path_(tirra::localPath(QStringLiteral("c:\\tirra\\station.lock"))) {}

bool StationLock::acquire(QString* whyNot) {
  QDir().mkpath(QFileInfo(path_).absolutePath());
  lock_ = std::make_unique<QLockFile>(path_);
  // A lock is never old enough to be taken from a station that still runs; one whose
  // process is gone is taken over at once.
  lock_->setStaleLockTime(0);
  if (lock_->tryLock(0)) return true;
  qint64 pid = 0;
  QString host, program;
  if (lock_->error() == QLockFile::LockFailedError && lock_->getLockInfo(&pid, &host, &program)) {
    if (whyNot)
      *whyNot = QStringLiteral("Another station already runs on this drive (process %1 on %2); this one does not start. "
                               "Lock file: %3")
                    .arg(pid)
                    .arg(host.isEmpty() ? QStringLiteral("this machine") : host, path_);
  } else if (whyNot) {
    *whyNot = QStringLiteral("The station's lock file %1 cannot be made or read; this station does not start.").arg(path_);
  }
  lock_.reset();
  return false;
}

}  // namespace tirra::shell

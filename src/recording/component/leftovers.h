#pragma once
// Recordings a channel left in its temporary folder when the station ended without
// finishing them (a crash, a power cut): found at the next start, their headers mended
// from their length, and kept or deleted by the channel's keep rule.
//
// Threads: any thread (the recording worker, before it records anything).
#include <QString>
#include <QStringList>

#include "recording/component/channel_recorder.h"

namespace tirra::rec {

// The files in a temporary folder named as recordings of the channel with this letter
// ("<bird>_<letter>_<yyyy-MM-dd>_<hh-mm-ss-zzz>[_n].wav"), oldest first.
QStringList leftoverRecordings(const QString& localTempFolder, const QString& letter);

// Repairs one left-over recording and keeps it in the channel's stage-1 folder or deletes
// it: a triggered recording needs the channel's peaks to keep, an epoch or a slave's
// recording is kept when it holds sound. Returns what was done, for the station's log.
QString recoverLeftover(const QString& localFile, const RecorderSettings& channel);

}  // namespace tirra::rec

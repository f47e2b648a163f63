// The window's side of the published sonograms: each channel's newest kept recording goes
// to the lab's picture pool, one at a time per channel (a recording kept meanwhile waits
// for it, the newest only); a failure is told once in System Messages until a picture is
// published again.
#include <QDateTime>
#include <QMetaObject>
#include <utility>

#include "lab/sonogram_publisher.h"
#include "platform/clock.h"
#include "platform/station_name.h"
#include "recording/component/bird_values.h"
#include "recording/component/ztbird.h"
#include "shell/tform1.h"

void TForm1::publishSonogram(int c, const QString& keptFile) {
  if (labClosed) return;
  if (labSonogramBusy[c]) {
    labSonogramNext[c] = keptFile;
    return;
  }
  labSonogramBusy[c] = true;
  tirra::lab::SonogramToPublish s;
  s.login = tirra::db::ServerLogin::of(MyConnection1);
  s.station = tirra::stationName();
  s.channel = c + 1;
  s.bird = birdControls[c]->GetStringValue(tirra::rec::StringValue::BirdName);
  s.keptAt = tirra::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  s.file = keptFile;
  labSonogramPool.setMaxThreadCount(1);
  // The pool belongs to the window and waits for its task before the window goes.
  labSonogramPool.start([this, c, s] {
    const QString failure = tirra::lab::publishSonogram(s);
    QMetaObject::invokeMethod(this, [this, c, failure] { sonogramPublished(c, failure); }, Qt::QueuedConnection);
  });
}

void TForm1::sonogramPublished(int c, const QString& failure) {
  labSonogramBusy[c] = false;
  if (failure.isEmpty()) {
    labSonogramProblem.clear();
  } else if (failure != labSonogramProblem) {
    labSonogramProblem = failure;
    systemMessage(QStringLiteral("Sonograms for the lab view are not published: %1").arg(failure));
  }
  if (!labSonogramNext[c].isEmpty()) publishSonogram(c, std::exchange(labSonogramNext[c], QString()));
}

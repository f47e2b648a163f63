// Activity at a glance: each bird's pecks and playbacks per hour over the last days,
// counted by the server and read off the window's thread.
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "platform/clock.h"
#include "platform/off_thread.h"
#include "records/activity_chart.h"
#include "records/activity_window.h"
#include "records/data/activity.h"

#include "shell/tform1.h"
#include "widgets/numlab.h"

// The window is made and connected on the first click only; later clicks reuse it, so a change of
// days never starts more than one count. Each click counts afresh.
void TForm1::activityClick() {
  if (!activityWindow) {
    activityWindow = new ActivityWindow(this);
    QObject::connect(activityWindow->refresh, &QPushButton::clicked, this,
                     [this] { tirra::guard([this] { refreshActivity(); }); });
    QObject::connect(activityWindow->days, &QSpinBox::valueChanged, this,
                     [this] { tirra::guard([this] { refreshActivity(); }); });
  }
  activityWindow->show();
  activityWindow->raise();
  refreshActivity();
}

// Needs activityWindow to exist. Settings and widgets are read and written on the window's thread;
// only the query runs elsewhere.
void TForm1::refreshActivity() {
  const int days = activityWindow->days->value();
  const QDate last = tirra::today();
  // Today counts as one of the days: 7 days ending on the 10th start on the 4th.
  const QDate first = last.addDays(1 - days);
  MyConnection1.ensureConnected();  // a login still to be typed is asked for first
  const auto login = tirra::db::ServerLogin::of(MyConnection1);
  QVector<tirra::records::HourCount> counts;
  activityWindow->summary->setText("counting...");
  // The lambda holds these locals by reference and counts is used right after the call, so the
  // call must not return before the work is done. The worker opens a connection of its own and
  // leaves MyConnection1 to the window's thread.
  tirra::runOffWindowThread([&] {
    tirra::db::Connection conn;
    login.applyTo(conn);
    conn.Connect();
    counts = tirra::records::readHourCounts(conn, first, last);
  });
  QStringList channelBirds;
  for (const QString& b : birdNames) channelBirds << b;
  const auto model = tirra::records::buildActivity(counts, channelBirds, last, days, int(lightsOn->value()),
                                                   int(lightsOff->value()));
  activityWindow->chart->setModel(model);
  int pecks = 0, playbacks = 0;
  for (const auto& b : model.birds) {
    pecks += b.totalPecks;
    playbacks += b.totalPlaybacks;
  }
  // The hours come from the model, so the text names the same light period that the chart shades.
  activityWindow->summary->setText(QString("%1 to %2: %3 pecks, %4 playbacks; lights on %5:00 to %6:00")
                                       .arg(first.toString("yyyy-MM-dd"), last.toString("yyyy-MM-dd"))
                                       .arg(pecks)
                                       .arg(playbacks)
                                       .arg(model.lightsOn)
                                       .arg(model.lightsOff));
}

// The lab view as a person sees it: tirra-lab serving a seeded lab, read in headless
// Chromium. The overview marks the lost station and the red channel, lists the open
// condition and the day's counts, and follows a changed row without a reload; a bird's
// page draws its hours and shows its sonogram.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include "labview/lab_program.h"
#include "labview/lab_seed.h"
#include "labview/webdriver.h"
#include "support/testdb.h"

namespace {

using namespace tirra::test;

QString js(const QString& s) {
  QString q = s;
  q.replace('\\', "\\\\").replace('"', "\\\"");
  return '"' + q + '"';
}

// The station's block, and a channel's row in it, as the page's script.
QString block(const QString& station) {
  return "document.querySelector('section.station[data-station=" + js(station) + "]')";
}
QString cell(const QString& station, int channel, const QString& cls) {
  return block(station) + ".querySelector('tr[data-channel=\"" + QString::number(channel) + "\"] td." + cls + "')";
}

class LabViewInBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    seedLab(db);
    lab.writeProperties(db.name());
    ASSERT_TRUE(lab.start({})) << lab.errors().toStdString();
    ASSERT_TRUE(browser.start()) << browser.why().toStdString();
  }

  QString url(const QString& path) const { return QString::fromStdString(lab.base()) + path; }

  FreshDatabase db;
  LabProgram lab;
  Browser browser;
};

TEST_F(LabViewInBrowser, TheOverviewShowsEveryStationAndFollowsTheDatabase) {
  ASSERT_TRUE(browser.open(url("/"))) << browser.why().toStdString();
  ASSERT_TRUE(browser.waitUntil("return document.querySelectorAll('section.station').length === 3;"))
      << browser.run("return document.body.innerText;").toString().toStdString();

  // The lost station says so, by its state and in its text; the others run.
  struct StationCase {
    QString station;
    QString state;
  } stations[] = {{seeded::kLost, "lost"}, {seeded::kRed, "running"}, {seeded::kCalm, "running"}};
  for (const auto& c : stations) {
    EXPECT_EQ(browser.run("return " + block(c.station) + ".dataset.state;").toString(), c.state)
        << c.station.toStdString();
    EXPECT_EQ(
        browser.run("return " + block(c.station) + ".querySelector('.badge').innerText.toLowerCase();").toString(),
        c.state);
  }
  EXPECT_TRUE(browser.run("return " + block(seeded::kLost) + ".querySelector('.meta').innerText;")
                  .toString()
                  .contains("10 min ago"));

  // The red channel's light, and the green ones beside it.
  EXPECT_EQ(
      browser.run("return " + cell(seeded::kRed, 2, "health") + ".querySelector('.light').dataset.health;").toString(),
      "red");
  EXPECT_EQ(browser
                .run("return getComputedStyle(" + cell(seeded::kRed, 2, "health") +
                     ".querySelector('.light')).backgroundColor;")
                .toString(),
            "rgb(210, 58, 47)");
  EXPECT_EQ(
      browser.run("return " + cell(seeded::kRed, 1, "health") + ".querySelector('.light').dataset.health;").toString(),
      "green");
  EXPECT_EQ(browser.run("return " + cell(seeded::kRed, 2, "state") + ".innerText;").toString(), "failed");

  // The open condition under its station, its text as written; the ended one nowhere.
  const QString conditions =
      browser.run("return " + block(seeded::kRed) + ".querySelector('ul.conditions').innerText;").toString();
  EXPECT_TRUE(conditions.contains(seeded::kAlarmText)) << conditions.toStdString();
  EXPECT_TRUE(conditions.contains("input dead")) << conditions.toStdString();
  EXPECT_TRUE(conditions.contains("channel 2")) << conditions.toStdString();
  EXPECT_FALSE(browser.run("return document.body.innerText;").toString().contains(seeded::kEndedText));
  EXPECT_EQ(browser.run("return " + block(seeded::kCalm) + ".querySelectorAll('li.condition').length;").toInt(-1), 0);

  // The day's counts of the calm station's bird, and every channel a row.
  struct CountCase {
    const char* cls;
    QString shown;
  } counts[] = {{"bird", seeded::kCalmBird},
                {"pecks", QString::number(seeded::kCalmPecks)},
                {"playbacks", QStringLiteral("%1 / %2").arg(seeded::kCalmPlaybacks).arg(seeded::kCalmQuota)},
                {"kept", QString::number(seeded::kCalmKept)},
                {"training", "on, session 1"}};
  for (const auto& c : counts)
    EXPECT_EQ(browser.run("return " + cell(seeded::kCalm, 1, c.cls) + ".innerText;").toString(), c.shown) << c.cls;
  EXPECT_EQ(browser.run("return " + block(seeded::kCalm) + ".querySelectorAll('tbody tr').length;").toInt(), 10);
  EXPECT_FALSE(browser.run("return " + cell(seeded::kCalm, 1, "last-song") + ".innerText;").toString().isEmpty());

  // What the page fetched: the JSON of the stations and of the conditions, from this server.
  const QJsonArray fetched = browser.run("return performance.getEntriesByType('resource').map(e => e.name);").toArray();
  bool stationsFetched = false, eventsFetched = false;
  for (const auto& name : fetched) {
    EXPECT_TRUE(name.toString().startsWith(url("/"))) << name.toString().toStdString();
    stationsFetched |= name.toString().endsWith("/api/stations");
    eventsFetched |= name.toString().endsWith("/api/events");
  }
  EXPECT_TRUE(stationsFetched);
  EXPECT_TRUE(eventsFetched);

  if (const QString file = qEnvironmentVariable("TIRRA_LAB_SCREENSHOT"); !file.isEmpty()) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(browser.screenshot());
  }

  // Rows change in the database: the same page (its marker still set) shows them. The
  // lost station beats again, the calm bird pecks once more, the red station is closed and
  // its condition ends.
  browser.run("window.tirraMarker = 'kept'; return true;");
  writeHeartbeat(db, seeded::kLost, serverTime(db), false, "green",
                 {{1, "lostbird", "recording", "green", 3, 0, 0, 1, serverTime(db, -900)}});
  db.exec("UPDATE `stations` SET `pecks_today` = ? WHERE `station` = ? AND `channel` = 1",
          {seeded::kCalmPecks + 1, seeded::kCalm});
  BeatChannel ok, red;
  ok.bird = "okbird";
  red.channel = 2;
  red.bird = "redbird";
  writeHeartbeat(db, seeded::kRed, serverTime(db), true, "green", {ok, red});
  db.exec("UPDATE `station_events` SET `ended` = NOW() WHERE `ended` IS NULL");
  EXPECT_TRUE(browser.waitUntil(
      "return " + block(seeded::kLost) + ".dataset.state === 'running' && " + cell(seeded::kCalm, 1, "pecks") +
      ".innerText === '" + QString::number(seeded::kCalmPecks + 1) + "' && " + block(seeded::kRed) +
      ".dataset.state === 'closed' && document.querySelectorAll('li.condition').length === 0;"))
      << browser.run("return document.body.innerText;").toString().toStdString();
  EXPECT_EQ(
      browser.run("return " + block(seeded::kRed) + ".querySelector('.badge').innerText.toLowerCase();").toString(),
      "closed");
  EXPECT_EQ(browser.run("return window.tirraMarker;").toString(), "kept");
}

TEST_F(LabViewInBrowser, ABirdsPageDrawsItsHoursSessionsAndSonogram) {
  ASSERT_TRUE(browser.open(url("/")));
  ASSERT_TRUE(browser.waitUntil("return !!" + cell(seeded::kCalm, 1, "bird") + "?.querySelector('a');"));
  // The bird's name on the overview leads to its page.
  browser.run("" + cell(seeded::kCalm, 1, "bird") + ".querySelector('a').click(); return true;");
  ASSERT_TRUE(browser.waitUntil("return !!document.querySelector('#activity');"))
      << browser.run("return document.body.innerText;").toString().toStdString();
  EXPECT_EQ(browser.run("return location.pathname;").toString(), "/bird");
  EXPECT_EQ(browser.run("return document.querySelector('#bird').innerText;").toString(), seeded::kCalmBird);

  // Its own rows only, each hour a bar: pecks up, playbacks down.
  EXPECT_EQ(browser.run("return document.querySelector('#activity').dataset.totalPecks;").toString(),
            QString::number(seeded::kChartPecks));
  EXPECT_EQ(browser.run("return document.querySelector('#activity').dataset.totalPlaybacks;").toString(),
            QString::number(seeded::kChartPlaybacks));
  EXPECT_EQ(browser.run("return document.querySelectorAll('#activity rect.bar-peck').length;").toInt(),
            seeded::kPeckHours);
  EXPECT_EQ(browser.run("return document.querySelectorAll('#activity rect.bar-playback').length;").toInt(),
            seeded::kPlaybackHours);
  // Today's 09:00 bar: 3 pecks, in the last day's tenth column.
  EXPECT_EQ(browser
                .run("return [...document.querySelectorAll('#activity rect.bar-peck')].map(r => "
                     "r.dataset.hour + ':' + r.dataset.count).join(' ');")
                .toString(),
            QStringLiteral("%1:5 %2:3").arg(5 * 24 + 14).arg(6 * 24 + 9));

  // Its channel's two sessions as stored.
  const QString sessions = browser.run("return document.querySelector('#sessions').innerText;").toString();
  EXPECT_TRUE(sessions.contains("09:00 \u2013 16:00")) << sessions.toStdString();
  EXPECT_TRUE(sessions.contains("key 1")) << sessions.toStdString();
  EXPECT_EQ(browser.run("return document.querySelectorAll('#sessions tr').length;").toInt(), 2);

  // The sonogram, loaded as a picture from tirra-lab.
  ASSERT_TRUE(browser.waitUntil(
      "const i = document.querySelector('.sonogram img'); return !!i && i.complete && i.naturalWidth > 0;"));
  EXPECT_EQ(browser.run("return document.querySelector('.sonogram img').naturalWidth;").toInt(),
            seeded::kSonogramWidth);

  // Fewer days: the page reads again and yesterday's hour drops out.
  browser.run(
      "const s = document.querySelector('#days'); s.value = '1'; s.dispatchEvent(new Event('change')); return true;");
  EXPECT_TRUE(browser.waitUntil("return document.querySelector('#activity').dataset.hours === '24';"));
  EXPECT_EQ(browser.run("return document.querySelector('#activity').dataset.totalPecks;").toString(), "3");

  if (const QString file = qEnvironmentVariable("TIRRA_LAB_BIRD_SCREENSHOT"); !file.isEmpty()) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(browser.screenshot());
  }
}

}  // namespace

// tirra-lab-load: many stations against one server, as a lab with many machines would
// load it. Each simulated station logs key-peck rows through a key-peck journal of its own
// (its own writer thread and connection, as a station does), begins and ends a health
// condition now and then, and sends its heartbeat, the station's one statement, every
// --heartbeat-seconds. The tool prints what the server did per heartbeat (statements, rows
// read and written, at the start and at the end of the run), the server's CPU, the time
// the lab page took to answer, and checks that every key-peck row arrived once.
//
//   tirra-lab-load --properties ~/tirra/db.properties --stations 50 --seconds 120
//                  --server-pid $(cat DIR/pid) --page http://127.0.0.1:8080/
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <vector>

#include "lab/rows/heartbeat.h"
#include "load_figures.h"
#include "operant/journal/keypeck_journal.h"
#include "persistence/dataaccess.h"

using namespace tirra;

namespace {

// As created here the table has no unique key, so a row delivered twice is stored twice and shows
// up in the final count. A table that already exists is left unchanged.
const char* const kKeyPecks =
    "CREATE TABLE IF NOT EXISTS `key_pecks` (`bird_ID` char(16) default '0', `key_pecked` tinyint(4) default '0', "
    "`song_played` char(80) default '', `date` date NOT NULL default '2000-01-01', "
    "`time` time NOT NULL default '00:00:00')";

// Ends the tool with the same status 1 as a failed check at the end of the run. As it never
// returns, callers need no other branch.
[[noreturn]] void fail(const QString& what) {
  std::fprintf(stderr, "tirra-lab-load: %s\n", qPrintable(what));
  std::exit(1);
}

// Binds the values by position, in the order of the question marks. Any error ends the tool,
// including one raised inside a timer callback. The result starts before its first row, so callers
// must call next() before value(), and must read what they need before the next run() on the same
// query replaces it.
void run(QSqlQuery& q, const QString& sql, const QVariantList& values = {}) {
  if (!q.prepare(sql)) fail(sql + ": " + q.lastError().text());
  for (const QVariant& v : values) q.addBindValue(v);
  if (!q.exec()) fail(sql + ": " + q.lastError().text());
}

struct SimulatedStation {
  QString name;
  std::unique_ptr<operant::KeyPeckJournal> journal;
  lab::StationBeat beat;
  // Counts key-peck rows only; health events go through the same journal but are not part of the
  // final comparison.
  int rowsAppended = 0;
  int openCondition = 0;  // sequence of the condition that is open, 0 when none
  // Kept from the opening event so that the ending one carries the same start time.
  QString conditionBegan;
};

// The counters belong to this connection and only grow, so the work of a statement is the
// difference between two calls around it, made through the same connection. The underscore in the
// pattern is escaped because a bare one matches any character in LIKE. Other Handler_ counters in
// the result are ignored.
lab_load::ServerWork sessionWork(QSqlQuery& q) {
  run(q, QStringLiteral("SHOW SESSION STATUS WHERE Variable_name IN ('Questions') OR Variable_name LIKE 'Handler\\_%'"));
  lab_load::ServerWork w;
  while (q.next()) {
    const QString name = q.value(0).toString();
    const long long v = q.value(1).toLongLong();
    if (name == QLatin1String("Questions")) w.statements = v;
    else if (name.startsWith(QLatin1String("Handler_read"))) w.rowsRead += v;
    else if (name == QLatin1String("Handler_write") || name == QLatin1String("Handler_update") ||
             name == QLatin1String("Handler_delete"))
      w.rowsWritten += v;
  }
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser p;
  p.setApplicationDescription("Many simulated stations against one lab database server.");
  p.addHelpOption();
  p.addOptions({{"properties", "The server's properties file (as db.properties).", "file"},
                {"stations", "Simulated stations (10 channels each).", "n", "50"},
                {"seconds", "How long the load runs.", "s", "120"},
                {"heartbeat-seconds", "Each station's heartbeat interval.", "s", "30"},
                {"rows-per-channel-minute", "Key-peck rows per channel per minute (pecks and playbacks).", "n", "30"},
                {"server-pid", "The database server's process, for its CPU time.", "pid"},
                {"page", "A tirra-lab address whose answer time is measured every 2 s (may be given more than once).", "url"}});
  p.process(app);
  if (!p.isSet("properties")) fail("--properties names the server");
  db::ServerLogin login = db::ServerLogin::fromProperties(p.value("properties"));
  const int stations = p.value("stations").toInt();
  const int seconds = p.value("seconds").toInt();
  const int heartbeatMs = p.value("heartbeat-seconds").toInt() * 1000;
  // With the defaults, 30 rows x 10 channels / 60 is 5 rows a second for a station, so 250 a
  // second for 50 stations.
  const double rowsPerStationSecond = p.value("rows-per-channel-minute").toDouble() * lab::kChannels / 60.0;
  if (stations < 1 || seconds < 1 || heartbeatMs < 1000 || rowsPerStationSecond <= 0) fail("bad numbers");

  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("load"));
  if (!db::openServer(db, login, {QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5")}))
    fail("cannot reach the server: " + db.lastError().text());
  QSqlQuery q(db);
  run(q, QString::fromLatin1(kKeyPecks));
  run(q, QString::fromLatin1(lab::kCreateStationsTable));
  // Rows left by an earlier run would spoil the counts at the end, so both tables are cleared of
  // the name patterns used for the simulated birds and stations.
  run(q, QStringLiteral("DELETE FROM `key_pecks` WHERE `bird_ID` LIKE 'L%'"));
  run(q, QStringLiteral("DELETE FROM `stations` WHERE `station` LIKE 'load-station-%'"));

  // Declared before the stations so that it is destroyed after them: the journals are gone before
  // their folder is removed.
  QTemporaryDir journals;
  // Sized once and never grown, so the references the callbacks take into it stay valid.
  std::vector<SimulatedStation> sim(static_cast<size_t>(stations));
  const QString started = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  for (int s = 0; s < stations; ++s) {
    SimulatedStation& st = sim[size_t(s)];
    st.name = QStringLiteral("load-station-%1").arg(s + 1, 2, 10, QChar('0'));
    // Each station gets a journal file of its own, named after it.
    st.journal = std::make_unique<operant::KeyPeckJournal>(journals.filePath(st.name + ".journal"), login);
    st.journal->setDatabase(login.database);
    st.beat.station = st.name;
    st.beat.version = QStringLiteral("load");
    st.beat.started = started;
    st.beat.engineRunning = true;
    st.beat.health = QStringLiteral("green");
    for (int c = 0; c < lab::kChannels; ++c) {
      lab::ChannelBeat& ch = st.beat.channels[size_t(c)];
      // The first station's birds are L01-01 to L01-10. The leading L is what the clean-up above
      // and the count at the end select on, so the three must change together.
      ch.bird = QStringLiteral("L%1-%2").arg(s + 1, 2, 10, QChar('0')).arg(c + 1, 2, 10, QChar('0'));
      ch.recording = QStringLiteral("recording");
      ch.input = QStringLiteral("Box %1 microphone").arg(c + 1);
      ch.training = true;
      ch.quotaToday = 200;
      ch.health = QStringLiteral("green");
    }
  }

  // Heartbeats: one station's every heartbeatMs / stations, in turn, on the tool's own
  // connection, so that the server's work for each can be read from its session.
  const QString statement = lab::heartbeatStatement();
  std::vector<double> heartbeatMsTaken;
  struct Sample {
    qint64 atMs;
    lab_load::ServerWork work;
  };
  std::vector<Sample> samples;
  // One clock stamps the heartbeat samples and gives the length of the run, so the two can be
  // compared.
  QElapsedTimer clock;
  clock.start();
  // A SHOW's own work, read twice in a row, is taken off each measured heartbeat.
  const lab_load::ServerWork a = sessionWork(q), b = sessionWork(q);
  // Each measured difference spans one SHOW plus the heartbeat, and b - a is the cost of one SHOW
  // by itself. Subtracting it leaves the heartbeat's own work.
  const lab_load::ServerWork showOnly{b.statements - a.statements, b.rowsRead - a.rowsRead,
                                      b.rowsWritten - a.rowsWritten};
  size_t next = 0;
  QTimer heartbeats;
  QObject::connect(&heartbeats, &QTimer::timeout, [&] {
    // Goes round the stations in order, so each has sent one heartbeat before the first sends its
    // second.
    SimulatedStation& st = sim[next++ % sim.size()];
    st.beat.lastSeen = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const lab_load::ServerWork before = sessionWork(q);
    QElapsedTimer t;
    // Started after the first SHOW and read before the second, so the time covers building the
    // values, preparing and executing, but not the measuring.
    t.start();
    run(q, statement, lab::heartbeatValues(st.beat));
    heartbeatMsTaken.push_back(double(t.nsecsElapsed()) / 1e6);
    const lab_load::ServerWork after = sessionWork(q);
    samples.push_back({clock.elapsed(),
                       {after.statements - before.statements - showOnly.statements,
                        after.rowsRead - before.rowsRead - showOnly.rowsRead,
                        after.rowsWritten - before.rowsWritten - showOnly.rowsWritten}});
  });
  // 30000 ms over 50 stations is one heartbeat every 600 ms, which brings each station round every
  // 30 s. The minimum of 1 matters with more stations than milliseconds, since a timer at 0 fires
  // whenever the event loop is idle.
  heartbeats.start(std::max(1, heartbeatMs / stations));

  // Key-peck rows: every station at the set rate, spread over its ten birds; a health
  // condition begun and ended on each station about every two minutes.
  QTimer pecks;
  int tick = 0;
  const int peckTickMs = 100;
  double owed = 0;
  QObject::connect(&pecks, &QTimer::timeout, [&] {
    ++tick;
    // Carries the fraction over to later ticks. 50 stations at 5 rows a second owe 25 rows each
    // tick; a single station owes 0.5 and so writes one row every second tick.
    owed += rowsPerStationSecond * stations * peckTickMs / 1000.0;
    const QDateTime now = QDateTime::currentDateTime();
    while (owed >= 1) {
      owed -= 1;
      SimulatedStation& st = sim[size_t(QRandomGenerator::global()->bounded(stations))];
      const int c = QRandomGenerator::global()->bounded(lab::kChannels);
      // About half the rows are pecks on key 1; the others are playbacks, with key 0 and a song
      // name in place of the event text.
      const bool peck = QRandomGenerator::global()->bounded(2) == 0;
      st.journal->append({st.beat.channels[size_t(c)].bird, peck ? 1 : 0,
                          peck ? QStringLiteral("keypeck event") : QStringLiteral("song%1.wav").arg(c),
                          now.toString(QStringLiteral("yyyy-MM-dd")), now.toString(QStringLiteral("hh:mm:ss"))});
      // Must rise once for each append, because the sum over the stations is what the server's row
      // count is held against.
      ++st.rowsAppended;
      lab::ChannelBeat& ch = st.beat.channels[size_t(c)];
      (peck ? ch.pecksToday : ch.playbacksToday) += 1;
    }
    if (tick % (1200 / std::max(1, stations / 10 + 1)) == 0) {
      SimulatedStation& st = sim[size_t(QRandomGenerator::global()->bounded(stations))];
      operant::StationEventRow e{st.name, 3, QStringLiteral("input-dead"), QStringLiteral("alarm"),
                                 st.conditionBegan, QString(), QStringLiteral("Input dead"), QString()};
      // A station picked while its condition is closed opens one; picked again, it ends that one.
      // The ending event already holds the stored start time from its construction above.
      if (st.openCondition == 0) {
        st.conditionBegan = e.began = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        st.openCondition = 1;
      } else {
        e.ended = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        st.openCondition = 0;
      }
      st.journal->appendEvent(e);
    }
  });
  pecks.start(peckTickMs);

  // The pages, each every 2 s.
  QNetworkAccessManager http;
  struct PageTimes {
    QString url;
    std::vector<double> ms;
    int errors = 0;
    QString error;
    bool busy = false;
  };
  std::vector<PageTimes> pages;
  // The list is complete before the timer starts and does not grow afterwards, so the reply
  // handlers can hold a reference to their page.
  for (const QString& url : p.values("page")) pages.push_back({url, {}, 0, {}, false});
  QTimer pageTimer;
  QObject::connect(&pageTimer, &QTimer::timeout, [&] {
    for (PageTimes& page : pages) {
      // A page has at most one request under way. One that takes longer than 2 s misses its turn,
      // so slow pages give fewer answers rather than overlapping ones.
      if (page.busy) continue;
      page.busy = true;
      // Shared with the reply handler, which runs after this callback has returned.
      auto t = std::make_shared<QElapsedTimer>();
      t->start();
      QNetworkReply* reply = http.get(QNetworkRequest(QUrl(page.url)));
      QObject::connect(reply, &QNetworkReply::finished, [&page, reply, t] {
        if (reply->error() == QNetworkReply::NoError) {
          reply->readAll();
          page.ms.push_back(double(t->nsecsElapsed()) / 1e6);
        } else {
          // Failed requests are counted apart and leave no time among the answers; the text kept
          // is that of the latest failure.
          ++page.errors;
          page.error = reply->errorString();
        }
        // The reply is still emitting its signal here, so it may only be deleted once control is
        // back in the event loop.
        reply->deleteLater();
        page.busy = false;
      });
    }
  });
  pageTimer.start(2000);

  // Without the option this is 0, for which processCpuSeconds gives -1, and the CPU line is then
  // left out.
  const long long serverPid = p.value("server-pid").toLongLong();
  const double cpuAtStart = lab_load::processCpuSeconds(serverPid);
  QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
  app.exec();
  const double cpuAtEnd = lab_load::processCpuSeconds(serverPid);
  const double wall = double(clock.elapsed()) / 1000.0;
  // The wait below processes events, so timers left running would go on appending rows and the
  // journals might never empty.
  heartbeats.stop();
  pecks.stop();
  pageTimer.stop();

  // Every row written once: wait for the journals, then count.
  QElapsedTimer drain;
  drain.start();
  auto waiting = [&] {
    int n = 0;
    // Events are waited for too, although only key-peck rows are counted afterwards. The wait
    // gives up after 60 s; rows still missing then show as a mismatch.
    for (const SimulatedStation& st : sim) n += st.journal->waiting() + st.journal->eventsWaiting();
    return n;
  };
  while (waiting() > 0 && drain.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  long long appended = 0;
  for (const SimulatedStation& st : sim) appended += st.rowsAppended;
  run(q, QStringLiteral("SELECT COUNT(*) FROM `key_pecks` WHERE `bird_ID` LIKE 'L%'"));
  q.next();
  const long long arrived = q.value(0).toLongLong();
  // A station is expected to have kChannels + 1 rows, so 550 for 50 stations. They come from its
  // heartbeats, so the run must last long enough for every station to have sent one.
  run(q, QStringLiteral("SELECT COUNT(*) FROM `stations` WHERE `station` LIKE 'load-station-%'"));
  q.next();
  const long long stationRows = q.value(0).toLongLong();

  auto workOf = [&](bool first) {
    lab_load::ServerWork sum;
    long long n = 0;
    const qint64 edge = first ? 30000 : clock.elapsed() - 30000;
    for (const Sample& s : samples)
      if (first ? s.atMs <= edge : s.atMs >= edge) {
        sum.statements += s.work.statements;
        sum.rowsRead += s.work.rowsRead;
        sum.rowsWritten += s.work.rowsWritten;
        ++n;
      }
    // The count is at least 1, so a window without samples prints zeros instead of dividing by
    // zero. In a run shorter than a minute the two windows overlap and share samples.
    return std::make_pair(sum, std::max(1LL, n));
  };
  const auto [firstWork, firstN] = workOf(true);
  const auto [lastWork, lastN] = workOf(false);
  const lab_load::Timings hb = lab_load::summarise(heartbeatMsTaken);

  std::printf("stations                     %d (%d channels), %.0f s\n", stations, stations * lab::kChannels, wall);
  std::printf("key-peck rows appended       %lld (%.0f per second), in key_pecks %lld%s\n", appended,
              double(appended) / wall, arrived, appended == arrived ? " (every row once)" : "  <-- NOT EQUAL");
  std::printf("stations rows                %lld (expected %d)\n", stationRows, stations * (lab::kChannels + 1));
  std::printf("heartbeats                   %d, took median %.2f ms, 95%% %.2f ms, worst %.2f ms\n", hb.count, hb.median,
              hb.p95, hb.worst);
  std::printf("per heartbeat, first 30 s    (each station's rows new) %.2f statements, %.1f rows read, %.1f rows written\n",
              double(firstWork.statements) / double(firstN), double(firstWork.rowsRead) / double(firstN),
              double(firstWork.rowsWritten) / double(firstN));
  std::printf("per heartbeat, last 30 s     (rows overwritten)   %.2f statements, %.1f rows read, %.1f rows written\n",
              double(lastWork.statements) / double(lastN), double(lastWork.rowsRead) / double(lastN),
              double(lastWork.rowsWritten) / double(lastN));
  // 12 s of CPU over a 120 s run is 10 %. A server busy on several cores can exceed 100 %.
  if (cpuAtStart >= 0 && cpuAtEnd >= 0)
    std::printf("server CPU                   %.1f %% of a core\n", 100.0 * (cpuAtEnd - cpuAtStart) / wall);
  for (const PageTimes& page : pages) {
    const lab_load::Timings t = lab_load::summarise(page.ms);
    std::printf("page %s  %d answers: median %.1f ms, 95%% %.1f ms, worst %.1f ms (goal 300); %d failed%s%s\n",
                qPrintable(page.url), t.count, t.median, t.p95, t.worst, page.errors, page.errors ? ": " : "",
                qPrintable(page.error));
  }
  // Only the two row counts decide the exit status. Slow or failed pages are printed but do not
  // fail the run.
  return appended == arrived && stationRows == stations * (lab::kChannels + 1) ? 0 : 1;
}

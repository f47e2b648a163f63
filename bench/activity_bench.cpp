// Activity at a glance and the log grid over a key_pecks of a million rows (a year of a
// busy station), against the private server that scripts/bench.sh starts:
//  - the server's hourly counts and the model built from them, for a week and a month;
//  - the grid's newest 2000 and 20000 rows (the row limit's default and its largest), with
//    the date and time index the grid's first reading adds.
#include <QCoreApplication>
#include <stdexcept>
#include <benchmark/benchmark.h>

#include "persistence/schema.h"
#include "records/data/activity.h"
#include "records/data/peck_export.h"
#include "bench_main.h"
#include "support/testdb.h"

namespace {

// One database of a million rows for every benchmark of the program.
struct MillionRows {
  MillionRows() {
    db.exec(tirra::db::kCreateKeyPecksTable);
    // Twelve birds, pecks and playbacks, spread over the 60 days before 2026-03-02.
    db.exec(
        "INSERT INTO key_pecks SELECT CONCAT('bird', seq % 12), 1 + seq % 2,"
        " IF(seq % 3 = 0, 'song_a.wav', 'keypeck event'), DATE_SUB('2026-03-02', INTERVAL seq % 60 DAY),"
        " SEC_TO_TIME((seq * 37) % 86400) FROM seq_1_to_1000000");
    const tirra::test::ServerInfo s = tirra::test::server();
    conn.Socket = s.socket;
    conn.Username = s.user;
    conn.Password = s.password;
    conn.Database = db.name();
    conn.Connect();
    // As the grid's first reading leaves the table.
    const QString noIndex = tirra::records::ensurePeckDateIndex(conn);
    if (!noIndex.isEmpty()) throw std::runtime_error(noIndex.toStdString());
  }
  tirra::test::FreshDatabase db;
  tirra::db::Connection conn;
};

MillionRows& rows() {
  static MillionRows r;
  return r;
}

QStringList channelBirds() {
  QStringList b;
  for (int c = 0; c < 10; ++c) b << QString("bird%1").arg(c);
  return b;
}

void BM_ActivityFromAMillionRows(benchmark::State& state) {
  MillionRows& r = rows();
  const int days = int(state.range(0));
  const QDate last(2026, 3, 2);
  int birds = 0;
  for (auto _ : state) {
    const auto counts = tirra::records::readHourCounts(r.conn, last.addDays(1 - days), last);
    const auto model = tirra::records::buildActivity(counts, channelBirds(), last, days, 7, 21);
    birds = model.birds.size();
    benchmark::DoNotOptimize(model.maxPerHour);
  }
  state.counters["birds"] = birds;
  state.SetLabel("goal: stays responsive, building from a million rows in well under a second");
}
BENCHMARK(BM_ActivityFromAMillionRows)->Arg(7)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_NewestGridRowsOfAMillion(benchmark::State& state) {
  MillionRows& r = rows();
  // As the grid reads them: on a connection of its own, newest first, within the row limit.
  tirra::records::PeckSelection sel;
  sel.newestFirst = true;
  sel.limit = int(state.range(0));
  const auto login = tirra::db::ServerLogin::of(r.conn);
  int shown = 0;
  for (auto _ : state) {
    const QVector<QStringList> grid = tirra::records::readPecks(login, sel);
    shown = grid.size();
  }
  state.counters["rows"] = shown;
  state.SetLabel("the log grid's newest rows, read off the window's thread; goal: under half a second");
}
BENCHMARK(BM_NewestGridRowsOfAMillion)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

tirra::bench::Program tirra::bench::program() { return {Program::App::Core}; }

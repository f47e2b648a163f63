// The key-peck journal against the private server that scripts/bench.sh starts:
//  - what one append costs the main timer's tick, while the writer sends rows to the
//    server on its own thread (the tick may log up to 40 rows: every key of 20 sessions);
//  - how fast the writer empties a backlog, as after the server was away.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include "operant/journal/keypeck_journal.h"
#include "persistence/schema.h"
#include "bench_main.h"
#include "support/testdb.h"

namespace {

using tirra::operant::KeyPeckJournal;
using tirra::operant::KeyPeckRow;
using tirra::operant::ServerLogin;

// A database with key_pecks and a journal on a file of its own.
struct Bench {
  Bench() {
    db.exec(tirra::db::kCreateKeyPecksTable);
    const tirra::test::ServerInfo s = tirra::test::server();
    ServerLogin login;
    login.socket = s.socket;
    login.username = s.user;
    login.password = s.password;
    login.database = db.name();
    journal = std::make_unique<KeyPeckJournal>(dir.path() + "/keypecks.journal", login);
  }
  void drain() const {
    while (journal->waiting() > 0) QThread::usleep(200);
  }

  tirra::test::FreshDatabase db;
  QTemporaryDir dir;
  std::unique_ptr<KeyPeckJournal> journal;
};

const KeyPeckRow kRow{"O'Neil", 1, "keypeck event", "2011-05-04", "13:45:07"};

void BM_AppendWhileTheWriterRuns(benchmark::State& state) {
  Bench b;
  for (auto _ : state) b.journal->append(kRow);
  // A peck row is logged inside the tick: it must leave the 1 ms tick most of its time.
  state.SetLabel("goal: under 10 us per append");
  state.SetItemsProcessed(state.iterations());
  state.counters["left_waiting"] = b.journal->waiting();
}
BENCHMARK(BM_AppendWhileTheWriterRuns)->Unit(benchmark::kMicrosecond);

// A busy tick: 40 rows appended one after the other.
void BM_TickOfFortyAppends(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    for (int i = 0; i < 40; ++i) b.journal->append(kRow);
    state.PauseTiming();
    b.drain();  // the next tick comes 100 ms later; the writer has long caught up by then
    state.ResumeTiming();
  }
  state.SetLabel("goal: under 400 us (10 us an append)");
}
BENCHMARK(BM_TickOfFortyAppends)->Unit(benchmark::kMicrosecond)->Iterations(200);

// Rows per second into the table when 2000 rows wait.
void BM_WriterEmptiesABacklog(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    for (int i = 0; i < 2000; ++i) b.journal->append(kRow);
    b.drain();
  }
  state.SetItemsProcessed(state.iterations() * 2000);
  state.SetLabel("goal: at least 1000 rows/s");
}
BENCHMARK(BM_WriterEmptiesABacklog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

tirra::bench::Program tirra::bench::program() { return {Program::App::Core}; }

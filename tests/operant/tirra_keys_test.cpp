// The tirra-keys command as a person at a training rig uses it: what it prints, what it
// refuses, and what the station then reads through the stand-in card.
#include <QFile>
#include <QProcess>
#include <memory>
#include <vector>

#include "daqsim/status.h"
#include "standin_card.h"

namespace tirra::test {
namespace {

using namespace tirra::daqmx;

using KeysCommand = StandInCardTest;

// A file that can't be opened gives empty bytes, just as an empty file does, so comparing the
// result with a full state line fails in both cases instead of stopping the test.
QByteArray fileContent(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(KeysCommand, BadArgumentsShowUsageExitTwoAndChangeNothing) {
  const QStringList cases[] = {
      {},
      {"press"},
      {"press", "0"},
      {"press", "21"},
      {"press", "-1"},
      {"press", "x"},
      {"press", "1", "2"},
      {"release", "1.5"},
      {"press", "--port", "3", "--line", "0"},
      {"press", "--port", "0", "--line", "8"},
      {"press", "--port", "0"},
      {"press", "--line", "0"},
      {"press", "--port"},
      {"press", "1", "--port", "0", "--line", "0"},
      {"press", "--port", "0", "--port", "1", "--line", "0"},
      {"press", "--key", "1"},
      {"hold", "1"},
      {"hold", "1", "-1"},
      {"hold", "1", "soon"},
      {"hold", "1", "nan"},
      {"hold", "--port", "0", "--line", "0"},
      {"show", "1"},
      {"all-released", "now"},
      {"push", "1"},
  };
  for (const QStringList& args : cases) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const CommandRun run = runKeys(args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("tirra-keys: ")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("usage: tirra-keys")) << run.err.toStdString();
    // The cases share one home for the state file, so a file written by one refused command would
    // also fail this check for every case after it.
    EXPECT_FALSE(QFile::exists(statePath()));
  }
}

TEST_F(KeysCommand, HelpPrintsUsageAndExplainsTheWiring) {
  const CommandRun run = runKeys({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.out.contains("usage: tirra-keys")) << run.out.toStdString();
  // The same formula gives the expected lines in the show test below.
  EXPECT_TRUE(run.out.contains("line 2(K-1) mod 8")) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains("--port P")) << run.out.toStdString();
}

// The two presses are separate runs of the command, so show can print both only if the second kept
// what the first had stored. A pressed line reads 0, a released one 1.
TEST_F(KeysCommand, ShowPrintsLineLevelsAndKeysOfAFreshKeyTable) {
  ASSERT_EQ(runKeys({"press", "3"}).exitCode, 0);
  ASSERT_EQ(runKeys({"press", "--port", "1", "--line", "6"}).exitCode, 0);

  const CommandRun run = runKeys({"show"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  // Whole lines are compared, so the column spacing of the table counts too.
  const QStringList lines = run.out.split('\n');
  EXPECT_TRUE(lines.contains("          line 0 1 2 3 4 5 6 7")) << run.out.toStdString();
  EXPECT_TRUE(lines.contains("  port 0       1 1 1 1 0 1 1 1")) << run.out.toStdString();
  EXPECT_TRUE(lines.contains("  port 1       1 1 1 1 1 1 0 1")) << run.out.toStdString();
  EXPECT_TRUE(lines.contains("  port 2       1 1 1 1 1 1 1 1")) << run.out.toStdString();
  // Key 3 is on port 0, line 4, which keys 7, 11, 15 and 19 share.
  for (int key = 1; key <= 20; ++key) {
    const int line = (2 * (key - 1)) % 8;
    const bool pressed = line == 4;
    const QString row = QStringLiteral("  key %1 port 0 line %2  %3")
                            .arg(QString::number(key).leftJustified(3))
                            .arg(line)
                            .arg(pressed ? "pressed" : "released");
    EXPECT_TRUE(lines.contains(row)) << row.toStdString() << "\n" << run.out.toStdString();
  }
}

TEST_F(KeysCommand, PressAndReleaseSayWhatTheyDid) {
  CommandRun run = runKeys({"press", "6"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "key 6 (port 0, line 2) pressed\n");
  run = runKeys({"release", "--port", "2", "--line", "1"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "port 2, line 1 released\n");
  EXPECT_EQ(fileContent(statePath()), "11011111 11111111 11111111\n");
}

TEST_F(KeysCommand, DamagedStateFileIsReportedAndAllReleasedRepairsIt) {
  // Two groups of eight where the file needs three, one for each port.
  const QByteArray damaged = "11111111 11111111\n";
  {
    // The block closes the file at its end, so the bytes are written out before the command,
    // another process, reads them.
    QFile state(statePath());
    ASSERT_TRUE(state.open(QIODevice::WriteOnly));
    state.write(damaged);
  }
  for (const QStringList& args : {QStringList{"press", "1"}, QStringList{"show"}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const CommandRun run = runKeys(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("is damaged")) << run.err.toStdString();
    // Even press must leave the damaged bytes as they were; only all-released replaces them.
    EXPECT_EQ(fileContent(statePath()), damaged);
  }
  const auto tasks = setUpPorts();
  PortBuffer buffer;
  EXPECT_EQ(readPort(tasks[0], buffer), daqsim::kStateUnreadable);

  EXPECT_EQ(runKeys({"all-released"}).exitCode, 0);
  EXPECT_EQ(fileContent(statePath()), "11111111 11111111 11111111\n");
  // The same task reads again without being set up anew, so the repair reaches a station already
  // running.
  ASSERT_EQ(readPort(tasks[0], buffer), 0);
  EXPECT_EQ(buffer[0], 1);
}

TEST_F(KeysCommand, AllReleasedLetsEveryLineGo) {
  ASSERT_EQ(runKeys({"press", "1"}).exitCode, 0);
  ASSERT_EQ(runKeys({"press", "--port", "2", "--line", "3"}).exitCode, 0);
  const CommandRun run = runKeys({"all-released"});
  EXPECT_EQ(run.exitCode, 0);
  const auto tasks = setUpPorts();
  const auto buffers = readAllPorts(tasks);
  for (const auto& buffer : buffers) {
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + 8, [](uint8 b) { return b == 1; }));
  }
}

TEST_F(KeysCommand, PressesMadeAtTheSameTimeAllTakeEffect) {
  // Eight rigs' keys pressed at once: each change must survive the others.
  std::vector<std::unique_ptr<QProcess>> presses;
  // The pairs run (0,0), (1,1), (2,2), (0,3) up to (1,7). No two processes press the same line, so
  // a lost change can't be hidden by another process making it too.
  for (int i = 0; i < 8; ++i) {
    auto process = std::make_unique<QProcess>();
    // start() returns at once, which lets the eight runs overlap; runKeys hands back an exit code
    // and so would run them one after another.
    process->start(qEnvironmentVariable("TIRRA_KEYS_COMMAND"),
                   {"press", "--port", QString::number(i % 3), "--line", QString::number(i)});
    presses.push_back(std::move(process));
  }
  for (auto& process : presses) {
    // Every process must have ended before the ports are read, and an exit code means nothing
    // until then.
    ASSERT_TRUE(process->waitForFinished(30000));
    EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
  }
  const auto tasks = setUpPorts();
  const auto buffers = readAllPorts(tasks);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(buffers[i % 3][i], 0) << "port " << i % 3 << " line " << i;
}

}  // namespace
}  // namespace tirra::test

// Start-up of the real program, process start to ready, on an empty and on an existing
// database, with the database server reached through a delay proxy of the benchmark's own
// (loopback TCP; every chunk the program sends waits the round trip before it goes on).
//
// "Ready" is what a service manager sees: the program, started with NOTIFY_SOCKET naming
// a socket of the benchmark, sends READY=1 there when its start-up has finished (the
// tables made or checked, every row read, "Please wait" gone). The proxy also counts the
// round trips: each time the program sends after having heard from the server.
//
// Run through scripts/bench.sh, which starts the private server.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "bench_main.h"
#include "support/stationhome.h"
#include "support/testdb.h"

namespace {

using Clock = std::chrono::steady_clock;

// Loopback TCP proxy in front of the server. Chunks from the program to the server are
// held for the round trip, each from the moment it arrived; replies pass at once.
class DelayProxy {
 public:
  explicit DelayProxy(int serverPort) : serverPort_(serverPort) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 16) != 0)
      throw std::runtime_error("the proxy cannot listen");
    socklen_t size = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size);
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
  }
  ~DelayProxy() {
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    acceptor_.join();
    std::lock_guard lock(mutex_);
    for (auto& t : pumps_) t.join();
  }
  int port() const { return port_; }
  void setDelay(std::chrono::milliseconds d) { delayMs_ = static_cast<int>(d.count()); }
  void resetCount() { roundTrips_ = 0; }
  long roundTrips() const { return roundTrips_; }

 private:
  struct Link {
    int program = -1;
    int server = -1;
    std::atomic<bool> heardServer{true};  // the next chunk from the program starts a round trip
    ~Link() {
      if (program >= 0) ::close(program);
      if (server >= 0) ::close(server);
    }
  };

  void acceptLoop() {
    while (!stop_) {
      const int program = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (program < 0) {
        if (stop_) return;
        continue;
      }
      auto link = std::make_shared<Link>();
      link->program = program;
      link->server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(static_cast<std::uint16_t>(serverPort_));
      if (::connect(link->server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) continue;
      const int yes = 1;
      ::setsockopt(link->server, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      ::setsockopt(link->program, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      std::lock_guard lock(mutex_);
      pumps_.emplace_back([this, link] { toServer(*link); });
      pumps_.emplace_back([link] { toProgram(*link); });
    }
  }

  static bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
      const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
      if (n <= 0) return false;
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  static void toProgram(Link& link) {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::recv(link.server, buffer, sizeof buffer, 0);
      if (n <= 0 || !writeAll(link.program, buffer, static_cast<std::size_t>(n))) break;
      link.heardServer = true;
    }
    ::shutdown(link.program, SHUT_WR);
  }

  void toServer(Link& link) {
    struct Held {
      Clock::time_point due;
      std::vector<char> bytes;
    };
    std::deque<Held> held;
    bool open = true;
    char buffer[65536];
    while (open || !held.empty()) {
      int wait = -1;
      if (!held.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(held.front().due - Clock::now());
        wait = static_cast<int>(std::max<long long>(0, left.count()));
      }
      if (open) {
        pollfd p{link.program, POLLIN, 0};
        if (::poll(&p, 1, wait) > 0) {
          const ssize_t n = ::recv(link.program, buffer, sizeof buffer, 0);
          if (n <= 0) {
            open = false;
          } else {
            if (link.heardServer.exchange(false)) ++roundTrips_;
            held.push_back({Clock::now() + std::chrono::milliseconds(delayMs_), std::vector<char>(buffer, buffer + n)});
          }
        }
      } else if (wait > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
      }
      while (!held.empty() && held.front().due <= Clock::now()) {
        if (!writeAll(link.server, held.front().bytes.data(), held.front().bytes.size())) {
          open = false;
          held.clear();
          break;
        }
        held.pop_front();
      }
    }
    ::shutdown(link.server, SHUT_WR);
  }

  int serverPort_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> delayMs_{0};
  std::atomic<long> roundTrips_{0};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> pumps_;
};

DelayProxy* gProxy = nullptr;

// The socket the program reports readiness to.
class ReadySocket {
 public:
  ReadySocket() {
    path_ = dir_.filePath(QStringLiteral("notify")).toStdString();
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path_.c_str(), sizeof a.sun_path - 1);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("cannot bind");
  }
  ~ReadySocket() { ::close(fd_); }
  const std::string& path() const { return path_; }
  // Waits for READY=1; false after the timeout.
  bool waitReady(int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[256];
    while (Clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer - 1, 0);
      if (n > 0 && std::string(buffer, static_cast<std::size_t>(n)).find("READY=1") != std::string::npos) return true;
    }
    return false;
  }

 private:
  QTemporaryDir dir_;
  std::string path_;
  int fd_ = -1;
};

// Starts the program on the database through the proxy; returns the seconds to ready, or
// a negative number when it did not get ready.
double startToReady(const tirra::test::StationHome& home) {
  ReadySocket ready;
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TIRRA_DRIVE_C", home.path());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("NOTIFY_SOCKET", QString::fromStdString(ready.path()));
  program.setProcessEnvironment(env);
  program.setStandardOutputFile(QProcess::nullDevice());
  program.setStandardErrorFile(QProcess::nullDevice());  // the sound system's complaints
  QElapsedTimer clock;
  clock.start();
  program.start(qEnvironmentVariable("TIRRA_STATION_BINARY"), {});
  const bool got = program.waitForStarted(10000) && ready.waitReady(120000);
  const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  program.kill();
  program.waitForFinished(10000);
  return got ? seconds : -1;
}

void writeProperties(tirra::test::StationHome& home, const QString& schema) {
  const tirra::test::ServerInfo s = tirra::test::server();
  QByteArray t;
  t += "schema = " + schema.toUtf8() + "\n";
  t += "username = " + s.user.toUtf8() + "\n";
  t += "password = " + s.password.toUtf8() + "\n";
  t += "host = 127.0.0.1\n";
  t += "port = " + QByteArray::number(gProxy->port()) + "\n";
  home.writePropertiesText(t);
}

// A database for the program and the home folder whose properties name it.
struct ProgramDatabase {
  tirra::test::FreshDatabase db;
  tirra::test::StationHome home;
  ProgramDatabase() { writeProperties(home, db.name()); }
};

// Starts the program once per iteration at the round trip of range(0): on a fresh
// database each time when empty, else on one whose tables a first start made. Reports the
// seconds to ready and the round trips per start, beside the goal.
void measureStartUps(benchmark::State& state, bool empty) {
  gProxy->setDelay(std::chrono::milliseconds(state.range(0)));
  auto program = std::make_unique<ProgramDatabase>();
  if (!empty && startToReady(program->home) < 0) {  // makes the tables
    state.SkipWithError("the program did not get ready");
    return;
  }
  long trips = 0;
  int runs = 0;
  for (auto _ : state) {
    if (empty && runs > 0) {
      program.reset();  // dropped before the next is made
      program = std::make_unique<ProgramDatabase>();
    }
    gProxy->resetCount();
    const double seconds = startToReady(program->home);
    if (seconds < 0) {
      state.SkipWithError("the program did not get ready");
      return;
    }
    state.SetIterationTime(seconds);
    trips += gProxy->roundTrips();
    ++runs;
  }
  state.counters["round_trips"] = static_cast<double>(trips) / runs;
  state.SetLabel(empty ? "goal: round_trips <= 60, ready within 2 s at 10 ms"
                       : "goal: round_trips <= 30, ready within 2 s at 10 ms");
}

void BM_StartUpEmptyDatabase(benchmark::State& state) { measureStartUps(state, true); }
BENCHMARK(BM_StartUpEmptyDatabase)
    ->ArgName("round_trip_ms")->Arg(0)->Arg(2)->Arg(10)
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_StartUpExistingDatabase(benchmark::State& state) { measureStartUps(state, false); }
BENCHMARK(BM_StartUpExistingDatabase)
    ->ArgName("round_trip_ms")->Arg(0)->Arg(2)->Arg(10)
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

std::unique_ptr<DelayProxy> gOwnProxy;

tirra::bench::Program tirra::bench::program() {
  Program p{Program::App::Core};
  p.start = [] {
    const int serverPort = tirra::test::server().port;
    if (serverPort <= 0) {
      std::fprintf(stderr, "startup_bench: the private server's port is unknown (TIRRA_TEST_MYSQL_DIR)\n");
      return 1;
    }
    gOwnProxy = std::make_unique<DelayProxy>(serverPort);
    gProxy = gOwnProxy.get();
    return 0;
  };
  p.takeDown = [] {
    gProxy = nullptr;
    gOwnProxy.reset();
  };
  return p;
}

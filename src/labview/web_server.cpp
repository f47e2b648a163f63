#include "labview/web_server.h"

#include <httplib.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <semaphore>

#include "labview/access.h"
#include "labview/bird_view.h"
#include "labview/lab_connection.h"
#include "labview/lab_log.h"
#include "persistence/statements.h"
#include "platform/station_error.h"

namespace tirra::labview {

namespace {

using httplib::Request;
using httplib::Response;
using Handled = httplib::Server::HandlerResponse;

// Requests that read the database (a bird's page, a sonogram) at once, at most: the
// rest of the workers stay free for the overview whatever the server's speed.
constexpr int kOnDemandAtOnce = 4;
constexpr int kWorkers = 24;

const char* const kJson = "application/json; charset=utf-8";

void sendJson(Response& res, int status, const QByteArray& body) {
  res.status = status;
  res.set_content(body.constData(), size_t(body.size()), kJson);
}

void sendError(Response& res, int status, const QString& text) {
  sendJson(res, status, QJsonDocument(QJsonObject{{"error", text}}).toJson(QJsonDocument::Compact));
}

// What every answer carries: nothing is cached (the snapshot changes every 2 s), the
// pages take scripts, styles and pictures from this server only, and the address (which
// may hold the token) is never sent elsewhere.
void setCommonHeaders(Response& res) {
  res.set_header("Cache-Control", "no-store");
  res.set_header("Content-Security-Policy",
                 "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
                 "base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Referrer-Policy", "no-referrer");
  res.set_header("X-Frame-Options", "DENY");
}

// Nothing the server answers changes anything: only GET (and HEAD) is taken.
void refuseMethod(const Request& req, Response& res) {
  res.status = 405;
  res.set_header("Allow", "GET, HEAD");
  res.set_content("tirra-lab only shows the lab: " + req.method + " is not answered (only GET).\n",
                  "text/plain; charset=utf-8");
}

// The address asked for, less its token: the other parameters as they were sent, in
// their order.
std::string withoutToken(const Request& req) {
  const std::size_t mark = req.target.find('?');
  std::string kept;
  if (mark != std::string::npos) {
    const std::string query = req.target.substr(mark + 1);
    std::size_t from = 0;
    while (from <= query.size()) {
      const std::size_t to = std::min(query.find('&', from), query.size());
      const std::string part = query.substr(from, to - from);
      if (!part.empty() && part != "token" && part.rfind("token=", 0) != 0) kept += (kept.empty() ? "?" : "&") + part;
      from = to + 1;
    }
  }
  return req.path + kept;
}

std::optional<qint64> number(const Request& req, const char* name) {
  if (!req.has_param(name)) return std::nullopt;
  bool ok = false;
  const qint64 n = QString::fromStdString(req.get_param_value(name)).toLongLong(&ok);
  if (!ok) return std::nullopt;
  return n;
}

// The connection a worker thread reads with (a Qt SQL connection serves only the thread
// that made it), opened on its first request and kept.
struct WorkerDb {
  tirra::db::Connection conn;

  // Empty when the connection is open and its session read-only; else why not.
  QString ready(const tirra::db::ServerLogin& login) {
    QSqlDatabase db = QSqlDatabase::database(conn.connectionName(), false);
    if (db.isOpen() && makeReadOnly(db).isEmpty()) return {};
    login.applyTo(conn);  // for the data layer's own reopening after a dropped connection
    db.close();
    return openLabConnection(db, login);
  }
};

WorkerDb& workerDb() {
  thread_local std::unique_ptr<WorkerDb> db;
  if (!db) db = std::make_unique<WorkerDb>();
  return *db;
}

}  // namespace

struct WebServer::Impl {
  LabOptions options;
  SnapshotReader& reader;
  StaticFiles files;
  std::string token;  // empty: none needed (loopback)
  httplib::Server server;
  std::counting_semaphore<kOnDemandAtOnce> onDemandSlots{kOnDemandAtOnce};

  Impl(const LabOptions& o, SnapshotReader& r, StaticFiles f) : options(o), reader(r), files(std::move(f)) {
    if (!isLoopback(o.listen)) token = o.token.toStdString();
  }

  Handled beforeRouting(const Request& req, Response& res);
  void routes();
  void serveFile(const QString& path, Response& res);
  void birdData(const Request& req, Response& res);
  void sonogram(const Request& req, Response& res);
  template <typename Work>
  void onDemand(Response& res, Work&& work);
};

Handled WebServer::Impl::beforeRouting(const Request& req, Response& res) {
  setCommonHeaders(res);
  Access access = Access::Allowed;
  if (!token.empty()) {
    access = decideAccess(token, Credentials{req.get_header_value("Authorization"), req.get_param_value("token"),
                                             req.has_param("token"), req.get_header_value("Cookie")});
    if (access == Access::Refused) {
      res.status = 401;
      res.set_header("WWW-Authenticate", "Bearer realm=\"tirra-lab\"");
      res.set_content(
          "tirra-lab: this page needs the lab's token. Open it once as /?token=TOKEN (the token is in "
          "lab.properties on the machine that runs tirra-lab), or send \"Authorization: Bearer TOKEN\".\n",
          "text/plain; charset=utf-8");
      return Handled::Handled;
    }
  }
  if (req.method != "GET" && req.method != "HEAD") {
    refuseMethod(req, res);
    return Handled::Handled;
  }
  if (access == Access::AllowedByQuery) {
    res.set_header("Set-Cookie", tokenCookie(token));
    // A page opened with the token in its address goes on without it there: the cookie
    // carries it, and the address bar, the history and a shared link no longer show it.
    if (req.path == "/" || req.path == "/bird") {
      res.status = 303;
      res.set_header("Location", withoutToken(req));
      return Handled::Handled;
    }
  }
  return Handled::Unhandled;
}

void WebServer::Impl::serveFile(const QString& path, Response& res) {
  const StaticFile f = files.value(path);
  res.set_content(f.body.constData(), size_t(f.body.size()), f.contentType.constData());
}

template <typename Work>
void WebServer::Impl::onDemand(Response& res, Work&& work) {
  if (!onDemandSlots.try_acquire_for(std::chrono::seconds(3))) {
    sendError(res, 503, QStringLiteral("busy: other pages are reading the database now; try again in a moment"));
    return;
  }
  struct Release {
    std::counting_semaphore<kOnDemandAtOnce>& s;
    ~Release() { s.release(); }
  } release{onDemandSlots};
  WorkerDb& db = workerDb();
  if (const QString why = db.ready(options.login); !why.isEmpty()) {
    labLog("cannot read the database for a page: " + why);
    sendError(res, 503, "the database server cannot be read now: " + why);
    return;
  }
  try {
    work(db.conn);
  } catch (const tirra::StationError& e) {
    if (tirra::db::isServerAway(e)) db.conn.Disconnect();
    labLog("cannot read the database for a page: " + e.text());
    sendError(res, 503, "the database server cannot be read now: " + e.text());
  }
}

void WebServer::Impl::birdData(const Request& req, Response& res) {
  const QString station = QString::fromStdString(req.get_param_value("station"));
  const auto channel = number(req, "channel");
  if (station.isEmpty() || !channel || *channel < 1 || *channel > 10) {
    sendError(res, 400, QStringLiteral("give station=NAME and channel=1..10"));
    return;
  }
  int days = 7;
  if (req.has_param("days")) {
    const auto d = number(req, "days");
    if (!d || *d < 1 || *d > kMaxDays) {
      sendError(res, 400, QStringLiteral("days must be 1 to %1").arg(kMaxDays));
      return;
    }
    days = int(*d);
  }
  const auto published = reader.current();
  if (!published->status.everRead) {
    sendError(res, 503, "the lab's tables have not been read yet: " + published->status.error);
    return;
  }
  QString bird;
  bool found = false;
  for (const StationView& s : published->snapshot.stations)
    if (s.station == station)
      for (const ChannelView& c : s.channels)
        if (c.channel == *channel) {
          bird = c.bird;
          found = true;
        }
  if (!found) {
    sendError(res, 404,
              QStringLiteral("no channel %1 of a station %2 in the lab's table stations").arg(*channel).arg(station));
    return;
  }
  onDemand(res, [&](tirra::db::Connection& conn) {
    sendJson(res, 200, birdJson(conn, BirdRequest{station, int(*channel), bird, days}));
  });
}

void WebServer::Impl::sonogram(const Request& req, Response& res) {
  const auto id = number(req, "id");
  if (!id || *id < 1) {
    sendError(res, 400, QStringLiteral("give id=N, a sonogram's number"));
    return;
  }
  onDemand(res, [&](tirra::db::Connection& conn) {
    const auto png = sonogramPng(conn, *id);
    if (!png) {
      sendError(res, 404, QStringLiteral("no sonogram %1").arg(*id));
      return;
    }
    if (!png->startsWith("\x89PNG\r\n\x1a\n")) {
      sendError(res, 415, QStringLiteral("sonogram %1 is not a PNG picture").arg(*id));
      return;
    }
    // A row's picture never changes: the browser may keep it a while.
    res.headers.erase("Cache-Control");
    res.set_header("Cache-Control", "private, max-age=600");
    res.set_content(png->constData(), size_t(png->size()), "image/png");
  });
}

void WebServer::Impl::routes() {
  server.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  server.set_read_timeout(5);
  server.set_write_timeout(5);
  // A browser's idle connection holds a worker until it is closed: keep that short.
  server.set_keep_alive_timeout(2);
  server.set_payload_max_length(64 * 1024);
  server.set_pre_routing_handler([this](const Request& req, Response& res) { return beforeRouting(req, res); });
  server.set_exception_handler([](const Request&, Response& res, std::exception_ptr ep) {
    QString why = QStringLiteral("unknown failure");
    try {
      if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      why = QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    labLog("a request failed: " + why);
    sendError(res, 500, why);
  });
  server.set_error_handler([](const Request& req, Response& res) {
    if (!res.body.empty()) return;
    if (res.status == 404) sendError(res, 404, QStringLiteral("nothing at %1").arg(QString::fromStdString(req.path)));
    // A method the server's parser does not know at all (PROPFIND, ...) comes here as a
    // bad request: it is refused as any other method than GET.
    if (res.status == 400 && !req.method.empty() && req.method != "GET" && req.method != "HEAD") {
      setCommonHeaders(res);
      refuseMethod(req, res);
    }
  });

  server.Get("/", [this](const Request&, Response& res) { serveFile("/index.html", res); });
  server.Get("/bird", [this](const Request&, Response& res) { serveFile("/bird.html", res); });
  for (auto it = files.cbegin(); it != files.cend(); ++it) {
    if (it.key().endsWith(QLatin1String(".html"))) continue;
    const QString path = it.key();
    QString pattern = path;
    pattern.replace('.', QLatin1String("\\."));
    server.Get(pattern.toStdString(), [this, path](const Request&, Response& res) { serveFile(path, res); });
  }
  server.Get("/api/stations",
             [this](const Request&, Response& res) { sendJson(res, 200, reader.current()->stations); });
  server.Get("/api/events", [this](const Request&, Response& res) { sendJson(res, 200, reader.current()->events); });
  server.Get("/api/bird", [this](const Request& req, Response& res) { birdData(req, res); });
  server.Get("/sonogram", [this](const Request& req, Response& res) { sonogram(req, res); });
}

WebServer::WebServer(const LabOptions& options, SnapshotReader& reader, StaticFiles files)
    : d(std::make_unique<Impl>(options, reader, std::move(files))) {
  d->routes();
}

WebServer::~WebServer() = default;

QString WebServer::bind() {
  errno = 0;
  if (d->server.bind_to_port(d->options.listen.toStdString(), d->options.port)) return {};
  const QString why =
      errno ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("the address is not one of this machine's");
  return QStringLiteral("cannot listen on %1 port %2: %3").arg(d->options.listen).arg(d->options.port).arg(why);
}

void WebServer::serve() { d->server.listen_after_bind(); }

void WebServer::stop() { d->server.stop(); }

}  // namespace tirra::labview

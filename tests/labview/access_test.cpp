// Who may read the lab view and what it may do: beyond loopback only with the token, no
// start there without one; only GET answered; a login and sessions that cannot write; and
// a database that stalls never holds up the overview.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <future>

#include "labview/lab_connection.h"
#include "labview/lab_program.h"
#include "labview/lab_seed.h"
#include "support/testdb.h"

namespace {

using namespace tirra::test;

// Runs the lab view against throwaway databases and judges it by what a client sees: statuses,
// headers and bodies. Except where the program must refuse to start, a test seeds a database,
// writes the properties, starts the program and sends it requests. The read-only test also opens
// connections through the program's own `openLabConnection`, so that it can try writes no page
// offers. The last test holds table locks from its own session while it keeps asking, and releases
// them before it collects the request that was waiting on them.
const QString kToken = "k3Jx-9fQ2_lab.token~A7";

// A body that is not a JSON object gives an empty object, whose values read as false, 0 or empty,
// so a bad answer fails the caller's expectation instead of crashing the test.
QJsonObject json(const Answer& a) { return QJsonDocument::fromJson(QByteArray::fromStdString(a.body)).object(); }

TEST(LabViewAccess, BeyondLoopbackEveryRequestNeedsTheToken) {
  FreshDatabase db;
  seedLab(db);
  LabProgram lab;
  lab.writeProperties(db.name(), "tirra", "tirra", {"token = " + kToken});
  ASSERT_TRUE(lab.start({"--listen", "0.0.0.0"})) << lab.errors().toStdString();

  const std::string token = kToken.toStdString();
  // The near misses matter most here: the token with one character added, its first ten
  // characters, an empty one, and the right token without the word Bearer must all fail. The
  // accepted cookie stands between two others, so it has to be picked out of the header by name.
  struct Case {
    const char* what;
    std::string path;
    QStringList headers;
    int status;
  } cases[] = {
      {"nothing", "/api/stations", {}, 401},
      {"nothing, the page", "/", {}, 401},
      {"nothing, a bird", "/bird?station=box-calm&channel=1", {}, 401},
      {"nothing, a sonogram", "/sonogram?id=1", {}, 401},
      {"a wrong bearer", "/api/stations", {"Authorization: Bearer " + kToken + "x"}, 401},
      {"a shorter bearer", "/api/stations", {"Authorization: Bearer " + kToken.left(10)}, 401},
      {"the token not as a bearer", "/api/stations", {"Authorization: " + kToken}, 401},
      {"a wrong token in the address", "/api/stations?token=nope", {}, 401},
      {"an empty token in the address", "/api/stations?token=", {}, 401},
      {"a wrong cookie", "/api/stations", {"Cookie: tirra_lab_token=nope"}, 401},
      {"the bearer", "/api/stations", {"Authorization: Bearer " + kToken}, 200},
      {"the bearer, the conditions", "/api/events", {"Authorization: Bearer " + kToken}, 200},
      {"the bearer, a sonogram", "/sonogram?id=1", {"Authorization: Bearer " + kToken}, 200},
      {"the cookie", "/api/stations", {"Cookie: a=1; tirra_lab_token=" + kToken + "; b=2"}, 200},
      {"the token in the address", "/api/stations?token=" + token, {}, 200},
  };
  for (const Case& c : cases) {
    const Answer a = request(lab.port(), "GET", c.path, c.headers);
    EXPECT_EQ(a.status, c.status) << c.what;
    // The status alone is not enough: a refusal must not carry the stations' JSON or picture data
    // in its body either.
    if (c.status == 401) {
      EXPECT_EQ(a.body.find("\"stations\""), std::string::npos) << c.what;
      EXPECT_EQ(a.body.find("PNG"), std::string::npos) << c.what;
    }
  }
  // The loop checks only the status of accepted requests; this one checks that the token really
  // opens the seeded data.
  const Answer listed = lab.stationsOnceRead({"Authorization: Bearer " + kToken});
  EXPECT_TRUE(QString::fromStdString(listed.body).contains(seeded::kCalm));

  // A browser given the link once: the token becomes a cookie, and the page's address
  // loses it; with the cookie it goes on.
  const Answer link = request(lab.port(), "GET", "/?token=" + token);
  EXPECT_EQ(link.status, 303);
  EXPECT_EQ(link.location, "/");
  EXPECT_NE(link.setCookie.find("tirra_lab_token=" + token), std::string::npos) << link.setCookie;
  EXPECT_NE(link.setCookie.find("HttpOnly"), std::string::npos) << link.setCookie;
  // The token stands between two other parameters, so taking it out must keep both and leave a
  // single & between them.
  const Answer birdLink = request(lab.port(), "GET", "/bird?station=box-calm&token=" + token + "&channel=1");
  EXPECT_EQ(birdLink.status, 303);
  EXPECT_EQ(birdLink.location, "/bird?station=box-calm&channel=1");
  // Only the part before the first semicolon is sent back, as a browser does; HttpOnly and other
  // attributes are not part of the Cookie header.
  const std::string cookie = link.setCookie.substr(0, link.setCookie.find(';'));
  const Answer page = request(lab.port(), "GET", "/", {QString::fromStdString("Cookie: " + cookie)});
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("<title>Tirra lab</title>"), std::string::npos);

  // Even with the token, nothing but GET.
  EXPECT_EQ(request(lab.port(), "POST", "/api/stations", {"Authorization: Bearer " + kToken}).status, 405);
  EXPECT_EQ(lab.close(), 0) << lab.errors().toStdString();
}

// Each case reaches a non-loopback address by another route: the argument, the file, an argument
// that overrides the file's loopback, and an address of another network. An empty token must count
// as none.
TEST(LabViewAccess, BeyondLoopbackWithoutATokenItRefusesToStart) {
  FreshDatabase db;
  struct Case {
    const char* what;
    QStringList fileLines;
    QStringList args;
  } cases[] = {
      {"--listen 0.0.0.0", {}, {"--listen", "0.0.0.0", "--port", "8089"}},
      {"listen in the file", {"listen = 0.0.0.0", "listen_port = 8089"}, {}},
      {"the file's loopback overridden", {"listen = 127.0.0.1"}, {"--listen", "::", "--port", "8089"}},
      {"an address of another network", {}, {"--listen", "192.0.2.1", "--port", "8089"}},
      {"an empty token", {"token = "}, {"--listen", "0.0.0.0", "--port", "8089"}},
  };
  for (const Case& c : cases) {
    LabProgram lab;
    const QString file = lab.writeProperties(db.name(), "tirra", "tirra", c.fileLines);
    const int code = lab.runToEnd(c.args);
    EXPECT_NE(code, 0) << c.what;
    // `runToEnd` gives -1 for a program that did not end, which would pass the check for a
    // non-zero code above.
    EXPECT_NE(code, -1) << c.what << ": it did not end";
    const QString said = lab.errors();
    EXPECT_TRUE(said.contains("needs a token")) << c.what << ": " << said.toStdString();
    // The message must name the properties file, so that the reader knows where the token belongs.
    EXPECT_TRUE(said.contains(file)) << c.what << ": " << said.toStdString();
    EXPECT_FALSE(said.contains("serving")) << c.what;
  }
}

// A token is set in the file, yet requests without it get 200: the address listened on decides
// whether it is asked for, not whether one exists.
TEST(LabViewAccess, OnLoopbackNoTokenIsAsked) {
  FreshDatabase db;
  seedLab(db);
  LabProgram lab;
  lab.writeProperties(db.name(), "tirra", "tirra", {"token = " + kToken});
  ASSERT_TRUE(lab.start({"--listen", "127.0.0.1"})) << lab.errors().toStdString();
  EXPECT_EQ(request(lab.port(), "GET", "/api/stations").status, 200);
  EXPECT_EQ(request(lab.port(), "GET", "/").status, 200);
}

// The read-only user as scripts/lab.sh makes it (its own command), dropped at the end.
class ReaderUser {
 public:
  // Takes the last twelve characters of the database's name, so the user's name follows the test's
  // own database. A failed script does not throw: `made` stays false and `output` keeps its words
  // for the test's message.
  explicit ReaderUser(const FreshDatabase& db) : db_(db) {
    name = "lab_" + db.name().right(12);
    QProcess p;
    p.start("bash", {qEnvironmentVariable("TIRRA_SOURCE_DIR") + "/scripts/lab.sh", "reader-user", server().socket,
                     db.name(), name, password});
    // The wait comes first because the exit status and code mean something only once the process
    // has ended; running past 30 s counts as failed.
    made = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    output = QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput());
  }
  // IF EXISTS lets this run even when the script failed before it made the user.
  ~ReaderUser() { db_.exec("DROP USER IF EXISTS '" + name + "'@'localhost'"); }
  QString name;
  QString password = "reader-secret-7";
  bool made = false;
  QString output;

 private:
  // Held by reference and used in the destructor, so the database must be declared before the
  // `ReaderUser` and outlive it.
  const FreshDatabase& db_;
};

// Opens a connection as tirra-lab does (its own function) and runs a statement; the
// server's words, empty when it went through.
QString runAsLab(const tirra::db::ServerLogin& login, const QString& statement) {
  const QString name = "lab-test-" + login.username;
  QString result;
  {
    // The inner block ends the life of the connection object and its query before
    // `removeDatabase`; Qt warns that the connection is still in use if either is alive then.
    QSqlDatabase c = QSqlDatabase::addDatabase("QMYSQL", name);
    const QString why = tirra::labview::openLabConnection(c, login);
    if (!why.isEmpty()) {
      result = "no connection: " + why;
    } else {
      QSqlQuery q(c);
      result = q.exec(statement) ? QString() : q.lastError().databaseText();
    }
    c.close();
  }
  QSqlDatabase::removeDatabase(name);
  return result;
}

TEST(LabViewReadOnly, ItsLoginAndItsSessionsCannotWrite) {
  FreshDatabase db;
  seedLab(db);
  ReaderUser reader(db);
  ASSERT_TRUE(reader.made) << reader.output.toStdString();

  tirra::db::ServerLogin asReader;
  asReader.socket = server().socket;
  asReader.database = db.name();
  asReader.username = reader.name;
  asReader.password = reader.password;
  // With the same socket and database but a login that has write rights, a refusal can only come
  // from the session `openLabConnection` sets up.
  tirra::db::ServerLogin asAdmin = asReader;  // a login that could write everything
  asAdmin.username = "tirra";
  asAdmin.password = "tirra";

  // The login may read the database and nothing else.
  for (const auto& row : db.rows("SHOW GRANTS FOR '" + reader.name + "'@'localhost'")) {
    const QString grant = row.first().toString();
    // USAGE is how the server lists a user without global rights, so it may stand beside the
    // SELECT on this one database; any other grant fails.
    EXPECT_TRUE(grant.startsWith("GRANT USAGE ON *.*") || grant.startsWith("GRANT SELECT ON `" + db.name() + "`.*"))
        << grant.toStdString();
  }

  const QString writes[] = {
      "INSERT INTO `stations` (`station`, `channel`, `last_seen`) VALUES ('intruder', 0, NOW())",
      "UPDATE `stations` SET `pecks_today` = 999",
      "DELETE FROM `station_events`",
      "REPLACE INTO `key_pecks` (`bird_ID`) VALUES ('intruder')",
  };
  for (const QString& w : writes) {
    // The read-only login has no right to it; the session refuses it even for a login
    // that has.
    EXPECT_TRUE(runAsLab(asReader, w).contains("denied"))
        << w.toStdString() << ": " << runAsLab(asReader, w).toStdString();
    EXPECT_TRUE(runAsLab(asAdmin, w).contains("READ ONLY", Qt::CaseInsensitive))
        << w.toStdString() << ": " << runAsLab(asAdmin, w).toStdString();
  }
  // Tables are neither made nor dropped, whatever the login.
  for (const QString& w : {QStringLiteral("DROP TABLE `stations`"), QStringLiteral("CREATE TABLE `x` (`a` int)")})
    for (const auto& login : {asReader, asAdmin}) {
      const QString said = runAsLab(login, w);
      // Either wording will do, since the missing right or the read-only session may be what stops
      // the statement.
      EXPECT_TRUE(said.contains("denied") || said.contains("READ ONLY"))
          << w.toStdString() << ": " << said.toStdString();
    }
  EXPECT_TRUE(db.tables().contains("stations"));
  EXPECT_FALSE(db.tables().contains("x"));
  // A plain read goes through on the same kind of connection, which shows that the refusals above
  // were about writing.
  EXPECT_EQ(runAsLab(asReader, "SELECT COUNT(*) FROM `stations`"), QString());
  // The tables themselves are looked at too, through the test's own connection: no added row, no
  // changed count, and both seeded events still there.
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM `stations` WHERE `station` = 'intruder'").toInt(), 0);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM `stations` WHERE `pecks_today` = 999").toInt(), 0);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM `station_events`").toInt(), 2);

  // And the login is all tirra-lab needs: every page reads with it.
  LabProgram lab;
  lab.writeProperties(db.name(), reader.name, reader.password);
  ASSERT_TRUE(lab.start({})) << lab.errors().toStdString();
  const QJsonObject stations = json(lab.stationsOnceRead());
  EXPECT_TRUE(stations.value("ok").toBool()) << QJsonDocument(stations).toJson().toStdString();
  EXPECT_EQ(stations.value("stations").toArray().size(), 3);
  const Answer bird = request(lab.port(), "GET", "/api/bird?station=box-calm&channel=1&days=7");
  EXPECT_EQ(bird.status, 200) << bird.body;
  EXPECT_EQ(json(bird).value("totalPecks").toInt(), seeded::kChartPecks) << bird.body;
  EXPECT_EQ(json(bird).value("sessions").toArray().size(), 2) << bird.body;
  EXPECT_EQ(request(lab.port(), "GET", "/sonogram?id=1").contentType, "image/png");
}

// Seven methods on six paths must all give 405. The path that does not exist is among them, so the
// method is judged before the path: a POST there gives 405 where a GET gives 404.
TEST(LabViewReadOnly, OnlyGetIsAnswered) {
  FreshDatabase db;
  seedLab(db);
  LabProgram lab;
  lab.writeProperties(db.name());
  ASSERT_TRUE(lab.start({})) << lab.errors().toStdString();
  const char* methods[] = {"POST", "PUT", "DELETE", "PATCH", "OPTIONS", "TRACE", "PROPFIND"};
  const char* paths[] = {
      "/", "/api/stations", "/api/events", "/bird?station=box-calm&channel=1", "/sonogram?id=1", "/nothing-here"};
  for (const char* m : methods)
    for (const char* p : paths) {
      const Answer a = request(lab.port(), m, p);
      EXPECT_EQ(a.status, 405) << m << " " << p;
      EXPECT_EQ(a.allow, "GET, HEAD") << m << " " << p;
    }
  // GET and HEAD are answered; what is not there is not found.
  EXPECT_EQ(request(lab.port(), "GET", "/api/events").status, 200);
  EXPECT_EQ(request(lab.port(), "HEAD", "/").status, 200);
  EXPECT_EQ(request(lab.port(), "GET", "/nothing-here").status, 404);
  EXPECT_EQ(request(lab.port(), "GET", "/sonogram?id=999").status, 404);
  // A channel outside the station's ten is a bad request, 400, while a well-formed request for an
  // unknown station is 404.
  EXPECT_EQ(request(lab.port(), "GET", "/api/bird?station=box-calm&channel=11").status, 400);
  EXPECT_EQ(request(lab.port(), "GET", "/api/bird?station=nobody&channel=1").status, 404);
  // Three stations of eleven rows each, one for the station and ten for its channels: the refused
  // methods changed none of them.
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM `stations`").toInt(), 33);
}

TEST(LabViewRobustness, AStalledDatabaseNeverHoldsUpTheOverview) {
  FreshDatabase db;
  seedLab(db);
  LabProgram lab;
  lab.writeProperties(db.name());
  ASSERT_TRUE(lab.start({})) << lab.errors().toStdString();
  const QJsonObject first = json(lab.stationsOnceRead());
  ASSERT_TRUE(first.value("ok").toBool());

  // The test's own session holds the tables every reading needs: the reader's statement
  // and a bird's page wait on it.
  db.exec("LOCK TABLES `stations` WRITE, `key_pecks` WRITE, `sessions` WRITE");
  // Sent from a second thread with a wait of 30 s, because it may hang for as long as the locks
  // are held while this thread goes on asking. If an ASSERT below leaves early, the future's
  // destructor still waits for this request to end.
  auto bird = std::async(std::launch::async,
                         [&] { return request(lab.port(), "GET", "/api/bird?station=box-calm&channel=1", {}, 30); });
  // Meanwhile the overview, its JSON and its files are answered at once (within the 2 s
  // these requests wait), again and again; then the reading is marked stale, with why.
  bool staleSaid = false;
  // Up to 60 rounds with a pause of 250 ms, so at least 15 s are given for the stale mark to
  // appear; the loop ends at the first answer that carries it.
  for (int i = 0; i < 60 && !staleSaid; ++i) {
    const Answer page = request(lab.port(), "GET", "/", {}, 2);
    ASSERT_EQ(page.status, 200) << "the page waited for the database";
    const Answer stations = request(lab.port(), "GET", "/api/stations", {}, 2);
    ASSERT_EQ(stations.status, 200) << "the stations' JSON waited for the database";
    // The three stations stay listed even when the reading is stale: the last good snapshot is
    // served on, marked with `ok` false, the error and the time it was read.
    EXPECT_EQ(json(stations).value("stations").toArray().size(), 3);
    staleSaid = !json(stations).value("ok").toBool();
    if (staleSaid) {
      EXPECT_FALSE(json(stations).value("error").toString().isEmpty()) << stations.body;
      EXPECT_FALSE(json(stations).value("readAt").toString().isEmpty()) << stations.body;
    }
    QThread::msleep(250);
  }
  EXPECT_TRUE(staleSaid) << "a stalled reading was never said";
  // Must come before `bird.get()`: that call blocks this thread, and the request it waits for may
  // itself be waiting on the locks this session holds.
  db.exec("UNLOCK TABLES");
  const Answer b = bird.get();
  // Both ends are right: 200 when the page got its tables after the unlock, 503 when it gave up
  // before.
  EXPECT_TRUE(b.status == 200 || b.status == 503) << b.status << " " << b.body;

  // Once the tables are free the snapshot is current again.
  bool again = false;
  // The recovery is not immediate, so it is polled, up to 100 times with 100 ms between, about 10
  // s in all.
  for (int i = 0; i < 100 && !again; ++i, QThread::msleep(100))
    again = json(request(lab.port(), "GET", "/api/stations")).value("ok").toBool();
  EXPECT_TRUE(again);
}

}  // namespace

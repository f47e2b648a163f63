// The host list of a login: which servers a properties file's `host` names, in order, and
// the lists that cannot be used, said rather than guessed at; and the login over a list,
// on the private test server behind a server that never answers.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <ostream>
#include <vector>

#include "persistence/config.h"
#include "persistence/dataaccess.h"
#include "persistence/server_list.h"
#include "support/qt_print.h"
#include "support/testdb.h"

namespace tirra::db {
void PrintTo(const ServerAddress& s, std::ostream* os) { *os << s.host.toStdString() << ':' << s.port; }
}  // namespace tirra::db

namespace {

using tirra::db::readServerList;
using tirra::db::ServerAddress;

struct ListCase {
  const char* label;
  const char* hosts;
  QVector<ServerAddress> servers;
};

const std::vector<ListCase> kLists = {
    {"OneName", "localhost", {{"localhost", 3306}}},
    {"OneNameWithPort", "db1:3307", {{"db1", 3307}}},
    {"ThreeNamesOnTheDefaultPort", "a,b,c", {{"a", 3306}, {"b", 3306}, {"c", 3306}}},
    {"BlanksAroundEntries", "  a ,\tb:3310 ,  c  ", {{"a", 3306}, {"b", 3310}, {"c", 3306}}},
    {"SameAddressOnThreePorts", "127.0.0.1:4001, 127.0.0.1:4002, 127.0.0.1:4003",
     {{"127.0.0.1", 4001}, {"127.0.0.1", 4002}, {"127.0.0.1", 4003}}},
    {"EmptyEntriesSkipped", "a,, b,", {{"a", 3306}, {"b", 3306}}},
    {"NothingButCommas", " , ,", {}},
    {"Empty", "", {}},
    {"BareIpv6OnTheDefaultPort", "::1", {{"::1", 3306}}},
    {"BracketedIpv6WithPort", "[::1]:3307, [fe80::2]", {{"::1", 3307}, {"fe80::2", 3306}}},
    {"HighestPort", "a:65535", {{"a", 65535}}},
    {"PortWithLeadingZero", "a:03307", {{"a", 3307}}},
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.label; }

class ServerListReads : public ::testing::TestWithParam<ListCase> {};

TEST_P(ServerListReads, TheServersInTheOrderWritten) {
  const auto list = readServerList(QString::fromUtf8(GetParam().hosts), 3306);
  EXPECT_EQ(list.problem, QString());
  EXPECT_EQ(list.servers, GetParam().servers);
}

INSTANTIATE_TEST_SUITE_P(HostLists, ServerListReads, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ServerList, TheLoginsPortIsTheDefault) {
  const auto list = readServerList(QStringLiteral("a, b:3306"), 4000);
  EXPECT_EQ(list.servers, (QVector<ServerAddress>{{"a", 4000}, {"b", 3306}}));
}

struct BadCase {
  const char* label;
  const char* hosts;
  const char* entry;  // the entry the message names
  const char* why;    // words of the message
};

const std::vector<BadCase> kBad = {
    {"PortNotANumber", "a, b:x3306, c", "b:x3306", "port number"},
    {"PortMissing", "a:", "a:", "port number"},
    {"PortZero", "a:0", "a:0", "port number"},
    {"PortTooHigh", "a:65536", "a:65536", "port number"},
    {"PortNegative", "a:-1", "a:-1", "port number"},
    {"NoHostBeforeColon", ":3306", ":3306", "no host name"},
    {"BlankInsteadOfComma", "a b, c", "a b", "separated by commas"},
    {"BracketNotClosed", "[::1:3307", "[::1:3307", "bracket"},
    {"EmptyBrackets", "[]:3307", "[]:3307", "no address"},
    {"TextAfterBracket", "[::1]3307", "[::1]3307", "after its closing bracket"},
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.label; }

class ServerListRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(ServerListRefuses, SaysWhichEntryAndWhyAndNamesNoServer) {
  const auto list = readServerList(QString::fromUtf8(GetParam().hosts), 3306);
  EXPECT_TRUE(list.servers.isEmpty());
  EXPECT_TRUE(list.problem.contains(QString::fromUtf8(GetParam().entry))) << list.problem.toStdString();
  EXPECT_TRUE(list.problem.contains(QString::fromUtf8(GetParam().why))) << list.problem.toStdString();
}

INSTANTIATE_TEST_SUITE_P(HostLists, ServerListRefuses, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.label); });

// db.properties with these lines.
QString propertiesFile(const QTemporaryDir& dir, const QByteArray& lines) {
  const QString path = dir.filePath(QStringLiteral("db.properties"));
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("schema = tirra\nusername = lab\npassword = secret\n" + lines);
  return path;
}

TEST(ServerListInProperties, AListIsTheLoginsServer) {
  QTemporaryDir dir;
  const auto login =
      tirra::db::ServerLogin::fromProperties(propertiesFile(dir, "host = db1, db2:3307 ,db3\nport = 3310\n"));
  EXPECT_EQ(login.server, QStringLiteral("db1, db2:3307 ,db3"));
  EXPECT_EQ(login.port, 3310);
  EXPECT_EQ(readServerList(login.server, login.port).servers,
            (QVector<ServerAddress>{{"db1", 3310}, {"db2", 3307}, {"db3", 3310}}));
}

// The station (and its command-line forms) end with the reason before any window shows.
TEST(ServerListInProperties, AListThatCannotBeReadStopsTheProgramWithTheReason) {
  QTemporaryDir dir;
  const QString path = propertiesFile(dir, "host = db1, db2:33o7\n");
  try {
    tirra::db::ServerLogin::fromProperties(path);
    ADD_FAILURE() << "the host list was taken";
  } catch (const ConfigError& e) {
    EXPECT_EQ(e.exitCode, ConfigError::kBadValue);
    const std::string what = e.what();
    EXPECT_NE(what.find(path.toStdString()), std::string::npos) << what;
    EXPECT_NE(what.find("\"db2:33o7\""), std::string::npos) << what;
  }
}

// With a socket the host is not read as a list: the socket is the way in.
TEST(ServerListInProperties, ASocketIsUsedAloneWhateverTheHost) {
  QTemporaryDir dir;
  const auto login = tirra::db::ServerLogin::fromProperties(propertiesFile(dir, "host = a b\nsocket = /run/x.sock\n"));
  EXPECT_EQ(login.socket, QStringLiteral("/run/x.sock"));
}

// A TCP port on loopback that takes connections and never says a word (a machine that
// hangs), counting them.
class SilentServer {
 public:
  SilentServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), size), 0);
    EXPECT_EQ(::listen(fd_, 8), 0);
    EXPECT_EQ(::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size), 0);
    port_ = ntohs(a.sin_port);
  }
  ~SilentServer() { ::close(fd_); }
  int port() const { return port_; }
  // The connections made to it since the last call.
  int connections() {
    int n = 0;
    for (int c; (c = ::accept(fd_, nullptr, nullptr)) >= 0; ++n) ::close(c);
    return n;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A port nobody listens on: a server that is down.
int closedPort() {
  SilentServer gone;
  return gone.port();
}

// The first server of the list hangs: the login goes on to the next after the connect
// timeout, and from then on (in this process) starts with the one that answered.
TEST(ServerListLogin, GoesOnToTheNextServerAndStartsThereNextTime) {
  tirra::test::FreshDatabase fresh;
  const tirra::test::ServerInfo test = tirra::test::server();
  SilentServer hung;
  tirra::db::ServerLogin login;
  login.server = QStringLiteral("127.0.0.1:%1, 127.0.0.1:%2").arg(hung.port()).arg(test.port);
  login.username = test.user;
  login.password = test.password;
  login.database = fresh.name();
  const QStringList options{QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=1")};
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("server-list-login"));
    ASSERT_TRUE(tirra::db::openServer(db, login, options)) << db.lastError().text().toStdString();
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT DATABASE()")) && q.next());
    EXPECT_EQ(q.value(0).toString(), fresh.name());
    EXPECT_EQ(hung.connections(), 1);

    db.close();
    ASSERT_TRUE(tirra::db::openServer(db, login, options));
    EXPECT_EQ(hung.connections(), 0);
  }
  QSqlDatabase::removeDatabase(QStringLiteral("server-list-login"));

  const tirra::db::ProbeResult probe = tirra::db::probeServer(login, 1);
  EXPECT_EQ(probe.reach, tirra::db::Reach::Connected) << probe.why.toStdString();
  EXPECT_EQ(hung.connections(), 0);
}

// No server of the list answers: the probe says the server is away, in the last one's
// words.
TEST(ServerListLogin, NoServerAnsweringIsAServerAway) {
  tirra::db::ServerLogin login;
  login.server = QStringLiteral("127.0.0.1:%1, 127.0.0.1:%2").arg(closedPort()).arg(closedPort());
  login.username = QStringLiteral("tirra");
  login.password = QStringLiteral("tirra");
  const tirra::db::ProbeResult probe = tirra::db::probeServer(login, 1);
  EXPECT_EQ(probe.reach, tirra::db::Reach::Away);
  EXPECT_FALSE(probe.why.isEmpty());
}

}  // namespace

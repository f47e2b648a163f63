/*
 * Builds predictable key-peck rows and reads back what the server stored, so that a test can
 * compare the two lists whole. It also turns a test server's details into a login and handles the
 * journal file, whose signals are gathered in lists that go on growing across every journal opened
 * through the same object.
 */
#include "keypeck_rows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace tirra::operant {
void PrintTo(const KeyPeckRow& r, std::ostream* os) {
  *os << '{' << r.bird.toStdString() << ", " << r.key << ", " << r.song.toStdString() << ", "
      << r.date.toStdString() << ' ' << r.time.toStdString() << '}';
}
}  // namespace tirra::operant

namespace tirra::test {

// The song number keeps rows apart, as key and time repeat: 1201 gives key 1, s1201.wav and
// 13:20:01, and 3601 has the same time as 1.
KeyPeckRow numberedRow(int n) {
  return {QStringLiteral("b12"), n % 3, QStringLiteral("s%1.wav").arg(n, 4, 10, QChar('0')),
          QStringLiteral("2011-05-04"),
          QStringLiteral("13:%1:%2").arg(n / 60 % 60, 2, 10, QChar('0')).arg(n % 60, 2, 10, QChar('0'))};
}

QVector<KeyPeckRow> numberedRows(int from, int to) {
  QVector<KeyPeckRow> rows;
  for (int n = from; n <= to; ++n) rows << numberedRow(n);
  return rows;
}

QVector<KeyPeckRow> keyPecksIn(const QSqlDatabase& db) {
  QVector<KeyPeckRow> rows;
  QSqlQuery q(db);
  // The casts bring date and time back as text, comparable with the strings a row was given. A
  // NULL bird would read as an empty string here.
  if (!q.exec("SELECT bird_ID, key_pecked, song_played, CAST(`date` AS CHAR), CAST(`time` AS CHAR) FROM key_pecks")) {
    ADD_FAILURE() << q.lastError().text().toStdString();
    return rows;
  }
  while (q.next())
    rows << KeyPeckRow{q.value(0).toString(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                       q.value(4).toString()};
  return rows;
}

ServerLogin loginFor(const ServerInfo& server, const QString& database) {
  ServerLogin login;
  login.socket = server.socket;
  login.port = server.port;
  login.username = server.user;
  login.password = server.password;
  login.database = database;
  return login;
}

QByteArray JournalFile::bytes() const {
  QFile f(path_);
  // A file that can't be opened reads the same as an empty one.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void JournalFile::write(const QByteArray& bytes) const {
  QDir().mkpath(QFileInfo(path_).absolutePath());
  QFile f(path_);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

std::unique_ptr<KeyPeckJournal> JournalFile::open(const ServerLogin& login) {
  auto journal = std::make_unique<KeyPeckJournal>(path_, login);
  // The lambdas hold this object's address, so it must outlive the journal.
  QObject::connect(journal.get(), &KeyPeckJournal::waitingChanged, [this](int rows) { waiting_ << rows; });
  QObject::connect(journal.get(), &KeyPeckJournal::writeFailed, [this](const QString& text) { failures_ << text; });
  return journal;
}

}  // namespace tirra::test

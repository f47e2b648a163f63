#include "persistence/statements.h"

#include <QSqlRecord>

#include "persistence/dataaccess.h"

#include <QAtomicInt>

namespace tirra::db {

namespace {

// The server restarted (an update, a power cut of its machine) or dropped an idle
// connection: the driver says "gone away" before anything was sent; or the connection
// reached a cluster node that is not ready, which ran nothing. The statement can be sent
// again on a new connection with the same settings (to another node of a cluster).
bool serverWentAway(const QSqlError& e) {
  return e.nativeErrorCode() == QLatin1String("2006") || e.nativeErrorCode() == QLatin1String("1047");
}

// The connection broke while the server was to answer (its machine or process died):
// whatever was under way may or may not have run.
bool connectionLost(const QSqlError& e) { return e.nativeErrorCode() == QLatin1String("2013"); }

// A statement that changes nothing, and can be sent again whatever became of it.
bool readsOnly(const QString& statement) {
  const QString s = statement.trimmed();
  return s.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) ||
         s.startsWith(QLatin1String("SHOW"), Qt::CaseInsensitive);
}

// A deadlock, or a cluster node's certification conflict: the statement was undone.
bool undone(const QSqlError& e) { return e.nativeErrorCode() == QLatin1String("1213"); }

bool reopen(QSqlDatabase db) {
  if (!openServerAgain(db)) return false;
  allowZeroDates(db);
  return true;
}

}  // namespace

QString quoted(const QString& identifier) {
  QString s = identifier;
  s.replace('`', "``");
  return '`' + s + '`';
}

// The server's own words when it gave any, else what the driver says.
QString serverText(const QSqlError& e) {
  const QString server = e.databaseText().trimmed();
  return server.isEmpty() ? e.text().trimmed() : server;
}

[[noreturn]] void fail(const QSqlError& e) { throw StatementError(serverText(e), e.nativeErrorCode()); }

QString newConnectionName() {
  static QAtomicInt counter;
  return QStringLiteral("tirra-station-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// Runs one statement; values travel as bound parameters, never inside the text.
QSqlQuery run(const QSqlDatabase& db, const QString& statement, const QVariantList& bindings) {
  for (int attempt = 0;; ++attempt) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool done;
    bool sent = true;  // the statement itself went out, not only its preparation
    if (bindings.isEmpty()) {
      done = q.exec(statement);
    } else {
      sent = false;
      done = q.prepare(statement);
      if (done) {
        for (const QVariant& b : bindings) q.addBindValue(b);
        sent = true;
        done = q.exec();
      }
    }
    if (done) return q;
    const QSqlError error = q.lastError();
    // A connection lost before the statement could run (the first statement after the
    // server, or a cluster node, died under an idle connection), or while it only read:
    // opened again (through the login's other servers) and sent again.
    const bool notRun = serverWentAway(error) || (connectionLost(error) && (!sent || readsOnly(statement)));
    if (attempt == 0 && notRun && reopen(db)) continue;
    if (attempt == 0 && undone(error)) continue;
    fail(error);
  }
}

// The shared tables keep "no date" as the zero date ('0000-00-00'), as other programs of
// the lab expect. Servers in strict mode (MySQL 5.7 and 8 by default) refuse such
// defaults; the station's own session allows them, whatever the server's global mode.
void allowZeroDates(const QSqlDatabase& db) {
  QSqlQuery q = run(db, QStringLiteral("SELECT @@SESSION.sql_mode"), {});
  const QString mode = q.next() ? q.value(0).toString() : QString();
  QStringList kept;
  for (const QString& m : mode.split(',', Qt::SkipEmptyParts))
    if (m != QLatin1String("NO_ZERO_DATE") && m != QLatin1String("NO_ZERO_IN_DATE")) kept << m;
  if (kept.size() != mode.split(',', Qt::SkipEmptyParts).size())
    run(db, QStringLiteral("SET SESSION sql_mode = ?"), {kept.join(',')});
}

bool isServerAway(const std::exception& e) {
  const auto* statement = dynamic_cast<const StatementError*>(&e);
  return statement && statement->serverAway();
}

// ---------------------------------------------------------------- Command, Query

Command::Command(Connection& conn) : conn_(conn) {}

void Command::execute(const QString& statement, const QVariantList& bindings) {
  run(conn_.sql(), statement, bindings);
}

Query::Query(Connection& conn) : conn_(conn) {}

void Query::open(const QString& statement, const QVariantList& bindings) {
  rows_.clear();
  pos_ = 0;
  QSqlQuery q = run(conn_.sql(), statement, bindings);
  const int n = q.record().count();
  while (q.next()) {
    QVariantList row;
    row.reserve(n);
    for (int i = 0; i < n; ++i) row << q.value(i);
    rows_ << row;
  }
}

QString Query::firstColumn() const { return value(0).toString(); }

QVariant Query::value(int column) const {
  if (pos_ < 0 || pos_ >= rows_.size()) return {};
  return rows_[pos_].value(column);
}

}  // namespace tirra::db

#pragma once
// The station's data access over Qt SQL (QMYSQL): one connection, table cursors that
// reach rows by record number (1-based, primary-key order) and read and write columns by
// name, a command that runs one statement, and a query whose rows' first column can be
// read. Every value is bound as a parameter and every identifier quoted. A failed
// statement throws tirra::StationError carrying the server's text. Defined in connection.cpp,
// table.cpp and statements.cpp.
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "persistence/settings_copy.h"

class QSqlQuery;

namespace tirra::db {

// How an attempt to log in ended.
enum class Reach {
  Connected,
  Away,     // the server was not reached: not running, its machine or the network down
  Refused,  // the server answered no: the user or password, the database, its rules
};

// What the user is asked for when the station cannot log in by itself.
struct LoginDetails {
  QString server;
  QString username;
  QString password;
  QString database;
  int port = 3306;
};

// The connection (MyConnection1). Designed values: Database "tirra", Username "root",
// the local server on port 3306, LoginPrompt false.
class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  QString Database = QStringLiteral("tirra");
  QString Username = QStringLiteral("root");
  QString Password;
  QString Server = QStringLiteral("localhost");
  int Port = 3306;
  QString Socket;            // a Unix socket, when the properties file names one
  bool LoginPrompt = false;  // when true, the next access asks through the connect dialog

  // Connects with the values above; throws StationError with the server's text on failure.
  void Connect();
  // Connects as Connect() does, but says how it ended instead of throwing (why: the
  // server's or the client library's words).
  Reach tryConnect(QString* why = nullptr);
  void Disconnect();
  bool connected() const;
  // Connects if needed. With LoginPrompt true this first asks through loginDialog
  // (prefilled with the values above); a cancelled dialog throws StationError.
  void ensureConnected();
  // Asks the user for the login; returns false when cancelled. The window supplies it
  // (the "Connect" dialog); without one the station connects with what it has.
  std::function<bool(LoginDetails&)> loginDialog;
  // Told when the server refused a table's pending edit or new row (a value too long for
  // its column, a trigger or constraint that says no): the change is dropped, so that it
  // does not stand in the way of every later write, and the error still reaches the
  // caller. Gets the table's name and the server's words. The window writes them into
  // its System Messages.
  std::function<void(const QString& table, const QString& serverText)> writeRefused;
  // Told when a table's edit was posted: written to the server, or kept in memory while
  // the station works without it (Table::openFromCopy). The window keeps its settings
  // copy current with it.
  std::function<void(const QString& table)> rowPosted;
  // Without the server: it could not be reached at start (or refused a login nobody can
  // type), and the station works from its settings copy or waits for it. Meanwhile no
  // access tries the server: each fails at once as a server that is away, and the tables
  // opened from the copy keep their changes. The station's own retry connects again
  // (Connect(), which ends this).
  void setOffline(bool offline) { offline_ = offline; }
  bool offline() const { return offline_; }
  // Makes a later statement address another database of the same server.
  void setDatabase(const QString& name);
  // The Qt connection (connected on demand through ensureConnected()).
  QSqlDatabase sql();
  QString connectionName() const { return name_; }

 private:
  QString name_;
  bool offline_ = false;
};

// Values for the columns of one row, in the order they are written.
using ColumnValues = std::vector<std::pair<QString, QVariant>>;

// The value a save writes for a column that held `loaded`: the control's value `now` when
// it differs from what the control showed right after the start-up (`started`, the user
// changed it), otherwise the value as loaded, so that a start and a close by themselves
// change nothing stored. Without a start-up value (`started` not valid) `now` is written.
QVariant keepUnlessChanged(const QVariant& loaded, const QVariant& started, const QVariant& now);

// One term of a cursor's read order: a column, ascending or descending.
struct SortTerm {
  QString column;
  bool descending = false;
};

// What it takes to reach the server from another thread: a Qt SQL connection serves
// only the thread that made it, so a worker opens one of its own with these values.
struct ServerLogin {
  // One server, or several (the nodes of a cluster): "a, b:3307, c", each on `port` unless
  // it names its own (server_list.h).
  QString server = QStringLiteral("localhost");
  int port = 3306;
  QString socket;  // a Unix socket; used instead of host and port when set
  QString username;
  QString password;
  QString database;

  // The values the station's own connection uses.
  static ServerLogin of(const Connection& connection);
  // The values a properties file names: schema, username and password, and host, port
  // and socket when given (8-bit text). Throws ConfigError (config.h) when the file or a
  // needed name is missing, and kBadValue when host is a list that cannot be read.
  static ServerLogin fromProperties(const QString& path);
  // Gives a connection these values (it connects with them at its next Connect()).
  void applyTo(Connection& connection) const;
  bool operator==(const ServerLogin&) const = default;
};

// Opens db (a QMYSQL connection of the caller's thread) on the server the login names,
// with the client options given (without the socket, which this adds). The one place
// every connection of the station and its programs logs in; false with db.lastError()
// set when it could not (the last server's reason).
// A login naming several servers tries them in turn, each with the options' connect
// timeout, starting with the one that answered last in this process, and takes the
// first that takes statements: a cluster node that lets the login in while it is not
// ready (joining, or cut off from most of its cluster) is passed over, and handed out
// only when no server is ready (its statements then fail as a server away). A socket,
// when set, is used alone. A connection lost later (or a node that turned unready) is
// opened again through the list by the station's statements (statements.h: run).
bool openServer(QSqlDatabase& db, const ServerLogin& login, const QStringList& options);

// Whether the server can be reached with these values now: a login on a connection of
// its own (on any thread; it is closed again), given up after timeoutSeconds (for each
// server of a list). A cluster node that is not ready for use counts as away.
struct ProbeResult {
  Reach reach = Reach::Away;
  QString why;  // the server's or the client library's words when not Connected
};
ProbeResult probeServer(const ServerLogin& login, int timeoutSeconds);

// Writes the changes a copied table kept while the server was away: for each row its
// changed columns, by its primary key (UPDATE). A change the server refuses, or whose row
// is gone, is dropped and told through the connection's writeRefused; when the server
// cannot be reached the error is thrown (the changes written so far may be written again
// later, which changes nothing). Returns the rows written.
int writeKeptChanges(Connection& conn, const CopiedTable& table);

// Whether an error raised by the data access is a server that could not be reached (not
// a refusal): the statement may well go through later.
bool isServerAway(const std::exception& e);

// A table cursor (TMyTable). Rows are read on open/refresh in primary-key order (or the
// order set with setOrder), up to the row limit (0 = no limit).
class Table {
 public:
  Table(Connection& conn, const QString& tableName, int rowLimit = 0);
  ~Table();

  QString tableName() const { return table_; }
  int rowLimit() const { return limit_; }
  void setRowLimit(int limit);  // takes effect at the next open or refresh
  // The order rows are read in, in place of the primary key's; the row limit then keeps
  // the first rows of this order. Takes effect at the next open or refresh.
  void setOrder(const QVector<SortTerm>& order) { order_ = order; }

  void open();  // throws when the table cannot be opened
  void close();  // drops a pending edit or new row
  bool isOpen() const { return open_; }
  void refresh();  // re-reads the rows; keeps the record number when it still exists

  int recordCount() const;
  int recNo() const;            // 1-based; 0 when there is no current row
  void moveTo(int recordNumber);  // posts a pending edit first; throws outside 1..count
  void first();
  void next();                  // at the last row stays there and sets eof
  bool eof() const;

  void edit();    // in an empty table starts a new row instead
  void append();  // a new row at the end, all columns at their defaults, posted by post()
  void insert();  // posts a pending new row, then starts another one
  // Writes the pending edit (UPDATE by primary key; throws when the row is gone) or the
  // new row (INSERT, then the rows are read again and the new row is current).
  // When the server refuses the change, or the edited row is gone, the change is dropped
  // (the connection's writeRefused says so) and the error is thrown; when the server
  // cannot be reached the change stays pending, to be written by a later post or move.
  void post();
  void cancel();
  // Adds several rows with one statement: each row holds values for the named columns in
  // order, the other columns take their defaults (no columns: rows of defaults only). A
  // pending edit or new row is settled first; afterwards the rows are read again and the
  // last row is current.
  void appendRows(const QStringList& columns, const QVector<QVariantList>& rows);

  QVariant field(const QString& column) const;  // names compare without regard to case
  QString fieldText(const QString& column) const;
  int fieldInt(const QString& column) const;
  double fieldDouble(const QString& column) const;
  QDate fieldDate(const QString& column) const;  // zero dates read as an invalid QDate
  void setField(const QString& column, const QVariant& value);  // needs edit/append/insert

  QStringList columnNames() const;
  // Removes every row (TRUNCATE TABLE).
  void emptyTable();

  // The settings copy (settings_copy.h).
  // The table as the cursor holds it: columns, rows, and the changes kept while it worked
  // from a copy. Throws when the table is not open.
  CopiedTable toCopy() const;
  // Opens the table from a copy instead of the server (a pending change is dropped):
  // rows are read from it, and an edit posted changes the row in memory and is kept, to
  // be written once the server is back (writeKeptChanges()). A new row is refused.
  void openFromCopy(const CopiedTable& copy);
  bool fromCopy() const;
  // The server is back: the kept changes are written (tirra::db::writeKeptChanges), the
  // rows read again from the server and the cursor goes on there, on the same record
  // number. When the server cannot take them (away, or the table is not there) the
  // cursor stays on the copy with its changes and the error is thrown. Returns the rows
  // written.
  int writeKeptChanges();

 private:
  // Posts the pending edit of a table opened from a copy: into the row, and kept.
  void keepPending();
  void postEdit(const QSqlDatabase& db);    // post() of a changed row
  void postInsert(const QSqlDatabase& db);  // post() of a new row
  // Before the cursor moves or a new row starts: a pending edit or new row with changes
  // is written, one without changes is dropped.
  void settlePending();
  // Runs the statement that writes the pending change; on a refusal drops the change.
  QSqlQuery sendPending(const QSqlDatabase& db, const QString& statement, const QVariantList& values);
  // Drops the pending change and tells the connection's writeRefused why.
  void dropRefused(const QString& why);

  struct Impl;  // rows, columns and the pending edit (table.cpp)
  std::unique_ptr<Impl> d;
  Connection& conn_;
  QString table_;
  int limit_;
  QVector<SortTerm> order_;
  bool open_ = false;
};

// Runs one statement (TMyCommand): clear, add the statement, execute once.
class Command {
 public:
  explicit Command(Connection& conn);
  void execute(const QString& statement, const QVariantList& bindings = {});

 private:
  Connection& conn_;
};

// Runs a statement and keeps its rows (TMyQuery).
class Query {
 public:
  explicit Query(Connection& conn);
  void open(const QString& statement, const QVariantList& bindings = {});
  int recordCount() const { return rows_.size(); }
  void first() { pos_ = 0; }
  void next() { if (pos_ < rows_.size()) ++pos_; }
  bool eof() const { return pos_ >= rows_.size(); }
  int position() const { return pos_; }
  // First column of the current row as text.
  QString firstColumn() const;
  QVariant value(int column) const;

 private:
  Connection& conn_;
  QVector<QVariantList> rows_;
  int pos_ = 0;
};

}  // namespace tirra::db

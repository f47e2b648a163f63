#pragma once
// What the key-peck journal tests share: rows to append, the key_pecks rows a server
// holds, and a journal on a file of the test's own with the signals it gave.
#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>
#include <memory>
#include <ostream>

#include "operant/journal/keypeck_journal.h"
#include "support/testdb.h"

namespace tirra::operant {
void PrintTo(const KeyPeckRow& row, std::ostream* os);
}  // namespace tirra::operant

namespace tirra::test {

using tirra::operant::KeyPeckJournal;
using tirra::operant::KeyPeckRow;
using tirra::operant::ServerLogin;

// Row n of a run: bird b12, key n mod 3, song s<nnnn>.wav, at 2011-05-04 13:mm:ss.
KeyPeckRow numberedRow(int n);
QVector<KeyPeckRow> numberedRows(int from, int to);

// The key_pecks rows of a database, in the order the table keeps them, columns as text.
QVector<KeyPeckRow> keyPecksIn(const QSqlDatabase& db);

ServerLogin loginFor(const ServerInfo& server, const QString& database);

// The journal's file in a folder of the test's own, journals opened on it, and what
// they signalled.
class JournalFile {
 public:
  JournalFile() : path_(dir_.path() + "/tirra/keypecks.journal") {}
  QString path() const { return path_; }
  QByteArray bytes() const;
  void write(const QByteArray& bytes) const;
  // Opens a journal on the file, recording its signals.
  std::unique_ptr<KeyPeckJournal> open(const ServerLogin& login);
  // Every waitingChanged value and writeFailed text so far, of all journals opened.
  const QVector<int>& waitingSignals() const { return waiting_; }
  const QStringList& failures() const { return failures_; }

 private:
  QTemporaryDir dir_;
  QString path_;
  QVector<int> waiting_;
  QStringList failures_;
};

}  // namespace tirra::test

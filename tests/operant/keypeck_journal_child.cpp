// Helper of keypeck_journal_tests: a station that logs rows while its server is away and
// is then killed.
//   keypeck_journal_child FILE DATABASE ROWS
// Opens a journal on FILE whose server cannot be reached, appends ROWS rows for DATABASE
// (tirra::test::numberedRow 1..ROWS), prints "appended" and waits to be killed.
#include <QCoreApplication>
#include <cstdio>

#include "keypeck_rows.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 4) return 2;
  tirra::operant::ServerLogin away;
  away.socket = QStringLiteral("/nonexistent/keypeck-journal-child.sock");
  away.database = QString::fromLocal8Bit(argv[2]);
  tirra::operant::KeyPeckJournal journal(QString::fromLocal8Bit(argv[1]), away);
  for (const auto& row : tirra::test::numberedRows(1, QByteArray(argv[3]).toInt())) journal.append(row);
  std::puts("appended");
  std::fflush(stdout);
  return app.exec();
}

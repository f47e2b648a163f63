/*
 * Renders a recording's sonogram to a small PNG, then stores it and trims the channel's older
 * pictures over a database connection made for this one call. An empty string is the sign of
 * success throughout, so each failing path has to leave a reason in why. The picture comes first:
 * a file that gives none costs no connection.
 */
#include "lab/sonogram_publisher.h"

#include <QAtomicInt>
#include <QBuffer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "lab/rows/heartbeat.h"
#include "persistence/statements.h"
#include "recording/sonogram/sonogram_view.h"

namespace tirra::lab {

namespace {

using tirra::db::serverText;

// Publishing the same file again replaces its picture in the existing row, which keeps its id,
// instead of taking a second of the channel's places.
const char* const kWritePicture =
    "INSERT INTO `station_sonograms` (`station`, `channel`, `bird`, `kept_at`, `file_name`, `png`) "
    "VALUES (?, ?, ?, ?, ?, ?) "
    "ON DUPLICATE KEY UPDATE `bird` = VALUES(`bird`), `kept_at` = VALUES(`kept_at`), `png` = VALUES(`png`)";
// The channel's pictures but its newest few (the derived table lets the server read the
// table it deletes from).
const char* const kRemoveOlderPictures =
    "DELETE FROM `station_sonograms` WHERE `station` = ? AND `channel` = ? AND `id` NOT IN "
    "(SELECT `id` FROM (SELECT `id` FROM `station_sonograms` WHERE `station` = ? AND `channel` = ? "
    "ORDER BY `kept_at` DESC, `id` DESC LIMIT ?) AS `newest`)";

QVariant text(const QString& s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }

}  // namespace

QByteArray sonogramPng(const QString& file, QString& why) {
  const tirra::sono::SonogramPicture picture = tirra::sono::sonogramOfFile(file);
  if (picture.image.isNull()) {
    // The fallback text matters: with an empty reason publishSonogram would return what its caller
    // reads as success.
    why = picture.error.isEmpty() ? QStringLiteral("%1 gives no sonogram").arg(file) : picture.error;
    return {};
  }
  // The aspect ratio is given up on purpose: a long and a short recording both fill 320 x 100.
  const QImage small =
      picture.image.scaled(kSonogramWidth, kSonogramHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !small.save(&buffer, "PNG")) {
    why = QStringLiteral("the sonogram of %1 could not be made a PNG").arg(file);
    return {};
  }
  return png;
}

QString publishSonogram(const SonogramToPublish& s) {
  QString why;
  const QByteArray png = sonogramPng(s.file, why);
  if (png.isEmpty()) return why;

  // Qt finds connections by name and replaces one whose name is added again, so each call takes a
  // fresh number, atomically because calls may come from several threads. The first is 1.
  static QAtomicInt counter;
  const QString name = QStringLiteral("tirra-lab-sonogram-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    // Timeouts keep a server that stopped answering from holding the pictures (and the
    // window's close, which waits for the one being written) for long.
    const QStringList options{QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=3"),
                              QStringLiteral("MYSQL_OPT_READ_TIMEOUT=10"),
                              QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=10")};
    if (!tirra::db::openServer(db, s.login, options)) {
      why = serverText(db.lastError());
    } else {
      QSqlQuery q(db);
      auto run = [&](const QString& statement, const QVariantList& values) {
        if (!q.prepare(statement)) return false;
        for (const QVariant& v : values) q.addBindValue(v);
        return q.exec();
      };
      // The name without its folder goes into the table, and it is what the unique key compares.
      const QString file = QFileInfo(s.file).fileName().left(255);
      const QVariantList picture{text(s.station), s.channel, text(s.bird.left(64)), s.keptAt, file, png};
      const QVariantList older{text(s.station), s.channel, text(s.station), s.channel, kSonogramsPerChannel};
      // The steps stop at the first that fails, so lastError still belongs to that one.
      if (!q.exec(QString::fromLatin1(kCreateSonogramsTable)) || !run(QString::fromLatin1(kWritePicture), picture) ||
          !run(QString::fromLatin1(kRemoveOlderPictures), older))
        why = serverText(q.lastError());
    }
    db.close();
  }
  // Only after the block above: db and its query must be gone before Qt can remove the connection
  // cleanly.
  QSqlDatabase::removeDatabase(name);
  return why;
}

}  // namespace tirra::lab

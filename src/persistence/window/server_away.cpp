// A start while the database server cannot be reached (a power cut that the server's
// machine has not come back from yet, a network that is down), or refuses a login that
// nobody is there to type: the station says so on standard error and in System Messages,
// starts from its settings copy and records, trains and journals pecks as usual; without
// a copy (the very first start) an unattended station waits for the server, saying so
// every minute. The server is tried again every 10 s with a login of its own off the
// window's thread (the ticks never wait for it); once it answers, the station connects,
// writes what it changed meanwhile and goes on with the server's tables.
//
// The "Connect" dialog asks only where a person can answer it: a start without --start,
// on a screen. There a refused login asks as it always did, and a server that cannot be
// reached asks only when there is no copy to start from.
#include <QElapsedTimer>
#include <QLabel>

#include "operant/journal/keypeck_journal.h"
#include "persistence/config.h"
#include "platform/clock.h"
#include "platform/errorguard.h"
#include "platform/paths.h"
#include "platform/prompts.h"
#include "shell/tform1.h"

using tirra::db::Reach;

namespace {

constexpr int kProbeTimeoutSeconds = 5;
constexpr qint64 kWaitingSaidEveryMs = 60000;

qint64 steadyMs() { return tirra::steadyNs() / 1000000; }

}  // namespace

bool TForm1::personAtWindow() const { return !startWhenReady && tirra::prompts().personCanAnswer(); }

bool TForm1::readyToStartUp() {
  if (waitingForServer) return false;
  if (MyConnection1.connected() || MyConnection1.offline()) return true;
  // The constructor's connection failed. A person can type another login: the first
  // access asks through "Connect", as it always did.
  if (startReach == Reach::Refused && personAtWindow()) return true;
  if (startReach == Reach::Connected) return true;  // connected, then lost: accesses reconnect
  tellServerAbsence(startReach, startFailure);
  const tirra::db::SettingsCopyRead read = tirra::db::readSettingsCopy(tirra::db::settingsCopyFile());
  if (read.status == tirra::db::SettingsCopyRead::Status::Read) {
    startFromSettingsCopy(read.copy);
    serverRetry.start();
    return true;
  }
  if (read.status == tirra::db::SettingsCopyRead::Status::Unusable)
    systemMessage("The settings copy cannot be used: " + read.why);
  // Nothing to start from. A person is asked through "Connect"; a station nobody sees
  // waits for the server.
  if (personAtWindow()) return true;
  waitingForServer = true;
  MyConnection1.setOffline(true);
  MyConnection1.LoginPrompt = false;
  systemMessage(QStringLiteral("Waiting for the database server: there is no settings copy to start from yet. "
                               "The server is tried every 10 s; the start-up runs once it answers."));
  serverAbsenceSaidAt = steadyMs();
  serverRetry.start();
  return false;
}

void TForm1::tellServerAbsence(Reach reach, const QString& why) {
  QString text = reach == Reach::Refused
                     ? QStringLiteral("The database server refused the station's login: %1").arg(why)
                     : QStringLiteral("The database server cannot be reached: %1").arg(why);
  if (reach == Reach::Refused && !personAtWindow())
    text += QStringLiteral(" (nobody is asked: the login of %1 is tried again every 10 s, read afresh)")
                .arg(tirra::localPath(Config::kStationFile));
  const bool sayAgain = waitingForServer && steadyMs() - serverAbsenceSaidAt >= kWaitingSaidEveryMs;
  if (text == serverAbsenceSaid && !sayAgain) return;
  serverAbsenceSaid = text;
  serverAbsenceSaidAt = steadyMs();
  systemMessage(waitingForServer ? "Still waiting for the database server. " + text : text);
}

void TForm1::tryServerAgain() {
  if (serverProbing || !MyConnection1.offline()) {
    if (!MyConnection1.offline()) serverRetry.stop();
    return;
  }
  // A lab that puts the password or the host right in db.properties is heard at the next
  // try, without a restart.
  tirra::db::ServerLogin login = tirra::db::ServerLogin::of(MyConnection1);
  try {
    login = tirra::db::ServerLogin::fromProperties(tirra::localPath(Config::kStationFile));
  } catch (...) {
    // A file being edited, or gone: the values in force are tried.
  }
  serverProbing = true;
  serverProbePool.start([this, login] {
    const tirra::db::ProbeResult result = tirra::db::probeServer(login, kProbeTimeoutSeconds);
    QMetaObject::invokeMethod(
        this, [this, result, login] { tirra::guard([&] { serverProbed(result, login); }); }, Qt::QueuedConnection);
  });
}

void TForm1::serverProbed(const tirra::db::ProbeResult& result, const tirra::db::ServerLogin& login) {
  serverProbing = false;
  if (!MyConnection1.offline()) return;
  if (result.reach == Reach::Connected) {
    backToServer(login);
    return;
  }
  tellServerAbsence(result.reach, result.why);
}

void TForm1::backToServer(const tirra::db::ServerLogin& login) {
  const bool newLogin = !(login == tirra::db::ServerLogin::of(MyConnection1));
  login.applyTo(MyConnection1);
  QString why;
  const Reach reach = MyConnection1.tryConnect(&why);
  if (reach != Reach::Connected) {
    MyConnection1.setOffline(true);
    tellServerAbsence(reach, why);
    return;
  }
  MyConnection1.LoginPrompt = false;
  serverAbsenceSaid.clear();
  // The journal's writer logs in with the values that worked.
  if (newLogin && keypeckJournal_) keypeckJournal_->setLogin(login);

  if (waitingForServer) {
    waitingForServer = false;
    serverRetry.stop();
    systemMessage(QStringLiteral("The database server answered: the start-up runs now."));
    return;  // the next tick runs it
  }

  // From the copy to the server: what the station changed meanwhile is written, and the
  // cursors read the server's rows from now on.
  int written = 0;
  QStringList staying;
  for (tirra::db::Table* t : copiedTables()) {
    try {
      written += t->writeKeptChanges();
    } catch (const std::exception& e) {
      if (tirra::db::isServerAway(e)) {
        // Gone again: the tables not yet back stay on the copy, and the retry goes on.
        MyConnection1.Disconnect();
        MyConnection1.setOffline(true);
        tellServerAbsence(Reach::Away, QString::fromStdString(e.what()));
        return;
      }
      staying << QStringLiteral("%1 (%2)").arg(t->tableName(), QString::fromStdString(e.what()));
    }
  }
  serverRetry.stop();
  if (!keypeckTable.isOpen()) {
    try {
      keypeckTable.open();
    } catch (const std::exception& e) {
      systemMessage(QStringLiteral("The key-peck table cannot be opened: %1").arg(QString::fromStdString(e.what())));
    }
  }
  QString back = QStringLiteral("The database server is back: the station goes on with its tables");
  if (written > 0) back += QStringLiteral("; %1 rows it changed meanwhile were written").arg(written);
  systemMessage(back + '.');
  if (!staying.isEmpty())
    systemMessage(QStringLiteral("These tables stay on the settings copy until the next start, which writes their "
                                 "changes: %1")
                      .arg(staying.join("; ")));
  keepSettingsCopy();
}

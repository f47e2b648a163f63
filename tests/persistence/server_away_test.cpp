// A station whose database server cannot be reached at start: it starts from its
// settings copy (or, with none, a station nobody sees waits for the server), says so,
// keeps what it saves meanwhile, and once the server answers goes on with its tables and
// writes what it kept. The server "comes back" here by the properties file naming it
// again (the retry reads the file afresh): the shared test server itself keeps running.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <functional>
#include <memory>

#include "persistence/settings_copy.h"
#include "platform/clock.h"
#include "platform/errorguard.h"
#include "platform/prompts.h"
#include "shell/tform1.h"
#include "support/stationhome.h"
#include "support/testdb.h"
#include "support/wait.h"

namespace {

using namespace tirra::test;
using tirra::db::SettingsCopyRead;

class ServerAway : public ::testing::Test {
 protected:
  void SetUp() override {
    tirra::setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0)));
    serverThere();
  }
  void TearDown() override { tirra::clearFixedNow(); }

  // The properties name the test server, or a socket nobody listens on.
  void serverThere() { home.writeProperties(db.name()); }
  void serverAway(const QString& password = QStringLiteral("tirra")) {
    home.writePropertiesText("schema = " + db.name().toUtf8() + "\nusername = tirra\npassword = " + password.toUtf8() +
                             "\nsocket = /nonexistent/tirra-test/mysql.sock\n");
  }
  void wrongPassword() { home.writeProperties(db.name(), "not-the-password"); }

  // The window built as the program builds it, its timer stopped (the test ticks).
  std::unique_ptr<TForm1> build(bool start = false) {
    auto f = std::make_unique<TForm1>();
    f->Timer1->stop();
    f->startWhenReady = start;
    return f;
  }
  void firstTick(TForm1& f) {
    f.show();
    tirra::guard([&] { f.Timer1Timer(); });
  }
  // A station run with the server there: channel 3's threshold bar at 40, saved on closing
  // (which writes its settings copy too).
  void runOnceWithTheServer() {
    auto f = build();
    firstTick(*f);
    ASSERT_FALSE(f->wait->isVisible());
    f->thresholdBars[2]->setValue(40);
    f->close();
  }
  int storedThreshold(int chan) const {
    return db.scalar("SELECT m_lPeakThreshold FROM channels WHERE chan = ?", {chan}).toInt();
  }
  static QString messages(TForm1& f) { return f.messages->toPlainText(); }
  static bool said(TForm1& f, const QString& text) { return messages(f).contains(text); }
  SettingsCopyRead copyNow() const { return tirra::db::readSettingsCopy(tirra::db::settingsCopyFile()); }
  bool dialogShown() const {
    for (const auto& r : prompts.transcript)
      if (r.what == tirra::PromptRecord::What::Dialog) return true;
    return false;
  }
  // The retry's probe, run now instead of in 10 s, and its answer taken.
  bool retried(TForm1& f, const std::function<bool()>& until) {
    f.tryServerAgain();
    return waitFor([&] { return !f.serverProbing && until(); });
  }

  FreshDatabase db;
  StationHome home;
  tirra::ScopedScriptedPrompts prompts;
};

TEST_F(ServerAway, TheCopyIsWrittenAfterTheStartUpAndFollowsASave) {
  auto f = build();
  firstTick(*f);
  SettingsCopyRead read = copyNow();
  ASSERT_EQ(read.status, SettingsCopyRead::Status::Read) << read.why.toStdString();
  EXPECT_EQ(read.copy.database, db.name());
  for (const char* table : {"channels", "settings", "sessions", "nidaq"}) EXPECT_TRUE(read.copy.table(table)) << table;
  EXPECT_EQ(read.copy.table("channels")->rows.size(), 10);
  EXPECT_EQ(read.copy.table("sessions")->rows.size(), 20);
  EXPECT_EQ(read.copy.table("nidaq")->rows.size(), 40);
  EXPECT_EQ(read.copy.keptChanges(), 0);

  f->thresholdBars[2]->setValue(45);
  f->save_config->click();
  const int threshold = read.copy.table("channels")->columnIndex("m_lPeakThreshold");
  EXPECT_TRUE(waitFor([&] {
    read = copyNow();
    return read.status == SettingsCopyRead::Status::Read && read.copy.table("channels")->rows[2][threshold].toInt() == 45 * 320;
  }));
  EXPECT_EQ(storedThreshold(3), 45 * 320);
}

TEST_F(ServerAway, WithTheServerAwayTheStationStartsFromItsCopyAndSaysSo) {
  runOnceWithTheServer();
  ASSERT_FALSE(HasFatalFailure());
  db.exec("UPDATE channels SET m_lPeakThreshold = 3200 WHERE chan = 3");  // the copy knows nothing of it
  serverAway();
  prompts.clear();
  auto f = build();
  firstTick(*f);
  EXPECT_FALSE(f->wait->isVisible()) << messages(*f).toStdString();
  EXPECT_TRUE(f->MyConnection1.offline());
  EXPECT_TRUE(f->channels.fromCopy());
  EXPECT_TRUE(f->current.fromCopy());
  EXPECT_EQ(f->thresholdBars[2]->value(), 40);
  EXPECT_TRUE(said(*f, "The database server cannot be reached: ")) << messages(*f).toStdString();
  EXPECT_TRUE(said(*f, "Starting from the settings copy written 2026-03-02 10:00:00")) << messages(*f).toStdString();
  EXPECT_TRUE(prompts.transcript.empty()) << "no box, no Connect dialog";
  EXPECT_TRUE(f->keypeckJournal_ != nullptr);  // pecks are journalled as usual
  EXPECT_TRUE(f->serverRetry.isActive());
  EXPECT_EQ(f->serverRetry.interval(), 10000);
}

TEST_F(ServerAway, SavesMadeWithoutTheServerWaitAndAreWrittenWhenItIsBack) {
  runOnceWithTheServer();
  ASSERT_FALSE(HasFatalFailure());
  serverAway();
  auto f = build();
  firstTick(*f);
  ASSERT_TRUE(f->channels.fromCopy());
  f->thresholdBars[2]->setValue(55);
  f->save_config->click();
  EXPECT_TRUE(waitFor([&] { return copyNow().copy.keptChanges() > 0; }));
  EXPECT_EQ(storedThreshold(3), 40 * 320);

  // Still away at the next try: said once, nothing changes.
  ASSERT_TRUE(retried(*f, [] { return true; }));
  EXPECT_TRUE(f->MyConnection1.offline());
  EXPECT_EQ(messages(*f).count("The database server cannot be reached: "), 1);

  serverThere();
  ASSERT_TRUE(retried(*f, [&] { return !f->MyConnection1.offline(); })) << messages(*f).toStdString();
  EXPECT_TRUE(said(*f, "The database server is back: the station goes on with its tables; 1 rows it changed "
                       "meanwhile were written."))
      << messages(*f).toStdString();
  EXPECT_EQ(storedThreshold(3), 55 * 320);
  EXPECT_FALSE(f->channels.fromCopy());
  EXPECT_FALSE(f->serverRetry.isActive());
  EXPECT_TRUE(waitFor([&] { return copyNow().status == SettingsCopyRead::Status::Read && copyNow().copy.keptChanges() == 0; }));
  // And on with the server: the next save goes there.
  f->thresholdBars[2]->setValue(60);
  f->save_config->click();
  EXPECT_EQ(storedThreshold(3), 60 * 320);
}

TEST_F(ServerAway, ClosedWithoutTheServerItsSavesAreWrittenAtTheNextStart) {
  runOnceWithTheServer();
  ASSERT_FALSE(HasFatalFailure());
  serverAway();
  {
    auto f = build();
    firstTick(*f);
    ASSERT_TRUE(f->channels.fromCopy());
    f->thresholdBars[2]->setValue(55);
    f->close();
    EXPECT_FALSE(said(*f, "was not saved")) << messages(*f).toStdString();
  }
  EXPECT_EQ(copyNow().copy.keptChanges(), 1);
  EXPECT_EQ(storedThreshold(3), 40 * 320);

  serverThere();
  auto again = build();
  firstTick(*again);
  EXPECT_FALSE(again->MyConnection1.offline());
  EXPECT_EQ(storedThreshold(3), 55 * 320);
  EXPECT_EQ(again->thresholdBars[2]->value(), 55);
  EXPECT_TRUE(said(*again, "1 of 1 rows changed while the database server was away (kept in the settings copy) were "
                           "written."))
      << messages(*again).toStdString();
  EXPECT_EQ(copyNow().copy.keptChanges(), 0);
}

TEST_F(ServerAway, WithoutACopyAStationNobodySeesWaitsForTheServerAndThenStarts) {
  serverAway();
  prompts.personAnswers = false;  // no screen
  auto f = build();
  firstTick(*f);
  EXPECT_TRUE(f->waitingForServer);
  EXPECT_TRUE(f->firstTick);
  EXPECT_TRUE(f->wait->isVisible());
  EXPECT_TRUE(said(*f, "Waiting for the database server: there is no settings copy to start from yet."))
      << messages(*f).toStdString();
  tirra::guard([&] { f->Timer1Timer(); });  // later ticks wait too
  EXPECT_TRUE(f->firstTick);
  EXPECT_TRUE(prompts.transcript.empty());
  // Said again at the next try after a minute, not before.
  ASSERT_TRUE(retried(*f, [] { return true; }));
  EXPECT_EQ(messages(*f).count("Still waiting for the database server."), 0);
  f->serverAbsenceSaidAt -= 61000;
  ASSERT_TRUE(retried(*f, [] { return true; }));
  EXPECT_EQ(messages(*f).count("Still waiting for the database server. The database server cannot be reached: "), 1)
      << messages(*f).toStdString();

  serverThere();
  ASSERT_TRUE(retried(*f, [&] { return !f->waitingForServer; })) << messages(*f).toStdString();
  EXPECT_TRUE(said(*f, "The database server answered: the start-up runs now."));
  tirra::guard([&] { f->Timer1Timer(); });
  EXPECT_FALSE(f->firstTick);
  EXPECT_FALSE(f->wait->isVisible()) << messages(*f).toStdString();
  EXPECT_EQ(db.tables().size(), 6);
  EXPECT_EQ(copyNow().status, SettingsCopyRead::Status::Read);
  EXPECT_TRUE(prompts.transcript.empty());
}

TEST_F(ServerAway, ATornCopyIsSaidAndTheStationWaitsAsWithoutOne) {
  runOnceWithTheServer();
  ASSERT_FALSE(HasFatalFailure());
  QFile copy(tirra::db::settingsCopyFile());
  ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
  copy.resize(copy.size() / 2);
  copy.close();
  serverAway();
  prompts.personAnswers = false;
  auto f = build();
  firstTick(*f);
  EXPECT_TRUE(said(*f, "The settings copy cannot be used: ")) << messages(*f).toStdString();
  EXPECT_TRUE(said(*f, "is not whole")) << messages(*f).toStdString();
  EXPECT_TRUE(f->waitingForServer);
}

TEST_F(ServerAway, APersonAtTheScreenWithNoCopyIsAskedThroughConnectAsBefore) {
  serverAway();
  auto f = build();
  firstTick(*f);
  EXPECT_TRUE(dialogShown());
  EXPECT_FALSE(f->waitingForServer);
  EXPECT_TRUE(f->wait->isVisible());  // cancelled: the start-up ended there, as it always did
}

TEST_F(ServerAway, AWrongPasswordUnderStartIsToldNotAskedAndTriedAgainFromTheFile) {
  runOnceWithTheServer();
  ASSERT_FALSE(HasFatalFailure());
  wrongPassword();
  prompts.clear();
  auto f = build(/*start=*/true);
  firstTick(*f);
  EXPECT_FALSE(dialogShown());
  EXPECT_TRUE(said(*f, "The database server refused the station's login: ")) << messages(*f).toStdString();
  EXPECT_TRUE(said(*f, "Access denied")) << messages(*f).toStdString();
  EXPECT_TRUE(f->channels.fromCopy());
  EXPECT_FALSE(f->wait->isVisible());

  serverThere();  // the lab puts the password right in db.properties
  ASSERT_TRUE(retried(*f, [&] { return !f->MyConnection1.offline(); })) << messages(*f).toStdString();
  EXPECT_EQ(f->MyConnection1.Password, "tirra");
  EXPECT_FALSE(f->channels.fromCopy());
  EXPECT_FALSE(dialogShown());
}

TEST_F(ServerAway, AWrongPasswordWithAPersonAtTheScreenStillAsksThroughConnect) {
  runOnceWithTheServer();
  ASSERT_FALSE(HasFatalFailure());
  wrongPassword();
  prompts.clear();
  auto f = build();
  firstTick(*f);
  EXPECT_TRUE(dialogShown());
  EXPECT_FALSE(f->MyConnection1.offline());
}

}  // namespace

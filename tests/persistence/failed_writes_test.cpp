// Writes the server refuses, on the whole station: the refused change is dropped and said
// in System Messages with the server's words, the next write of the table goes through,
// and a close after such a refusal still saves every row it can, naming each one it
// could not.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QPlainTextEdit>
#include <QSlider>
#include <functional>
#include <gtest/gtest.h>

#include "platform/errorguard.h"
#include "support/station_fixture.h"
#include "widgets/filelistbox.h"
#include "widgets/numlab.h"

namespace {

class FailedWrites : public tirra::test::StationTest {
 protected:
  QString systemMessages() { return form().messages->toPlainText(); }
  // The server's own rule of a lab: no hatching date before 2000 in the bird rows.
  void refuseOldHatchDates() {
    db().exec("CREATE TRIGGER no_old_birds BEFORE UPDATE ON settings FOR EACH ROW "
              "IF NEW.hatching_date < '2000-01-01' THEN "
              "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'hatching dates before 2000 are not kept'; END IF");
  }
};

TEST_F(FailedWrites, ARefusedChangeIsDroppedAndSaidAndTheNextWriteGoesThrough) {
  refuseOldHatchDates();
  const struct {
    const char* what;
    std::function<void(TForm1&)> refused;  // a write of a bird row that the server refuses
    const char* serverSays;
  } cases[] = {
      {"a hatching date a trigger refuses",
       [](TForm1& f) { f.hatchPickers[2]->setDate(QDate(1999, 5, 1)); },
       "hatching dates before 2000 are not kept"},
      {"a name longer than the column, written through the table",
       [](TForm1& f) {
         tirra::guard([&] {
           f.current.moveTo(5);
           f.current.edit();
           f.current.setField("bird_ID", "elevenchar1");
           f.current.post();
         });
       },
       "Data too long for column 'bird_ID'"},
  };
  int day = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    prompts().clear();
    form().messages->clear();
    const auto before = db().rows("SELECT * FROM settings ORDER BY num");
    c.refused(form());
    // The error box the handler's guard shows, with the server's words.
    ASSERT_EQ(prompts().messages().size(), 1);
    EXPECT_EQ(prompts().transcript.back().kind, tirra::MsgKind::Error);
    EXPECT_TRUE(prompts().messages()[0].contains(c.serverSays)) << prompts().messages()[0].toStdString();
    EXPECT_TRUE(systemMessages().contains(
        QString("The server refused a change to table settings; the change was dropped: %1").arg(c.serverSays)))
        << systemMessages().toStdString();
    EXPECT_EQ(db().rows("SELECT * FROM settings ORDER BY num"), before);

    // The next writes of the table, on other rows and on the same one, go through.
    prompts().clear();
    const QDate date(2025, 6, day++);
    form().hatchPickers[6]->setDate(date);
    form().hatchPickers[2]->setDate(date);
    EXPECT_TRUE(prompts().messages().isEmpty()) << prompts().messages().join("\n").toStdString();
    EXPECT_EQ(birdColumn(6, "hatching_date").toDate(), date);
    EXPECT_EQ(birdColumn(2, "hatching_date").toDate(), date);
  }
}

// The close saves each row on its own: refusals of the lab's server for channel 3's row
// and for session 4 leave every other channel row, every bird row's quota, every other
// session and the sound list folders saved, and each refusal is said in System Messages
// and on standard error. The window still closes.
TEST_F(FailedWrites, AClosingAfterARefusalSavesEveryOtherRowAndNamesTheOnesItCouldNot) {
  db().exec("CREATE TRIGGER keep_channel_3 BEFORE UPDATE ON channels FOR EACH ROW "
            "IF NEW.chan = 3 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'channel 3 is kept by the lab'; END IF");
  db().exec("CREATE TRIGGER keep_session_4 BEFORE UPDATE ON sessions FOR EACH ROW "
            "IF NEW.session_ID = 4 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'session 4 is kept by the lab'; "
            "END IF");
  TForm1& f = form();
  const int lightsBefore = channelColumn(2, "lights_on").toInt();
  f.lightsOn->setValue(lightsBefore == 8 ? 7 : 8);  // held in every channel row
  const int lights = int(f.lightsOn->value());
  for (int s = 0; s < 20; ++s) {
    f.keyPath.unguarded().sessions[s].quota = 30 + s;
    const QString folder = QString("c:\\tirra\\list%1").arg(s);
    ASSERT_TRUE(QDir().mkpath(home().path() + QString("/tirra/list%1").arg(s)));
    f.soundListBoxes[s]->setFolder(folder);
  }
  const auto session4Before = db().rows("SELECT * FROM sessions WHERE session_ID = 4");

  testing::internal::CaptureStderr();
  QCloseEvent ev;
  QCoreApplication::sendEvent(&f, &ev);
  const std::string stderrText = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(ev.isAccepted());

  for (int c = 0; c < 10; ++c) {
    SCOPED_TRACE("channel " + std::to_string(c + 1));
    EXPECT_EQ(channelColumn(c, "lights_on").toInt(), c == 2 ? lightsBefore : lights);
    EXPECT_EQ(birdColumn(c, "song_quota").toInt(), 30 + 2 * c);  // the channel's first session's
  }
  for (int s = 0; s < 20; ++s) {
    SCOPED_TRACE("session " + std::to_string(s + 1));
    if (s == 3) continue;
    EXPECT_EQ(sessionColumn(s, "quota").toInt(), 30 + s);
    EXPECT_EQ(sessionColumn(s, "sound_folder").toString(), QString("c:\\tirra\\list%1").arg(s));
  }
  EXPECT_EQ(db().rows("SELECT * FROM sessions WHERE session_ID = 4"), session4Before);

  const QString shown = systemMessages();
  for (const char* said : {"Channel 3 was not saved: channel 3 is kept by the lab",
                           "Session 2 of channel 2 was not saved: session 4 is kept by the lab"}) {
    EXPECT_TRUE(shown.contains(said)) << said << "\n" << shown.toStdString();
    EXPECT_NE(stderrText.find(said), std::string::npos) << said << "\n" << stderrText;
  }
  EXPECT_FALSE(shown.contains("Channel 4 was not saved"));
  EXPECT_TRUE(prompts().transcript.empty());  // the close asks and shows nothing
}

}  // namespace

#pragma once
// The fixture of tests that drive a whole station. Each test gets a station of its own
// (home folder, fresh database, scripted prompts, the clock fixed at 2026-03-02 10:00),
// started as the program starts it, and reads and changes the station's rows as another
// program of the lab would.
//
//   class QuietBirds : public tirra::test::StationTest {
//    protected:
//     void beforeStart() override {
//       createTables();  // as a first start makes them, so that rows can be seeded
//       updateChannelRow(2, {{"m_lPeakThreshold", 16000}});
//     }
//   };
//   TEST_F(QuietBirds, ...) { EXPECT_EQ(form().thresholdBars[2]->value(), 50); }
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <string>
#include <gtest/gtest.h>

#include "support/station.h"

class TztBird;

namespace tirra::test {

// A column of a row and the value to store in it, bound as a parameter.
struct ColumnValue {
  const char* column;
  QVariant value;
};

class StationTest : public ::testing::Test {
 protected:
  // Builds the station, runs beforeStart(), then start().
  void SetUp() override;
  void TearDown() override;

  // What the first tick is to find: rows seeded or damaged, a clock set with
  // tirra::setNow, prompts scripted. The window is built and its database connected;
  // the tables do not exist yet unless createTables() makes them.
  virtual void beforeStart() {}
  // Starts the station: shown, and the first tick run (the start-up sequence).
  virtual void start();

  Station& station() { return *station_; }
  TForm1& form() { return station_->form(); }
  FreshDatabase& db() { return station_->db(); }
  ScriptedPrompts& prompts() { return station_->prompts(); }
  StationHome& home() { return station_->home(); }
  // The window closed, and the station started again (Station::close and startAgain).
  void endStation() { station_->close(); }
  void startStationAgain(bool unattended) { station_->startAgain(unattended); }
  // Channel c's recording control (c = 0..9).
  TztBird* bird(int c);
  // Ticks of the main timer, inside the guard the real timer uses.
  void tick(int times = 1) { station_->tick(times); }

  // The six tables with their default rows, as a first start on an empty database makes
  // them (a start of another station on the test's database, closed without saving).
  void createTables();

  // One column of channel c's row of `channels` (chan c+1), of its bird's row of
  // `settings` (num c+3), and of session s's row of `sessions` (session_ID s+1). Column
  // names are the test's own constants; values are bound.
  QVariant channelColumn(int c, const char* column) const;
  QVariant birdColumn(int c, const char* column) const;
  QVariant sessionColumn(int s, const char* column) const;
  void updateChannelRow(int c, std::initializer_list<ColumnValue> values) const;
  void updateBirdRow(int c, std::initializer_list<ColumnValue> values) const;
  void updateSessionRow(int s, std::initializer_list<ColumnValue> values) const;

  // Activates channel c in trigger mode and gives it folders of its own (temporary
  // c:\TIRRA\tmpSound<c>, stage-1 c:\tirra\in<c+1>), as a user does on the "Mode" and
  // "Recording output" pages; "Start" then records on it.
  void prepareChannel(int c);
  // Channel c plays the WAV file as its input, with no gap, chosen in its setup dialog as
  // a user does ("Options", "File or folder…"), and is prepared as above.
  void useFileInput(int c, const QString& file);
  // The texts of the message boxes shown so far, one string for a failure message.
  std::string messagesShown();

 private:
  std::unique_ptr<Station> station_;
};

}  // namespace tirra::test

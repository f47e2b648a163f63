// A shutdown signal closes the window as its close button does, on the window's own
// thread; key-peck rows that wait for the server stay in the journal file.
#include <signal.h>

#include <QFile>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include "operant/journal/keypeck_journal.h"
#include "recording/component/ztbirdengine.h"
#include "shell/signal_close.h"
#include "support/station_fixture.h"
#include "support/wait.h"

namespace {

class SignalCloseTest : public tirra::test::StationTest {};

TEST_F(SignalCloseTest, ClosesTheWindowAndKeepsWaitingKeyPeckRows) {
  // The key-peck table is away: the row logged waits in the journal.
  db().exec("RENAME TABLE key_pecks TO key_pecks_away");
  form().logKeyPeck("bird7", 1, "c:\\songs\\a1.wav", "2026-03-02", "10:00:00");
  ASSERT_TRUE(tirra::test::waitFor([&] { return form().keypeckJournal().waiting() == 1; }));
  form().ztBirdEngine1->StartEngine();
  form().engineRunning = true;
  {
    tirra::shell::SignalClose closeOnSignals(form());
    ASSERT_EQ(::raise(SIGTERM), 0);
    // The handler only wakes the window's thread; the close runs from its event loop.
    EXPECT_NE(form().windowTitle(), "Please wait");
    ASSERT_TRUE(tirra::test::waitFor([&] { return form().windowTitle() == "Please wait"; }));
  }
  EXPECT_FALSE(form().engineRunning);
  EXPECT_FALSE(form().ztBirdEngine1->isRunning());
  EXPECT_TRUE(form().messages->toPlainText().contains("Closing: SIGTERM received"));
  EXPECT_EQ(form().keypeckJournal().waiting(), 1);
  QFile journal(tirra::operant::KeyPeckJournal::stationFile());
  ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
  EXPECT_TRUE(journal.readAll().contains("a1.wav"));
}

}  // namespace

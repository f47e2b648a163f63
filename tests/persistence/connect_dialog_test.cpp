// The "Connect" dialog the window gives the connection: how it looks, and that a
// connection asking for its login shows it through the prompts service and connects with
// what the user typed.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "persistence/dataaccess.h"
#include "persistence/window/connect_dialog.h"
#include "platform/prompts.h"
#include "support/testdb.h"

namespace {

// Checks the login dialog twice: driven by a script while a real connection opens, and alone for
// its texts and fields. In the first test the connection starts with a wrong password, so it can
// only open if what the script types into the dialog travels back to it.
TEST(ConnectDialog, AsksThroughThePromptsPrefilledAndConnects) {
  tirra::test::FreshDatabase db;
  tirra::db::Connection conn;
  const auto server = tirra::test::server();
  conn.Socket = server.socket;
  conn.Username = server.user;
  conn.Password = "wrong";
  conn.Database = db.name();
  conn.LoginPrompt = true;
  tirra::db::askThroughConnectDialog(conn);

  tirra::ScopedScriptedPrompts prompts;
  QString caption, shownUser, shownDatabase;
  // Runs in place of the user once the dialog is shown. It notes the prefilled fields before
  // typing, and returns the result that the click on the button left in the dialog.
  prompts.dialogScripts.push_back([&](QDialog* d) {
    caption = d->windowTitle();
    shownUser = d->findChild<QLineEdit*>("username")->text();
    shownDatabase = d->findChild<QLineEdit*>("database")->text();
    d->findChild<QLineEdit*>("password")->setText(server.password);
    d->findChild<QPushButton*>("connectButton")->click();
    return d->result();
  });
  tirra::db::Query q(conn);
  // The first statement makes the connection and so brings up the dialog; the script must be
  // queued before this.
  q.open("SELECT 1");
  EXPECT_TRUE(conn.connected());
  ASSERT_EQ(prompts.transcript.size(), 1u);
  // The transcript records a dialog by its object name, not by its caption.
  EXPECT_EQ(prompts.transcript[0].text, "MyConnectDialog1");
  EXPECT_EQ(caption, "Connect");
  EXPECT_EQ(shownUser, server.user);
  EXPECT_EQ(shownDatabase, db.name());
  EXPECT_EQ(conn.Password, server.password);
}

TEST(ConnectDialog, CaptionLabelsAndRememberedFields) {
  tirra::db::ConnectDialog d;
  EXPECT_EQ(d.objectName(), "MyConnectDialog1");
  EXPECT_EQ(d.windowTitle(), "Connect");
  QStringList labels;
  for (auto* l : d.findChildren<QLabel*>()) labels << l->text();
  for (const char* want : {"Server", "User Name", "Password", "database", "Port"})
    EXPECT_TRUE(labels.contains(want)) << want;
  EXPECT_EQ(d.findChild<QPushButton*>("connectButton")->text(), "Connect");
  EXPECT_EQ(d.findChild<QPushButton*>("cancelButton")->text(), "Cancel");
  // The typed password must not be readable on the screen.
  EXPECT_EQ(d.findChild<QLineEdit*>("password")->echoMode(), QLineEdit::Password);
  d.setServer("db.lab");
  d.setPort(3307);
  d.findChild<QLineEdit*>("password")->setText("kept");
  EXPECT_EQ(d.server(), "db.lab");
  EXPECT_EQ(d.port(), 3307);
  EXPECT_EQ(d.password(), "kept");
}

}  // namespace

#pragma once
// A started station with its "sounds" page open, and what a person does there: write a
// folder of songs, pick a folder through the file dialog, click a file, type into a folder
// box. Sound goes to the file-backed test device, selected before anything opens the
// sound system.
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

#include "recording/component/test_devices.h"
#include "support/station.h"

namespace tirra::test {

// The song written for a file name: a burst of its own length and period, so what was
// played tells which file it was.
Samples songFor(const QString& name);

class SoundListStation : public ::testing::Test {
 protected:
  void SetUp() override;

  TForm1& form() { return st->form(); }
  // A path in the station's home folder, which is drive c.
  QString local(const QString& relative) const { return st->home().file(relative); }
  // Writes a folder of WAV files (the songs of songFor) under the home folder.
  void writeSongs(const QString& relative, const QStringList& names) const;
  // The folder button of list l, the dialog answered with that file (empty: cancelled).
  void chooseFolder(int l, const QString& localFile);
  // A click on the file of that name in list l.
  void clickFile(int l, const QString& name);
  // Replaces the text of list l's folder box by typing it, key by key.
  void type(int l, const QString& text);
  // The files list l shows, in order.
  QStringList files(int l);
  // Two lists per session, or one.
  void chooseMode(int item);

  std::unique_ptr<Station> st;
};

}  // namespace tirra::test

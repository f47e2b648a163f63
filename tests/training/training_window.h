#pragma once
// What a person does with the training controls of the window, for the tests that drive
// it: mouse presses and clicks on controls that have no click of their own, choices in
// drop-down lists, the message boxes shown since a moment, a folder of sounds.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include "platform/prompts.h"
#include "support/station.h"
#include "widgets/spinbutton.h"

namespace tirra::test {

// Whether the control is shown (on its page, whichever page is in front).
inline bool shown(const QWidget* w) { return !w->isHidden(); }

// A mouse button pressed on the middle of a widget (and released there for a click).
inline void pressMouse(QWidget* w, Qt::MouseButton button = Qt::LeftButton, bool release = false) {
  const QPointF at = QRectF(w->rect()).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), button, button, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  if (!release) return;
  QMouseEvent up(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &up);
}
inline void clickMouse(QWidget* w) { pressMouse(w, Qt::LeftButton, true); }

// Item `item` chosen from a drop-down list as a person chooses it: only from a box that
// is not greyed out.
inline ::testing::AssertionResult choose(QComboBox* box, int item) {
  if (!box->isEnabled())
    return ::testing::AssertionFailure() << box->objectName().toStdString() << " is greyed out";
  box->setCurrentIndex(item);
  emit box->activated(item);
  return ::testing::AssertionSuccess();
}

// The message boxes shown from transcript entry `from` on.
inline std::vector<PromptRecord> shownSince(const ScriptedPrompts& prompts, std::size_t from) {
  return {prompts.transcript.begin() + std::min(from, prompts.transcript.size()), prompts.transcript.end()};
}

// Arrow `times` clicked: up for a positive count, down for a negative one.
inline void step(SpinButton* arrows, int times) {
  for (int i = 0; i < std::abs(times); ++i) times > 0 ? arrows->clickUp() : arrows->clickDown();
}

// Session s's start (end = false) or end moved from 0:00 to hour:minute with its time
// buttons: hours up (24 is one hour down), then minutes up.
inline void setSessionTime(TForm1& f, int s, bool end, int hour, int minute) {
  const int k = 2 * s + 1 + (end ? 1 : 0);
  step(f.widget<SpinButton>(QString("session_hours%1").arg(k)), hour == 24 ? -1 : hour);
  step(f.widget<SpinButton>(QString("session_min%1").arg(k)), minute);
}

// "Session 1" or "Session 2" checked: its panel of controls shows.
inline void switchOn(TForm1& f, int s) {
  if (!f.sessionBoxes[s]->isChecked()) f.sessionBoxes[s]->click();
}

// "Save" pressed on the Main tab.
inline void pressSave(TForm1& f) { f.widget<QPushButton>("save_config")->click(); }

// A column of session s's row, as another program reads it.
inline QVariant sessionColumn(Station& st, int s, const QString& column) {
  return st.db().scalar(
      QString("SELECT `%1` FROM sessions ORDER BY session_ID LIMIT 1 OFFSET %2").arg(column).arg(s));
}

// A folder of sound files (their names only matter to the lists): created under root.
inline QString soundFolder(const QString& root, const QString& name, const QStringList& files) {
  const QString folder = root + "/" + name;
  QDir().mkpath(folder);
  for (const QString& f : files) {
    QFile file(folder + "/" + f);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << f.toStdString();
  }
  return folder;
}

}  // namespace tirra::test

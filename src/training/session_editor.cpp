// The "sessions" page: enabling, times, trigger, list, onset, lock, shortcuts.
#include <QCheckBox>
#include <QFrame>

#include "shell/wiring.h"

// A session switched on or off by its check box: its panel follows, and the channel's
// training display at once.
void TForm1::enableSession(int s) {
  sessionRecords[s].enabled = sessionBoxes[s]->isChecked();
  sessionPanels[s]->setVisible(sessionBoxes[s]->isChecked());
  evaluateChannel(s / 2);
}

void TForm1::session1Click(QObject* sender) {
  const int s = indexOfSender(sessionBoxes, sender);
  if (s >= 0) enableSession(s);
}

void TForm1::connectSessionEditorHandlers() {
  using tirra::wiring::onFamily;
  onFamily<QCheckBox>(this, "session%1", 1, 20, &QCheckBox::toggled, [](TForm1* f, QObject* s) { f->session1Click(s); });
}

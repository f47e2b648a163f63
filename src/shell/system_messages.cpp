// The "System Messages" list of the "Log & options" page: notices that must not stop the
// station with a message box (a folder mapped, a file refused), each with its time;
// "Clear" under it empties the list.
#include <QPlainTextEdit>

#include "platform/clock.h"
#include "shell/tform1.h"

void TForm1::systemMessage(const QString& text) {
  if (!messages) return;
  messages->appendPlainText(tirra::now().toString("yyyy-MM-dd hh:mm:ss") + "  " + text);
}

void TForm1::resetLightsClick() {
  if (messages) messages->clear();
}

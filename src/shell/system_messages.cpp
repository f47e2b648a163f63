// The "System Messages" list of the "Log & options" page: notices that must not stop the
// station with a message box (a folder mapped, a file refused), each with its time;
// "Clear" under it empties the list. Each line also goes to the standard error stream, so
// that a station started by the session manager or from a terminal leaves them in its log.
#include <QPlainTextEdit>
#include <cstdio>

#include "platform/clock.h"
#include "platform/log_text.h"
#include "shell/tform1.h"

void TForm1::systemMessage(const QString& text) {
  if (!messages) return;
  // One message, one line: names with newlines or control characters are shown escaped.
  const QString line = tirra::now().toString("yyyy-MM-dd hh:mm:ss") + "  " + tirra::logLineText(text);
  messages->appendPlainText(line);
  std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
  std::fflush(stderr);
}

void TForm1::resetLightsClick() {
  if (messages) messages->clear();
}

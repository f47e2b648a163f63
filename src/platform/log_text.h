#pragma once
// Text for a log line (System Messages, standard error): a name that holds a newline or
// another control character (a bird named by a script, a file copied from elsewhere) must
// not start a new line or move the terminal's cursor, so such characters are shown as
// escapes: \n, \r, \t, and \xNN for the others; a backslash stays as it is.
#include <QString>

namespace tirra {

QString logLineText(const QString& text);

}  // namespace tirra

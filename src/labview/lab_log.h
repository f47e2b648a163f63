#pragma once
// tirra-lab's lines on standard error (the service's log): one line each, names with
// control characters escaped.
#include <QString>

namespace tirra::labview {

void labLog(const QString& line);

}  // namespace tirra::labview

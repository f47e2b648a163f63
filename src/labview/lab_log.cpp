/*
 * Writes one prefixed line to standard error and flushes it at once.
 */
#include "labview/lab_log.h"

#include <cstdio>

#include "platform/log_text.h"

namespace tirra::labview {

void labLog(const QString& line) {
  std::fprintf(stderr, "tirra-lab: %s\n", tirra::logLineText(line).toLocal8Bit().constData());
  std::fflush(stderr);
}

}  // namespace tirra::labview

#include "recording/component/bird_name.h"

#include <QList>

#include "recording/component/bird_values.h"

namespace tirra::rec {

QString birdNameProblem(const QString& name) {
  // Counted as the server counts characters, not in UTF-16 units.
  const qsizetype length = name.toUcs4().size();
  if (length <= kBirdNameLength) return {};
  return QStringLiteral("The bird name \"%1\" has %2 characters; a bird row keeps at most %3. "
                        "Nothing was changed.")
      .arg(name)
      .arg(length)
      .arg(kBirdNameLength);
}

}  // namespace tirra::rec

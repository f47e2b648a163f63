#pragma once
// The station's error type: carries the text shown to the user. Plain enough for the
// libraries without a window (data access, schema) to raise it.
#include <QString>
#include <stdexcept>

namespace tirra {

class StationError : public std::runtime_error {
 public:
  explicit StationError(const QString& text) : std::runtime_error(text.toStdString()) {}
  QString text() const { return QString::fromStdString(what()); }
};

}  // namespace tirra

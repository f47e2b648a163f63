#pragma once
// The window's families of like controls: the array a concern reaches them through by
// index (channel c, session s, list l, key k) and the design names its elements carry,
// pattern.arg(first), pattern.arg(first + 1), ... Each concern lists its own families in
// one table; the start-up fills every array from the tables, and a test checks the tables
// by their properties (every slot filled once, in order, no control missing).
#include <QObject>
#include <QString>
#include <array>
#include <cstddef>
#include <functional>
#include <vector>

class TForm1;

namespace tirra::shell {

struct ControlFamily {
  const char* array = "";  // the member, as the code names it
  QString pattern;         // e.g. "ztBird%1"
  int first = 1;           // the number in the name of the family's first element
  int count = 0;           // elements named
  int arraySize = 0;       // slots of the array
  int offset = 0;          // element i goes to slot offset + step * i
  int step = 1;
  std::function<void(const TForm1&)> fill;  // finds every element by name; throws when one is missing
  std::function<QObject*(int)> slot;        // slot j of the array as it stands
};

using ControlFamilies = std::vector<ControlFamily>;

// The family filling every slot of `a` in order; with a step, every step-th slot from
// offset (two families of names interleaved in one array).
template <class W, std::size_t N>
ControlFamily family(const char* arrayName, std::array<W*, N>& a, const char* pattern, int first, int offset = 0,
                     int step = 1) {
  ControlFamily f;
  f.array = arrayName;
  f.pattern = QString::fromLatin1(pattern);
  f.first = first;
  f.arraySize = static_cast<int>(N);
  f.offset = offset;
  f.step = step;
  f.count = (static_cast<int>(N) - offset + step - 1) / step;
  f.fill = [&a, f](const auto& form) {
    for (int i = 0; i < f.count; ++i)
      a[static_cast<std::size_t>(f.offset + f.step * i)] = form.template widget<W>(f.pattern.arg(f.first + i));
  };
  f.slot = [&a](int j) -> QObject* { return a[static_cast<std::size_t>(j)]; };
  return f;
}

}  // namespace tirra::shell

#pragma once
#include <functional>

namespace tirra::training {

// A draw of 0..n-1, and 0 for n <= 0. The station passes its one generator; tests pass
// scripted draws.
using RandomBelow = std::function<int(int)>;

}  // namespace tirra::training

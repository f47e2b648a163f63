#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "training/rules/random_below.h"

namespace tirra::training::test {

// Draws handed out in order, and the n each draw was asked for. Like the station's
// generator, n <= 0 answers 0 without using a draw.
class ScriptedDraws {
 public:
  explicit ScriptedDraws(std::vector<int> draws = {}) : draws_(std::move(draws)) {}

  RandomBelow function() {
    return [this](int n) {
      if (n <= 0) return 0;
      askedFor_.push_back(n);
      if (next_ >= draws_.size()) {
        ADD_FAILURE() << "no scripted draw left for n = " << n;
        return 0;
      }
      return draws_[next_++];
    };
  }

  const std::vector<int>& askedFor() const { return askedFor_; }

 private:
  std::vector<int> draws_;
  std::size_t next_ = 0;
  std::vector<int> askedFor_;
};

}  // namespace tirra::training::test

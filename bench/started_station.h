#pragma once
// A station for the benchmarks: the window built and its first tick (the start-up) run on
// a fresh database of its own on the private server that scripts/bench.sh starts, message
// boxes answered quietly. The main timer is stopped; a benchmark ticks it or starts it.
#include <QLabel>
#include <memory>
#include <stdexcept>

#include "platform/errorguard.h"
#include "platform/prompts.h"
#include "shell/tform1.h"
#include "support/stationhome.h"
#include "support/testdb.h"

namespace tirra::bench {

// Builds the window and runs its first tick; the station is ready when this returns.
inline std::unique_ptr<TForm1> startStation() {
  auto form = std::make_unique<TForm1>();
  form->Timer1->stop();
  form->show();
  tirra::guard([&] { form->Timer1Timer(); });
  if (form->wait->isVisible()) throw std::runtime_error("the start-up did not finish");
  return form;
}

struct StartedStation {
  tirra::ScopedScriptedPrompts quiet;
  tirra::test::FreshDatabase db;
  tirra::test::StationHome home;
  std::unique_ptr<TForm1> form;
  StartedStation() {
    home.writeProperties(db.name());
    form = startStation();
  }
};

}  // namespace tirra::bench

/*
 * Builds, ticks and ends a station's windows on a fixed clock. The clock and the properties come
 * first, because the main window is built on them; the animals window follows, since it takes the
 * main window's connection, and is destroyed before it. Every build stops the timer, so ticks come
 * only from the tests' calls.
 */
#include "support/station.h"

#include <QCloseEvent>
#include <QCoreApplication>

#include "platform/clock.h"
#include "platform/errorguard.h"

namespace tirra::test {

Station::Station(const QDateTime& now, const QString& password) {
  setNow(now);
  home_.writeProperties(db_.name(), password);
  build(false);
}

void Station::build(bool unattended) {
  form_ = std::make_unique<TForm1>();
  form_->Timer1->stop();
  form_->startWhenReady = unattended;
  // The animals window, as the program creates it after the main window.
  animals_ = std::make_unique<Tanimals_form>(form_->MyConnection1, form_.get());
  form_->animals_form = animals_.get();
}

void Station::close() {
  QCloseEvent close;
  QCoreApplication::sendEvent(form_.get(), &close);
  animals_.reset();
  form_.reset();  // waits for the settings copy being written
}

void Station::startAgain(bool unattended) {
  build(unattended);
  start();
}

Station::~Station() {
  animals_.reset();
  form_.reset();
  // Cleared last, so the windows still see the fixed time while they are destroyed.
  clearFixedNow();
}

void Station::tick(int times) {
  for (int i = 0; i < times; ++i) guard([this] { form_->Timer1Timer(); });
}

void Station::start() {
  form_->show();
  tick();
}

std::unique_ptr<TForm1> startStationHere() {
  auto form = std::make_unique<TForm1>();
  form->Timer1->stop();
  form->show();
  guard([&] { form->Timer1Timer(); });
  return form;
}

ProgramHome::ProgramHome() {
  home.writeProperties(db.name());
  ScopedScriptedPrompts quiet;
  // The returned window is a temporary, destroyed as this statement ends, while the scripted
  // prompts still stand.
  startStationHere();
}

}  // namespace tirra::test

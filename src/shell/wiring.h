#pragma once
// How a concern connects its handlers to its widgets. Every handler runs inside the error
// guard; one handler serves a family of like controls and finds its index from the
// sender. A widget the window does not carry is passed over.
#include <QObject>
#include <QString>

#include "platform/errorguard.h"
#include "shell/tform1.h"

namespace tirra::wiring {

// Connects signal of every widget named pattern.arg(from) .. pattern.arg(to) to
// handler(form, sender).
template <class W, class Signal, class Handler>
void onFamily(TForm1* form, const QString& pattern, int from, int to, Signal signal, Handler handler) {
  for (int i = from; i <= to; ++i) {
    W* w = form->findChild<W*>(pattern.arg(i));
    if (!w) continue;
    QObject::connect(w, signal, form, [form, w, handler](auto&&...) {
      tirra::guard([&] { handler(form, static_cast<QObject*>(w)); });
    });
  }
}

// Connects one named widget's signal to handler(form).
template <class W, class Signal, class Handler>
void onWidget(TForm1* form, const QString& name, Signal signal, Handler handler) {
  W* w = form->findChild<W*>(name);
  if (!w) return;
  QObject::connect(w, signal, form, [form, handler](auto&&...) { tirra::guard([&] { handler(form); }); });
}

}  // namespace tirra::wiring

#pragma once
// How a concern connects its handlers to its widgets, in its own wiring.cpp. Every
// handler is a member function of the window and runs inside the error guard; one handler
// serves a family of like controls and finds its index from the sender. A widget the
// window does not carry is a fault of the window's build: the wiring throws, as
// TForm1::widget does, and the window is not built.
#include <QObject>
#include <QString>

#include "platform/errorguard.h"
#include "shell/tform1.h"

namespace tirra::wiring {

using Handler = void (TForm1::*)();
using SenderHandler = void (TForm1::*)(QObject* sender);

// Connects signal of every widget named pattern.arg(from) .. pattern.arg(to) to
// (form->*handler)(sender).
template <class W, class Signal>
void onFamily(TForm1* form, const QString& pattern, int from, int to, Signal signal, SenderHandler handler) {
  for (int i = from; i <= to; ++i) {
    W* w = form->widget<W>(pattern.arg(i));
    QObject::connect(w, signal, form, [form, w, handler](auto&&...) {
      tirra::guard([&] { (form->*handler)(static_cast<QObject*>(w)); });
    });
  }
}

// The same for a handler that serves the whole family alike.
template <class W, class Signal>
void onFamily(TForm1* form, const QString& pattern, int from, int to, Signal signal, Handler handler) {
  for (int i = from; i <= to; ++i)
    QObject::connect(form->widget<W>(pattern.arg(i)), signal, form,
                     [form, handler](auto&&...) { tirra::guard([&] { (form->*handler)(); }); });
}

// Connects one named widget's signal to (form->*handler)().
template <class W, class Signal>
void onWidget(TForm1* form, const QString& name, Signal signal, Handler handler) {
  QObject::connect(form->widget<W>(name), signal, form,
                   [form, handler](auto&&...) { tirra::guard([&] { (form->*handler)(); }); });
}

// Connects a timer of the window to (form->*handler)(); the timer is started elsewhere,
// when its concern's work begins.
inline void onTimeout(TForm1* form, QTimer& timer, Handler handler) {
  QObject::connect(&timer, &QTimer::timeout, form, [form, handler] { tirra::guard([&] { (form->*handler)(); }); });
}

}  // namespace tirra::wiring

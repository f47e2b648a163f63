// Connects the operant handlers of the window to their widgets.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "shell/wiring.h"
#include "widgets/radiogroup.h"
#include "widgets/shape.h"
#include "widgets/spinbutton.h"

using tirra::wiring::onFamily;
using tirra::wiring::onWidget;

void TForm1::connectOperantHandlers() {
  // Digital input.
  onWidget<QCheckBox>(this, "NIcard_exists", &QCheckBox::toggled, [](TForm1* f) { f->NIcard_existsClick(); });
  onWidget<QSlider>(this, "NI_device_num", &QSlider::valueChanged, [](TForm1* f) { f->NI_device_numChange(); });
  onWidget<QSlider>(this, "num_ports", &QSlider::valueChanged, [](TForm1* f) { f->num_portsChange(); });
  onFamily<RadioGroup>(this, "port%1", 0, 5, &RadioGroup::clicked, [](TForm1* f, QObject*) { f->port0Click(); });

  // Key wiring.
  onFamily<SpinButton>(this, "p%1s", 1, 40, &SpinButton::downClick, [](TForm1* f, QObject* s) { f->p1sDownClick(s); });
  onFamily<SpinButton>(this, "p%1s", 1, 40, &SpinButton::upClick, [](TForm1* f, QObject* s) { f->p1sUpClick(s); });
  onFamily<SpinButton>(this, "l%1s", 1, 40, &SpinButton::downClick, [](TForm1* f, QObject* s) { f->l1sDownClick(s); });
  onFamily<SpinButton>(this, "l%1s", 1, 40, &SpinButton::upClick, [](TForm1* f, QObject* s) { f->l1sUpClick(s); });

  // Key help: every key shape and detector light (channels 9 and 10 too, so that no
  // key of the station is silent).
  onFamily<Shape>(this, "key%1", 1, 20, &Shape::mousePressed, [](TForm1* f, QObject*) { f->key2MouseDown(); });
  onFamily<Shape>(this, "detect%1", 1, 20, &Shape::mousePressed, [](TForm1* f, QObject*) { f->key2MouseDown(); });

  // Vocal feedback.
  onFamily<QCheckBox>(this, "biofeedback%1", 1, 10, &QCheckBox::toggled,
                      [](TForm1* f, QObject* s) { f->biofeedback1Click(s); });
  onFamily<QSlider>(this, "feedback_delay%1", 1, 10, &QSlider::valueChanged,
                    [](TForm1* f, QObject* s) { f->feedback_delay1Change(s); });

  // Operant instrumentation.
  onWidget<QCheckBox>(this, "enable_operant", &QCheckBox::toggled, [](TForm1* f) { f->enable_operantClick(); });
  onWidget<QCheckBox>(this, "let_go_of_key", &QCheckBox::toggled, [](TForm1* f) { f->enable_operantClick(); });
  onFamily<QSlider>(this, "effect_duration%1", 1, 20, &QSlider::valueChanged,
                    [](TForm1* f, QObject* s) { f->effect_duration1Change(s); });
  onFamily<QSlider>(this, "effect_delay%1", 1, 20, &QSlider::valueChanged,
                    [](TForm1* f, QObject* s) { f->effect_delay1Change(s); });
  onWidget<QSlider>(this, "gonogo_thresh", &QSlider::valueChanged, [](TForm1* f) { f->gonogo_threshChange(); });
  onWidget<QSlider>(this, "passive_duration", &QSlider::valueChanged, [](TForm1* f) { f->passive_durationChange(); });
  onWidget<QSlider>(this, "passive_delay", &QSlider::valueChanged, [](TForm1* f) { f->passive_delayChange(); });
}

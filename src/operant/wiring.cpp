// Connects the operant handlers of the window to their widgets.
#include "shell/wiring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "widgets/radiogroup.h"
#include "widgets/shape.h"
#include "widgets/spinbutton.h"

using tirra::wiring::onFamily;
using tirra::wiring::onWidget;

// Widgets are matched to handlers by object name, so the pages must be built before this runs.
// Members of a numbered family share one handler, which tells them apart by the sender it is
// given, as biofeedback1Click does.
void TForm1::connectOperantHandlers() {
  // Digital input.
  onWidget<QCheckBox>(this, "NIcard_exists", &QCheckBox::toggled, &TForm1::NIcard_existsClick);
  onWidget<QSlider>(this, "NI_device_num", &QSlider::valueChanged, &TForm1::NI_device_numChange);
  onWidget<QSlider>(this, "num_ports", &QSlider::valueChanged, &TForm1::num_portsChange);
  // Both ends of a family's range are included: port0 to port5 are six groups.
  onFamily<RadioGroup>(this, "port%1", 0, 5, &RadioGroup::clicked, &TForm1::port0Click);

  // Key wiring.
  onFamily<SpinButton>(this, "p%1s", 1, 40, &SpinButton::downClick, &TForm1::p1sDownClick);
  // slotRow names the arrows by adding "s" to the slot's name. Twenty keys with two slots each
  // give 40: the third key has p5s for its detector and p6s for its hidden effector.
  onFamily<SpinButton>(this, "p%1s", 1, 40, &SpinButton::upClick, &TForm1::p1sUpClick);
  onFamily<SpinButton>(this, "l%1s", 1, 40, &SpinButton::downClick, &TForm1::l1sDownClick);
  onFamily<SpinButton>(this, "l%1s", 1, 40, &SpinButton::upClick, &TForm1::l1sUpClick);

  // Key help: every key shape and detector light (channels 9 and 10 too, so that no
  // key of the station is silent).
  onFamily<Shape>(this, "key%1", 1, 20, &Shape::mousePressed, &TForm1::key2MouseDown);
  // The lights share the key shapes' handler, so it must accept senders from both families.
  onFamily<Shape>(this, "detect%1", 1, 20, &Shape::mousePressed, &TForm1::key2MouseDown);

  // Vocal feedback.
  onFamily<QCheckBox>(this, "biofeedback%1", 1, 10, &QCheckBox::toggled, &TForm1::biofeedback1Click);
  // valueChanged also fires when code moves the slider, so values set by the program reach the
  // handler too.
  onFamily<QSlider>(this, "feedback_delay%1", 1, 10, &QSlider::valueChanged, &TForm1::feedback_delay1Change);

  // Operant instrumentation.
  onWidget<QCheckBox>(this, "enable_operant", &QCheckBox::toggled, &TForm1::enable_operantClick);
  // Either box runs the same handler, whichever of the two was toggled.
  onWidget<QCheckBox>(this, "let_go_of_key", &QCheckBox::toggled, &TForm1::enable_operantClick);
  // The range has to match the loop in instrumentationPage that creates effectors 1 to 20.
  onFamily<QSlider>(this, "effect_duration%1", 1, 20, &QSlider::valueChanged, &TForm1::effect_duration1Change);
  onFamily<QSlider>(this, "effect_delay%1", 1, 20, &QSlider::valueChanged, &TForm1::effect_delay1Change);
  onWidget<QSlider>(this, "gonogo_thresh", &QSlider::valueChanged, &TForm1::gonogo_threshChange);
  onWidget<QSlider>(this, "passive_duration", &QSlider::valueChanged, &TForm1::passive_durationChange);
  onWidget<QSlider>(this, "passive_delay", &QSlider::valueChanged, &TForm1::passive_delayChange);
}

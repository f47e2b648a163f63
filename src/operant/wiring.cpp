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
}

// Digital input from the keys: three tasks read ports 0, 1 and 2 of the card once per
// tick (the key path's) into its port levels; the detector shapes show the levels. A level byte of 0 means the
// key is pressed (the switch pulls the line low). The card's statuses are not shown:
// without a card or library the calls fail, and a port whose read fails reads released,
// as do all ports while the card is switched off, so that no key reads pressed that no
// bird pressed.
#include <QCheckBox>
#include <QFrame>
#include <QSlider>

#include "platform/prompts.h"
#include "shell/tform1.h"
#include "widgets/numlab.h"
#include "widgets/shape.h"

using namespace tirra::daqmx;

static_assert(sizeof(PortLevels::bytes[0]) == kPortBufferBytes, "each port's levels fill one read buffer");

// The card's tasks are made, started, stopped and cleared with the key path's lock held,
// so that no tick reads a task being replaced.

namespace {
const char* const kPortSuffixes[3] = {"/port0/line0:7", "/port1/line0:7", "/port2/line0:7"};
const char* const kSetUpError = "NI Card configuration error, training might not work properly";
}  // namespace

void TForm1::setUpKeyTasks() {
  daqDevice = static_cast<std::int32_t>(NInum->value());
  auto t = training();
  auto& tasks = t->keyTasks;
  // A repeated set-up first stops and clears the tasks it replaces, so no task is left
  // running on the card behind the station's back.
  for (int p = 0; p < 3; ++p)
    if (tasks[p]) DAQmxStopTask(tasks[p]);
  for (int p = 0; p < 3; ++p)
    if (tasks[p]) DAQmxClearTask(tasks[p]);
  tasks.fill(nullptr);
  for (int p = 0; p < 3; ++p) DAQmxCreateTask("", &tasks[p]);
  for (int p = 0; p < 3; ++p) {
    const QByteArray lines = "Dev" + QByteArray::number(NI_device_num->value()) + kPortSuffixes[p];
    DAQmxCreateDIChan(tasks[p], lines.constData(), "", kOneChannelForAllLines);
  }
  for (int p = 0; p < 3; ++p) DAQmxStartTask(tasks[p]);
}

int TForm1::keyLevel(int k) { return training()->keyLevel(k); }

void TForm1::showDetectorStates() {
  std::array<bool, 20> released{};
  {
    auto t = training();
    for (int k = 0; k < 20; ++k) released[k] = t->keyLevel(k) != 0;
  }
  for (int k = 0; k < 20; ++k)
    detectShapes[k]->setBrushColor(released[k] ? QColor(255, 255, 0) : QColor(255, 0, 0));
}

void TForm1::stopKeyTasks() {
  auto t = training();
  for (int p = 0; p < 3; ++p) DAQmxStopTask(t->keyTasks[p]);
  for (int p = 0; p < 3; ++p) DAQmxClearTask(t->keyTasks[p]);
}

void TForm1::NIcard_existsClick() {
  // Switched off, the keys are no longer read: none stays pressed from the last read.
  if (!NIcard_exists->isChecked()) {
    {
      auto t = training();
      t->cardOn = false;
      t->ports.releaseAll();
    }
    if (detectShapes[0]) showDetectorStates();
  }
  if (NIcard_exists->isChecked()) {
    try {
      setUpKeyTasks();
    } catch (...) {
      tirra::prompts().message(tirra::MsgKind::Plain, kSetUpError);
    }
  }
  if (NI_panel) NI_panel->setVisible(NIcard_exists->isChecked());
}

void TForm1::NI_device_numChange() {
  NInum->setValue(NI_device_num->value());
  daqDevice = NI_device_num->value();
  setUpKeyTasks();
}

void TForm1::num_portsChange() {
  num_portsVal->setValue(num_ports->value());
  setUpKeyTasks();
}

void TForm1::port0Click() { setUpKeyTasks(); }

// The operant controls of the window: the families reached by channel or key, and the
// card's controls.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include "shell/control_families.h"
#include "shell/tform1.h"
#include "widgets/numlab.h"
#include "widgets/shape.h"

using tirra::shell::family;

// Ties each component array to the numbered names of its widgets, with %1 standing for the number,
// counted from 1. The channel arrays hold 10 entries and the key arrays 20. The two last families
// share the 80 entries of portLineLabels: starting at 0 and at 1 with a step of 2, they interleave
// without touching each other's slots, so changing one start or step means changing the other.
tirra::shell::ControlFamilies TForm1::operantFamilies() {
  return {
      // per channel
      family("triggerButtons", triggerButtons, "trigger%1", 1),
      family("biofeedbackBoxes", biofeedbackBoxes, "biofeedback%1", 1),
      family("feedbackLabels", feedbackLabels, "feedbackL%1", 1),
      family("feedbackDelayBars", feedbackDelayBars, "feedback_delay%1", 1),
      family("delayLabels", delayLabels, "delay%1", 1),
      // per key
      family("keyShapes", keyShapes, "key%1", 1),
      family("detectShapes", detectShapes, "detect%1", 1),
      family("keyEffectBoxes", keyEffectBoxes, "key_effect%1", 1),
      family("effectDurationBars", effectDurationBars, "effect_duration%1", 1),
      family("effectDelayBars", effectDelayBars, "effect_delay%1", 1),
      family("effectDurationLabels", effectDurationLabels, "effect_durationNum%1", 1),
      family("effectDelayLabels", effectDelayLabels, "effect_delayNum%1", 1),
      // per wiring slot: its port (even slots) and its line (odd slots)
      family("portLineLabels", portLineLabels, "p%1", 1, 0, 2),
      family("portLineLabels", portLineLabels, "l%1", 1, 1, 2),
  };
}

// Fills the single-control members, which are null until this has run, so it must come before code
// that uses them. Each string has to match the widget's name in the window, and the template type
// the member's type.
void TForm1::findOperantControls() {
  NIcard_exists = widget<QCheckBox>("NIcard_exists");
  NI_device_num = widget<QSlider>("NI_device_num");
  NInum = widget<NumLab>("NInum");
  num_ports = widget<QSlider>("num_ports");
  num_portsVal = widget<NumLab>("num_portsVal");
  NI_panel = widget<QFrame>("NI_panel");
  devices = widget<QWidget>("devices");
  let_go_of_key = widget<QCheckBox>("let_go_of_key");
  key_track = widget<QCheckBox>("key_track");
}

// The data part's controls of the window: the birds' dates on the Animals page.
#include <QDateEdit>

#include "shell/control_families.h"
#include "shell/tform1.h"

using tirra::shell::family;

tirra::shell::ControlFamilies TForm1::persistenceFamilies() {
  return {
      family("hatchPickers", hatchPickers, "hatch%1", 1),
      family("startPickers", startPickers, "start%1", 1),
      family("endPickers", endPickers, "end%1", 1),
  };
}

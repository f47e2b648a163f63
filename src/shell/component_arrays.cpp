// The component arrays: pointers to the window's own controls, so a handler reaches the
// control of channel c, session s, list l or key k by index. Each concern lists its
// families (controls.cpp of its folder); they are filled once, and a pointer never changes
// afterwards.
#include "shell/control_families.h"
#include "shell/tform1.h"

tirra::shell::ControlFamilies TForm1::controlFamilies() {
  tirra::shell::ControlFamilies all;
  for (tirra::shell::ControlFamilies part :
       {recordingFamilies(), persistenceFamilies(), trainingFamilies(), operantFamilies()})
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

void TForm1::fillComponentArrays() {
  for (const tirra::shell::ControlFamily& f : controlFamilies()) f.fill(*this);
}

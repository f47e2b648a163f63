#pragma once
// Where the channels' stored folders (c:\tirra\in1) land on this machine: told once at the
// end of the start-up in "System Messages", and always in the folder fields' hints.
class QLineEdit;
class TForm1;

namespace tirra::shell {

// One System Messages line per drive letter the channels' temporary and stage-1 folders
// use, with the folder of this machine it stands for.
void reportDrives(TForm1& form);

// Sets a folder field's hint to its designed hint and the local folder its text stands for.
void showLocalFolder(QLineEdit* edit);

}  // namespace tirra::shell

#pragma once
// Stored paths are Windows-style (c:\tirra\in1) because the tables are shared with
// programs on other machines. This maps them onto the local file system.
#include <QList>
#include <QString>
#include <QStringList>

namespace tirra {

// Maps a stored path to a local one:
//  - a drive "X:" becomes the folder named by TIRRA_DRIVE_X (drive C defaults to the
//    home folder, other drives to ~/drive_x);
//  - backslashes become slashes;
//  - each component is matched without regard to case against what exists, so
//    c:\TIRRA\tmpSound and c:\tirra\tmpsound are one folder; missing components keep
//    the spelling given.
// A POSIX absolute path is used as it is; a relative one is taken from the current folder.
QString localPath(const QString& stored);

// The folder a drive letter stands for (see above).
QString driveRoot(QChar letter);

// The environment variable that names a drive letter's folder: TIRRA_DRIVE_D for d.
QString driveVariable(QChar letter);

// True when the drive letter's variable is set, so the drive has a folder of its own;
// without it drive c is the home folder and any other drive a folder nobody chose.
bool driveHasOwnFolder(QChar letter);

// The drive letter of a stored path, in lower case; a null QChar when it names none.
QChar driveLetterOf(const QString& stored);

// A channel's stored folder: channel as shown (1..10) and the folder as stored.
struct ChannelFolder {
  int channel = 0;
  QString stored;
};

// One line for each drive letter the folders use, in order of first use: the folder of
// this machine it stands for and the channels whose folders are on it. A letter without
// a folder of its own is said so plainly, with where its folders go.
QStringList describeDrives(const QList<ChannelFolder>& folders);

// What a folder field's hint adds: the folder of this machine the stored text stands for
// (and when its drive has no folder of its own, that too); empty for an empty text.
QString localFolderNote(const QString& stored);

// True when the stored path names an existing folder / file.
bool folderExists(const QString& stored);
bool fileExists(const QString& stored);

// Creates the folder with all missing parents; false when that fails.
bool makeFolders(const QString& stored);

// Creates a local folder with all missing parents. Empty when the folder is there (or was
// made); otherwise what the system answered for the part that could not be made
// ("Not a directory", "No space left on device", "Permission denied").
QString folderCreationProblem(const QString& localFolder);
// The same for a stored folder (c:\tirra\in1): "no folder is set" for an empty text,
// otherwise "<stored>: <what the system answered>".
QString storedFolderProblem(const QString& stored);
// Why a channel's two folders (stored texts) cannot both be used, making them as needed;
// both are always tried. Empty when both are there, e.g. "the stage-1 folder
// c:\tirra\in3 cannot be made (Not a directory)"; two problems are joined by "; ".
QString channelFoldersProblem(const QString& tempStored, const QString& stage1Stored);

}  // namespace tirra

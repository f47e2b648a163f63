#include "shell/folder_notes.h"

#include <QLineEdit>
#include <QVariant>

#include "platform/paths.h"
#include "shell/tform1.h"

namespace tirra::shell {

namespace {
// The hint a folder field was built with, kept beside the one it shows now.
const char* const kDesignHint = "designHint";
}  // namespace

void reportDrives(TForm1& form) {
  QList<ChannelFolder> folders;
  for (int c = 0; c < 10; ++c) {
    if (form.tmpSoundEdits[c]) folders << ChannelFolder{c + 1, form.tmpSoundEdits[c]->text()};
    if (form.saveEdits[c]) folders << ChannelFolder{c + 1, form.saveEdits[c]->text()};
  }
  for (const QString& line : describeDrives(folders)) form.systemMessage(line);
}

void showLocalFolder(QLineEdit* edit) {
  if (!edit->property(kDesignHint).isValid()) edit->setProperty(kDesignHint, edit->toolTip());
  const QString hint = edit->property(kDesignHint).toString();
  const QString note = localFolderNote(edit->text());
  edit->setToolTip(note.isEmpty() ? hint : hint + "\n" + note);
}

}  // namespace tirra::shell

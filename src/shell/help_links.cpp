// The "Help" links of the "Main", "Playbacks" / "sounds" and "Operant devices" pages open
// the station's own manual in the user's browser, at the section the link names (its
// href, "#recording" for example). The manual is looked for beside the program, then in
// the source tree the station was built from.
#include <QLabel>
#include <QUrl>

#include "platform/manual.h"
#include "platform/prompts.h"
#include "shell/tform1.h"

void TForm1::LinkLabel1LinkClick(QObject* sender, const QString& link) {
  bool ours = false;
  for (const char* name : {"LinkLabel1", "LinkLabel2", "LinkLabel3"})
    ours = ours || sender == findChild<QLabel*>(name);
  if (!ours) return;
  const QStringList places = tirra::manualPlaces();
  const QString manual = tirra::findManual(places);
  if (manual.isEmpty()) {
    tirra::prompts().message(tirra::MsgKind::Error,
                             "The manual could not be found. The station looked for it here:\r" + places.join("\r"));
    return;
  }
  const QUrl url = tirra::manualSection(manual, QUrl(link).fragment());
  if (!tirra::prompts().openUrl(url))
    tirra::prompts().message(tirra::MsgKind::Error,
                             "The manual could not be opened in a browser. It is the file\r" + url.toString());
}

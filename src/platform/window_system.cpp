#include "platform/window_system.h"

#include <QByteArray>
#include <QtGlobal>

namespace tirra {

void prepareWindowSystem() {
  // On X, the window's pixels go to the server through the connection itself rather than
  // through shared memory. With shared memory, every frame waits for a reply from the
  // server before it may draw again (the server must have finished reading the last
  // one); the station's frames are a few rows of ten channel views, 25 times a second,
  // and that wait cost more than sending the rows. A user's own choice stands.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
}

}  // namespace tirra

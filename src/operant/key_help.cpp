// What a click on a key shape or a detector light says: how to read the key colours. A
// click only explains; it never stands in for a peck.
#include <QPoint>

#include "platform/prompts.h"
#include "shell/tform1.h"

void TForm1::key2MouseDown() {
  tirra::prompts().message(tirra::MsgKind::Information,
                           QStringLiteral("An operant traning session is enabled. "
                                          "Circles represent keys (buttons) that the bird peck to trigger playbacks. \r"
                                          "The keys are connected to a National Instruments digital I/O card. \r\r"
                                          "The color of the key represents it's state: \r"
                                          "Yellow = position off; \r Red = position on; \r Blue = training inactive "
                                          "(not in session or nothing to play); "),
                           QPoint(300, 20));
}

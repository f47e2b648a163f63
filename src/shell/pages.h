#pragma once
// The six pages of the main window. Each builder makes its page's widget tree, every
// widget carrying its design name as objectName, with the designed captions, hints,
// ranges, defaults, visibility and enabled state. Builders connect no handlers: each
// concern finds its widgets by name and connects them in its own wiring.cpp. Each page is
// built in the pages/ folder of its concern; the shell puts them in the window's tabs.
class QWidget;

QWidget* buildMainPage();        // "Main"            objectName TabSheet8  recording/pages
QWidget* buildRecordingPage();   // "Recording"       objectName TabSheet2  recording/pages
QWidget* buildPlaybacksPage();   // "Playbacks"       objectName TabSheet5  training/pages
QWidget* buildDevicesPage();     // "Operant devices" objectName devices    operant/pages
QWidget* buildAnimalsPage();     // "Animals"         objectName TabSheet9  records/pages
QWidget* buildLogPage();         // "Log && options"  objectName TabSheet4  records/pages

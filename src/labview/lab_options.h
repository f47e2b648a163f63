#pragma once
// What tirra-lab is told: the login and the listening address from its own properties
// file (~/tirra/lab.properties, read as db.properties is), the command line over them,
// and the rule that a page reachable from other machines needs a token.
#include <QString>
#include <QStringList>
#include <optional>

#include "persistence/dataaccess.h"

namespace tirra::labview {

inline constexpr const char* kDefaultPropertiesFile = "c:/tirra/lab.properties";
inline constexpr const char* kDefaultListen = "127.0.0.1";
inline constexpr int kDefaultPort = 8080;

struct LabOptions {
  QString propertiesFile;  // as found on this machine
  tirra::db::ServerLogin login;
  QString listen = QString::fromLatin1(kDefaultListen);
  int port = kDefaultPort;
  QString token;  // empty: none
};

// Why the program cannot start, and the exit code it ends with.
struct OptionsError {
  QString message;
  int exitCode = 1;
};

// The arguments (without the program's name): --properties FILE, --listen ADDRESS,
// --port N. Reads the properties file (the default one unless --properties names
// another) and checks the result; the error says what to put right.
struct ParsedOptions {
  std::optional<LabOptions> options;
  std::optional<OptionsError> error;
  bool helpShown = false;  // --help: the text is in `help`, nothing else to do
  QString help;
};
ParsedOptions parseLabOptions(const QStringList& arguments);

// Whether an address reaches this machine only: localhost, 127.0.0.0/8, ::1 (and
// ::ffff:127.x.x.x). Any other name or address counts as reaching beyond it.
bool isLoopback(const QString& address);

// Empty when the options can be served; otherwise why not (a page beyond loopback
// without a token, a port outside 1..65535).
QString refusal(const LabOptions& options);

}  // namespace tirra::labview

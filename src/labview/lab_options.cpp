/*
 * Turns the command line and the properties file into one checked set of options.
 * parseLabOptions() starts from the defaults in LabOptions, lays the file's values over them and
 * then the command line's, and passes the merged result to refusal(). That function in turn asks
 * isLoopback() whether the address needs a token. Each way out fills just one part of
 * ParsedOptions: the help text, an error with its exit code, or the options.
 */
#include "labview/lab_options.h"

#include <arpa/inet.h>

#include <QCommandLineParser>

#include "persistence/config.h"
#include "platform/paths.h"

namespace tirra::labview {

namespace {

QString text(const std::string& s) { return QString::fromLocal8Bit(s.c_str()).trimmed(); }

// Empty text, trailing letters and numbers too large for an int all give nullopt. The range of a
// port is not checked here but in refusal(), so 70000 passes this step.
std::optional<int> portNumber(const QString& s) {
  bool ok = false;
  const int n = s.trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return n;
}

}  // namespace

// Works on the text alone and looks no name up: a host name other than localhost counts as
// reaching beyond this machine, even if it resolves to a loopback address.
bool isLoopback(const QString& address) {
  QString a = address.trimmed();
  // An IPv6 address may come in the brackets used in URLs: [::1] is tested as ::1.
  if (a.startsWith('[') && a.endsWith(']')) a = a.mid(1, a.size() - 2);
  if (a.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QByteArray bytes = a.toLatin1();
  in_addr v4{};
  if (inet_pton(AF_INET, bytes.constData(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, bytes.constData(), &v6) == 1) {
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    // A mapped address holds its IPv4 part in bytes 12 to 15, so byte 12 is the first octet.
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
  }
  return false;
}

// Checks run in order and the first that fails gives the message.
QString refusal(const LabOptions& o) {
  if (o.port < 1 || o.port > 65535)
    return QStringLiteral("the port must be a number from 1 to 65535, not %1").arg(o.port);
  if (o.listen.trimmed().isEmpty()) return QStringLiteral("no address to listen on (listen is empty)");
  // isLetterOrNumber() also accepts letters such as é, so the limit of 128 is needed to keep the
  // token to ASCII. An empty token passes this loop and is judged below.
  for (const QChar ch : o.token)
    if (!(ch.isLetterOrNumber() && ch.unicode() < 128) && !QStringLiteral("-._~+/=").contains(ch))
      return QStringLiteral(
                 "the token in %1 may hold letters, digits and - . _ ~ + / = only (it travels in a "
                 "cookie and in addresses)")
          .arg(o.propertiesFile);
  if (!isLoopback(o.listen) && o.token.isEmpty())
    return QStringLiteral(
               "listening on %1 lets other machines reach the lab's page, so it needs a token: add a line "
               "\"token = <a long random text>\" to %2 (a browser then opens http://<this machine>:%3/?token=<it>, "
               "a script sends \"Authorization: Bearer <it>\"), or listen on 127.0.0.1")
        .arg(o.listen, o.propertiesFile)
        .arg(o.port);
  return {};
}

ParsedOptions parseLabOptions(const QStringList& arguments) {
  ParsedOptions out;
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "tirra-lab: the lab's stations, their channels and open health conditions as a web page.");
  const QCommandLineOption help({"h", "help"}, "Show this help.");
  const QCommandLineOption properties("properties", "The properties file (default ~/tirra/lab.properties).", "FILE");
  const QCommandLineOption listen("listen", "The address to listen on (default: listen in the file, else 127.0.0.1).",
                                  "ADDRESS");
  const QCommandLineOption port("port", "The port to listen on (default: listen_port in the file, else 8080).", "N");
  parser.addOptions({help, properties, listen, port});
  // parse() takes the first entry for the program's name and skips it, so one is put in front.
  // Unlike process(), it returns on an error instead of ending the program.
  if (!parser.parse(QStringList{QStringLiteral("tirra-lab")} + arguments)) {
    out.error = OptionsError{parser.errorText() + " (see tirra-lab --help)", 1};
    return out;
  }
  // Help is answered before the properties file is read, so it works on a machine that has none.
  if (parser.isSet(help)) {
    out.helpShown = true;
    out.help = parser.helpText();
    return out;
  }
  if (!parser.positionalArguments().isEmpty()) {
    out.error =
        OptionsError{"unexpected argument " + parser.positionalArguments().first() + " (see tirra-lab --help)", 1};
    return out;
  }

  LabOptions o;
  o.propertiesFile = parser.isSet(properties) ? parser.value(properties)
                                              : tirra::localPath(QString::fromLatin1(kDefaultPropertiesFile));
  try {
    o.login = tirra::db::ServerLogin::fromProperties(o.propertiesFile);
    const Config config(o.propertiesFile.toLocal8Bit().toStdString());
    if (const auto v = config.find("listen")) o.listen = text(*v);
    if (const auto v = config.find("listen_port")) {
      // A listen_port that is no number ends the start even when --port is given, since the file
      // is read in full before the command line is applied.
      const auto n = portNumber(text(*v));
      if (!n) {
        out.error =
            OptionsError{QStringLiteral("listen_port in %1 is not a number: %2").arg(o.propertiesFile, text(*v)), 1};
        return out;
      }
      o.port = *n;
    }
    if (const auto v = config.find("token")) o.token = text(*v);
  } catch (const ConfigError& e) {
    QString why = QString::fromLocal8Bit(e.what());
    // A missing key, or an error without words, gets a message that names what the file must hold;
    // the exit code stays the one the error carries.
    if (e.exitCode == ConfigError::kKeyMissing || why.isEmpty())
      why = QStringLiteral("%1 must name schema, username and password (one blank on each side of =)")
                .arg(o.propertiesFile);
    out.error = OptionsError{why, e.exitCode};
    return out;
  }
  // These come after the file so that the command line wins.
  if (parser.isSet(listen)) o.listen = parser.value(listen).trimmed();
  if (parser.isSet(port)) {
    const auto n = portNumber(parser.value(port));
    if (!n) {
      out.error = OptionsError{"--port takes a number, not " + parser.value(port), 1};
      return out;
    }
    o.port = *n;
  }
  if (const QString why = refusal(o); !why.isEmpty()) {
    out.error = OptionsError{why, 1};
    return out;
  }
  out.options = o;
  return out;
}

}  // namespace tirra::labview

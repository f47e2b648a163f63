/*
 * Splits a host text at its commas and turns each piece into a host and port pair, in the order
 * written. A piece that cannot be a server ends the reading: the servers found so far are dropped
 * and only the reason is returned. Nothing is looked up or connected to.
 */
#include "persistence/server_list.h"

#include <QStringList>

namespace tirra::db {

namespace {

// The port written after a colon: 1..65535, digits only; 0 when it is not one.
int portNumber(const QString& text) {
  // At most five characters keep the number at or below 99999, so toInt cannot overflow. 0 can
  // stand for a refusal because it lies outside the valid range.
  if (text.isEmpty() || text.size() > 5) return 0;
  for (const QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
  const int n = text.toInt();
  return n >= 1 && n <= 65535 ? n : 0;
}

}  // namespace

ServerList readServerList(const QString& hosts, int defaultPort) {
  ServerList list;
  for (const QString& part : hosts.split(',')) {
    const QString entry = part.trimmed();
    if (entry.isEmpty()) continue;
    // Earlier entries may already be stored, hence the clearing: "db1, db2:0" yields no servers,
    // not db1 alone.
    auto refuse = [&](const QString& why) {
      list.servers.clear();
      list.problem = QStringLiteral("the host list \"%1\" cannot be used: \"%2\" %3").arg(hosts.trimmed(), entry, why);
      return list;
    };
    for (const QChar c : entry)
      if (c.isSpace()) return refuse(QStringLiteral("holds a blank (hosts are separated by commas)"));
    ServerAddress server{entry, defaultPort};
    QString port;
    // Tells "db1:" (a colon with nothing after it, refused) from "db1" (no colon, default port);
    // port is empty in both.
    bool hasPort = false;
    if (entry.startsWith('[')) {
      // [IPv6] or [IPv6]:port
      const qsizetype close = entry.indexOf(']');
      if (close < 0) return refuse(QStringLiteral("opens a bracket that it does not close"));
      server.host = entry.mid(1, close - 1);
      const QString rest = entry.mid(close + 1);
      if (server.host.isEmpty()) return refuse(QStringLiteral("has no address inside its brackets"));
      if (!rest.isEmpty()) {
        if (!rest.startsWith(':')) return refuse(QStringLiteral("has text after its closing bracket that is no :port"));
        port = rest.mid(1);
        hasPort = true;
      }
    } else if (entry.count(':') == 1) {
      const qsizetype colon = entry.indexOf(':');
      server.host = entry.left(colon);
      port = entry.mid(colon + 1);
      hasPort = true;
      if (server.host.isEmpty()) return refuse(QStringLiteral("has no host name before its colon"));
    }
    // More than one colon without brackets: an IPv6 address on the default port.
    if (hasPort) {
      server.port = portNumber(port);
      if (server.port == 0) return refuse(QStringLiteral("has no port number from 1 to 65535 after its colon"));
    }
    list.servers << server;
  }
  return list;
}

}  // namespace tirra::db

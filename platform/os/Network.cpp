/*
 * Answers from the injected query when one is set, otherwise from the kernel's IPv4 routing table,
 * taking the first default route whose interface is not reported down. It only reads kernel files
 * and sends nothing, so true means a route exists, not that a host answered.
 */
#include "platform/os/Network.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

namespace os {

namespace {

ConnectionQuery& Query() {
  static ConnectionQuery query;
  return query;
}

bool InterfaceUp(const QString& name) {
  QFile f(QStringLiteral("/sys/class/net/%1/operstate").arg(name));
  if (!f.open(QIODevice::ReadOnly)) return true;  // no state to tell: the route decides
  const QString state = QString::fromLatin1(f.readAll()).trimmed();
  // Other states count as up, including "unknown", which some drivers report while working.
  return state != QLatin1String("down") && state != QLatin1String("lowerlayerdown");
}

// The kernel's routing table: a default route has the destination 0 and the mask 0.
bool RealQuery(QString* name) {
  // Cleared first so that each false return leaves an empty name.
  if (name) name->clear();
  QFile f(QStringLiteral("/proc/net/route"));
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  QTextStream in(&f);
  in.readLine();  // column titles
  while (!in.atEnd()) {
    const QStringList cols = in.readLine().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // The mask is read from index 7, so shorter lines must be skipped first.
    if (cols.size() < 8) continue;
    const QString& iface = cols[0];
    if (cols[1] != QLatin1String("00000000") || cols[7] != QLatin1String("00000000")) continue;
    if (iface == QLatin1String("lo") || !InterfaceUp(iface)) continue;
    if (name) *name = iface;
    return true;
  }
  return false;
}

}  // namespace

bool InternetConnectedState(QString* connectionName) {
  if (Query()) return Query()(connectionName);
  return RealQuery(connectionName);
}

void SetConnectionQuery(ConnectionQuery query) { Query() = std::move(query); }

}  // namespace os

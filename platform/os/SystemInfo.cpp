/*
 * Answers questions about the machine from uname, Qt and /proc. GetSystemInfoText picks a branch
 * by key and queries the system anew on each call; ProcField serves the processor and memory
 * branches, and its empty result sends them to a fallback or to kUnknown.
 */
#include "platform/os/SystemInfo.h"

#include <sys/utsname.h>

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>

namespace os {
namespace {

const QString kUnknown = QStringLiteral("Unknown");

// The value of the first "name : value" line of a /proc file whose name matches.
QString ProcField(const QString& path, const QString& name) {
  QFile f(path);
  // A file that can't be opened gives the same empty text as a missing field, so callers need one
  // test for both.
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
  // /proc files report no size: read until the end rather than asking atEnd().
  const QStringList lines = QString::fromLocal8Bit(f.readAll()).split(u'\n');
  for (const QString& line : lines) {
    const qsizetype colon = line.indexOf(u':');
    // Splitting at the first colon keeps later colons in the value. A line with nothing before the
    // colon is skipped.
    if (colon > 0 && line.left(colon).trimmed() == name) return line.mid(colon + 1).trimmed();
  }
  return QString();
}

}  // namespace

QString GetSystemInfoText(const QString& key) {
  if (key == QStringLiteral("build")) {
    utsname u{};
    if (uname(&u) != 0) return kUnknown;
    // Only the leading numbers count: "6.1.0-18-amd64" gives "6.1". A release that doesn't start
    // with number, dot, number counts as unknown.
    static const QRegularExpression re(QStringLiteral("^(\\d+)\\.(\\d+)"));
    const auto m = re.match(QString::fromLocal8Bit(u.release));
    if (!m.hasMatch()) return kUnknown;
    return QString::number(m.captured(1).toInt()) + u'.' + QString::number(m.captured(2).toInt());
  }
  if (key == QStringLiteral("platform")) {
    utsname u{};
    if (uname(&u) != 0) return kUnknown;
    return QString::fromLocal8Bit(u.sysname);
  }
  if (key == QStringLiteral("os")) {
    const QString name = QSysInfo::prettyProductName();
    return name.isEmpty() ? kUnknown : name;
  }
  if (key == QStringLiteral("cpu")) {
    QString model = ProcField(QStringLiteral("/proc/cpuinfo"), QStringLiteral("model name"));
    // The comparison is case-sensitive, so "Model" is a separate field from "model name".
    if (model.isEmpty()) model = ProcField(QStringLiteral("/proc/cpuinfo"), QStringLiteral("Model"));
    const QString arch = QSysInfo::currentCpuArchitecture();
    const int count = QThread::idealThreadCount();
    if (model.isEmpty() && arch.isEmpty()) return kUnknown;
    QString text = model.isEmpty() ? arch : model + QStringLiteral(" (") + arch + u')';
    if (count > 0) text += QStringLiteral(", %1 logical processors").arg(count);
    return text;
  }
  if (key == QStringLiteral("memory")) {
    // "MemTotal:  16314572 kB"
    const QString total = ProcField(QStringLiteral("/proc/meminfo"), QStringLiteral("MemTotal"));
    bool ok = false;
    // Takes the number before the unit: "16314572 kB" gives 16314572, and dividing by 1024 drops
    // the fraction, leaving 15932 MB. An empty field fails the conversion and ends as unknown.
    const qlonglong kb = total.section(u' ', 0, 0).toLongLong(&ok);
    if (!ok || kb <= 0) return kUnknown;
    return QStringLiteral("%1 MB").arg(kb / 1024);
  }
  return QString();
}

}  // namespace os

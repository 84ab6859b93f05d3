// The pictures compiled into the program: every resource path the sources name is there.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "tests/common/TestDirs.h"

// The resource list (resources/sonvia.qrc) as the program and the companion program link it.
static void InitResources() { Q_INIT_RESOURCE(sonvia); }

namespace {

// The program's folders: what the build compiles into Sonvia4 and Restart.
const char* const kFolders[] = {"shell",     "app",     "documents", "editing", "transport",
                                "burning",   "controls", "restart",  "platform"};

struct Named {
  QString path;   // ":/pad/activeplay.svg"
  QString where;  // "transport/frmPlayer.cpp:205"
};

// Every text in quotes that starts with ":/", with the file and line that name it.
std::vector<Named> NamedResources() {
  static const QRegularExpression quoted(QStringLiteral(R"re("(:/[^"\\]*)")re"));
  std::vector<Named> named;
  const QString root = QDir::cleanPath(QString::fromStdString(sonvia::test::SourcePath(""))) + QLatin1Char('/');
  for (const char* folder : kFolders) {
    QDirIterator files(root + QLatin1String(folder),
                       {QStringLiteral("*.cpp"), QStringLiteral("*.c"), QStringLiteral("*.h"), QStringLiteral("*.hpp")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QString file = files.next();
      QFile f(file);
      if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << file.toStdString();
        continue;
      }
      const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
      for (int i = 0; i < lines.size(); ++i)
        for (const QRegularExpressionMatch& m : quoted.globalMatch(lines[i]))
          named.push_back({m.captured(1), file.mid(root.size()) + QLatin1Char(':') + QString::number(i + 1)});
    }
  }
  return named;
}

// Every file of the compiled resources.
QStringList CompiledResources() {
  QStringList all;
  QDirIterator it(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) all << it.next();
  return all;
}

// A path written whole must open; one with a place for a name (":/icons/%1.svg") must match
// at least one file, its folder at least.
TEST(Resources, EveryPathTheSourcesNameIsCompiledIn) {
  InitResources();
  const QStringList compiled = CompiledResources();
  ASSERT_FALSE(compiled.isEmpty()) << "the resource list links no files";
  const std::vector<Named> named = NamedResources();
  ASSERT_FALSE(named.empty()) << "the sources name no resource paths: the search is broken";
  for (const Named& n : named) {
    SCOPED_TRACE(n.where.toStdString());
    if (!n.path.contains(QLatin1Char('%'))) {
      EXPECT_TRUE(QFile::exists(n.path)) << n.path.toStdString() << " is not in resources/sonvia.qrc";
      continue;
    }
    QStringList parts = n.path.split(QRegularExpression(QStringLiteral(R"(%\d)")));
    for (QString& part : parts) part = QRegularExpression::escape(part);
    const QRegularExpression match(QRegularExpression::anchoredPattern(parts.join(QStringLiteral("[^/]+"))));
    EXPECT_TRUE(std::any_of(compiled.begin(), compiled.end(), [&](const QString& c) { return match.match(c).hasMatch(); }))
        << n.path.toStdString() << " matches nothing in resources/sonvia.qrc";
  }
}

}  // namespace

/*
 * Checks the facts that GetSystemInfoText gives for its keys: the kernel version against uname,
 * the others for a fixed text, a pattern or just being filled in.
 */
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <QRegularExpression>

#include "platform/os/SystemInfo.h"

namespace {

TEST(SystemInfo, BuildIsTheKernelsMajorAndMinorVersion) {
  const QString build = os::GetSystemInfoText("build");
  ASSERT_TRUE(QRegularExpression("^[1-9]\\d*\\.\\d+$").match(build).hasMatch()) << build.toStdString();
  utsname u{};
  ASSERT_EQ(uname(&u), 0);
  const QStringList parts = QString::fromLocal8Bit(u.release).split(u'.');
  ASSERT_GE(parts.size(), 2);
  // Only the first two parts count: a release of "6.8.0-45-generic" splits into "6", "8" and
  // "0-45-generic", giving "6.8".
  EXPECT_EQ(build, QString::number(parts[0].toInt()) + u'.' + QString::number(parts[1].toInt()));
}

TEST(SystemInfo, OtherFactsAreFilledIn) {
  EXPECT_EQ(os::GetSystemInfoText("platform"), QStringLiteral("Linux"));
  EXPECT_FALSE(os::GetSystemInfoText("os").isEmpty());
  EXPECT_FALSE(os::GetSystemInfoText("cpu").isEmpty());
  EXPECT_NE(os::GetSystemInfoText("cpu"), QStringLiteral("Unknown"));
  // Whole megabytes without a leading zero, so "0 MB" fails too.
  EXPECT_TRUE(QRegularExpression("^[1-9]\\d* MB$").match(os::GetSystemInfoText("memory")).hasMatch())
      << os::GetSystemInfoText("memory").toStdString();
}

TEST(SystemInfo, KeysAreExact) {
  // An unknown key gives an empty text, and "Build" differs from a known one only in case.
  EXPECT_EQ(os::GetSystemInfoText("Build"), QString());
  EXPECT_EQ(os::GetSystemInfoText(""), QString());
  EXPECT_EQ(os::GetSystemInfoText("version"), QString());
}

}  // namespace

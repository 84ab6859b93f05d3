// The burner's size and time texts, the device-text filter and the Close-box switch.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QWidget>

#include "burning/modBurn.h"
#include "tests/common/TestDirs.h"

namespace {

// The user's locale for one test, restored afterwards.
class WithLocale {
 public:
  explicit WithLocale(const QLocale& l) : old_(QLocale()) { QLocale::setDefault(l); }
  ~WithLocale() { QLocale::setDefault(old_); }

 private:
  QLocale old_;
};

}  // namespace

TEST(ModBurn, FormatSize) {
  WithLocale c(QLocale::c());
  const struct {
    double bytes;
    const char* text;
  } cases[] = {
      {0, "0 Bytes"},
      {-1, "0 Bytes"},
      {1, "0.00KB"},
      {1023, "1.00KB"},
      {1536, "1.50KB"},
      {1048576, "1024.00KB"},  // 1024 KB is not yet above 1024
      {1048577, "1.00MB"},
      {700.0 * 1024 * 1024, "700.00MB"},
      {737280000, "703.13MB"},  // an 80-minute disc, exactly 703.125: the half rounds up
      {681984000, "650.39MB"},  // a 74-minute disc
      {5e12, "4768371.58MB"},   // no larger unit, no thousands separators
  };
  for (const auto& c : cases) EXPECT_EQ(FormatSize(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST(ModBurn, FormatSizeUsesTheUsersDecimalSign) {
  WithLocale german(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(FormatSize(1536), QStringLiteral("1,50KB"));
  EXPECT_EQ(FormatSize(1048576), QStringLiteral("1024,00KB"));
}

TEST(ModBurn, FormatMinSec) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0, "0:00"},       {125.4, "2:05"},  {59.5, "1:00"},          {0.5, "0:00"},  // halves to even
      {1.5, "0:02"},     {2.5, "0:02"},    {59 * 60 + 59.6, "60:00"}, {61 * 60 + 1, "61:01"},
      {4800, "80:00"},   {-3, "0:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatMinSec(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(ModBurn, StripNonPrintable) {
  const struct {
    QString in;
    const char* out;
  } cases[] = {
      {QStringLiteral("PLEXTOR "), "PLEXTOR "},
      {QString::fromUtf8("AB\x01" "C\x7f~ \t\n"), "ABC~ "},
      {QString::fromUtf8("Seri\xc3\xa9n\0" "00", 11), "Serin00"},
      {QString(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StripNonPrintable(c.in), QString::fromLatin1(c.out)) << c.in.toStdString();
}

TEST(ModBurn, GreyedCloseBoxKeepsTheWindowOpen) {
  EXPECT_EQ(EnableCloseButton(nullptr, false), -1);
  QWidget w;
  w.show();
  EXPECT_TRUE(IsCloseButtonEnabled(&w));
  // Enabling what is not disabled changes nothing.
  EXPECT_EQ(EnableCloseButton(&w, true), 0);
  EXPECT_TRUE(IsCloseButtonEnabled(&w));
  EXPECT_EQ(EnableCloseButton(&w, false), 0);
  EXPECT_EQ(EnableCloseButton(&w, false), 0);  // twice: still disabled, no error
  EXPECT_FALSE(IsCloseButtonEnabled(&w));
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(EnableCloseButton(&w, true), 0);
  EXPECT_TRUE(IsCloseButtonEnabled(&w));
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(w.isVisible());
}

// The one test of a burner program, shared by the Burn command and the options dialog's Test
// button: an executable file, whatever its name; never a name alone.
TEST(ModBurn, ABurnerProgramIsAnExecutableFile) {
  const QString dir = QString::fromStdString(sonvia::test::MakeTempDir("burner"));
  const auto make = [&](const QString& name, bool executable) {
    const QString path = dir + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
    if (executable) perms |= QFile::ExeOwner;
    QFile::setPermissions(path, perms);
    return path;
  };
  const QString program = make("burner", true);
  const QString blanks = make("my burner", true);
  QFile::link(program, dir + "/linked");
  QDir(dir).mkdir("folder");
  const struct {
    QString path;
    bool program;
  } cases[] = {
      {program, true},
      {blanks, true},
      {dir + "/linked", true},
      {make("notes.txt", false), false},
      {make("burn.exe", false), false},
      {make("BURN.EXE", false), false},
      {dir + "/folder", false},
      {dir + "/gone", false},
      {dir + "/gone.exe", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    EXPECT_EQ(IsBurnerProgram(c.path), c.program);
  }
}

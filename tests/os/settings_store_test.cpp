/*
 * Checks that texts stored by application, section and key read back exactly, and that a missing
 * one gives the caller's default. Tests write and read through the os functions, then often look
 * at the .conf file itself, with a separate QSettings or as raw bytes, to see what was really
 * stored. The files outlive a test: those that need a fresh store remove it first, and those that
 * share kApp keep to sections of their own.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "platform/os/Settings.h"

namespace {

const QString kApp = QStringLiteral("Sonvia4");

// The application's name is passed as the QSettings organization, with no application name, so the
// file is <name>.conf directly in the user's settings folder. Asking for the name does not create
// the file.
QString StoreFile(const QString& app) {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, app).fileName();
}

TEST(SettingsStore, MissingKeyGivesTheDefaultAndCreatesNothing) {
  const QString app = QStringLiteral("SonviaReadOnlyTest");
  // An earlier run may have left the file, and then the check that reading creates nothing would
  // fail.
  QFile::remove(StoreFile(app));
  EXPECT_EQ(os::ReadSetting(app, "Init", "ToolBar", "1"), QStringLiteral("1"));
  EXPECT_FALSE(QFileInfo::exists(StoreFile(app)));

  ASSERT_TRUE(os::WriteSetting(app, "Init", "ToolBar", "2"));
  // another key, another section of an existing application
  EXPECT_EQ(os::ReadSetting(app, "Init", "EqualizerRange", "20"), QStringLiteral("20"));
  EXPECT_EQ(os::ReadSetting(app, "Tools", "Burner", "2"), QStringLiteral("2"));
  // Opened by path as a plain INI file, so the check does not depend on the functions under test.
  // The two reads with defaults must not have added their keys.
  QSettings check(StoreFile(app), QSettings::IniFormat);
  EXPECT_EQ(check.childGroups(), QStringList{"Init"});
  EXPECT_EQ(check.allKeys(), QStringList{"Init/ToolBar"});
}

// A store that is no plain file (here a FIFO nobody writes into) neither hangs the reading nor
// takes writes.
TEST(SettingsStore, AStoreThatIsNoFileGivesDefaults) {
  const QString app = QStringLiteral("SonviaFifoTest");
  const QString probe = StoreFile(QStringLiteral("SonviaFifoProbe"));
  // The path is put together from another application's file, so that this test never opens a
  // QSettings on the FIFO itself.
  const QString fifo = QFileInfo(probe).path() + "/" + app + "." + QFileInfo(probe).suffix();
  // mkfifo creates no folders and fails if the name exists, hence this step and the removal after
  // it.
  QDir().mkpath(QFileInfo(fifo).path());
  QFile::remove(fifo);
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // Opening a FIFO for reading normally blocks until somebody opens it for writing, so a plain
  // open would never come back here.
  EXPECT_EQ(os::ReadSetting(app, "Init", "ToolBar", "1"), QStringLiteral("1"));
  EXPECT_FALSE(os::WriteSetting(app, "Init", "ToolBar", "2"));
  QFile::remove(fifo);
}

TEST(SettingsStore, WritesCreateAndReplace) {
  ASSERT_TRUE(os::WriteSetting(kApp, "WriteTest", "BufferSize", "500"));
  EXPECT_EQ(os::ReadSetting(kApp, "WriteTest", "BufferSize", "x"), QStringLiteral("500"));
  ASSERT_TRUE(os::WriteSetting(kApp, "WriteTest", "BufferSize", "250"));
  EXPECT_EQ(os::ReadSetting(kApp, "WriteTest", "BufferSize", "x"), QStringLiteral("250"));
  // a stored empty text is a value, not a missing key
  ASSERT_TRUE(os::WriteSetting(kApp, "WriteTest", "Menu0", ""));
  // QString() equals an empty text; a key taken for missing would give "default".
  EXPECT_EQ(os::ReadSetting(kApp, "WriteTest", "Menu0", "default"), QString());
}

TEST(SettingsStore, NamesAreExactAndApplicationsAreSeparate) {
  ASSERT_TRUE(os::WriteSetting(kApp, "CaseTest", "width", "100"));
  ASSERT_TRUE(os::WriteSetting(kApp, "CaseTest", "Height", "200"));
  // Only the case of the first letter differs from the stored key, and that is enough to miss it.
  // The section name is held to the same rule below.
  EXPECT_EQ(os::ReadSetting(kApp, "CaseTest", "Width", "none"), QStringLiteral("none"));
  EXPECT_EQ(os::ReadSetting(kApp, "CaseTest", "width", "none"), QStringLiteral("100"));
  EXPECT_EQ(os::ReadSetting(kApp, "casetest", "width", "none"), QStringLiteral("none"));
  EXPECT_EQ(os::ReadSetting("KelAudioTools", "CaseTest", "width", "none"), QStringLiteral("none"));

  ASSERT_TRUE(os::WriteSetting("KelAudioTools", "Init", "Volume", "7"));
  // Depends on no test storing Volume under Init for kApp, since the tests here share that file.
  EXPECT_EQ(os::ReadSetting(kApp, "Init", "Volume", "none"), QStringLiteral("none"));
  EXPECT_EQ(QFileInfo(StoreFile("KelAudioTools")).fileName(), QStringLiteral("KelAudioTools.conf"));
  EXPECT_EQ(QFileInfo(StoreFile(kApp)).fileName(), QStringLiteral("Sonvia4.conf"));
}

TEST(SettingsStore, TextsComeBackUnchanged) {
  // Texts that an INI file or QSettings could change: commas make a list, a leading @ marks a
  // typed value, outer spaces can be trimmed, and backslashes, quotes, semicolons and line breaks
  // have a meaning of their own.
  const QStringList values = {
      "C:\\Temp\\Sonvia4.tmp", "/tmp/with space/file.wav", "a, b", "1,2,3", "\"quoted\"",
      "@Variant(not really)", " leading and trailing ", "semi;colon=equals", "#hash", "ünï€ode",
      "line\nbreak", "[Section]", "true", "-0"};
  int i = 0;
  for (const QString& v : values) {
    // Each text gets its own key, Key0 to Key13, so no read can pick up the value before it.
    const QString key = QStringLiteral("Key%1").arg(i++);
    ASSERT_TRUE(os::WriteSetting(kApp, "TextTest", key, v));
    EXPECT_EQ(os::ReadSetting(kApp, "TextTest", key, "default"), v) << v.toStdString();
  }
}

TEST(SettingsStore, BadAddressesReadTheDefaultAndWriteNothing) {
  EXPECT_FALSE(os::WriteSetting(kApp, "", "Key", "1"));
  EXPECT_FALSE(os::WriteSetting(kApp, "Init", "", "1"));
  EXPECT_FALSE(os::WriteSetting("", "Init", "Key", "1"));
  // QSettings uses the slash between group and key, so section "Init/Sub" with "Key" could not be
  // told from section "Init" with "Sub/Key".
  EXPECT_FALSE(os::WriteSetting(kApp, "Init/Sub", "Key", "1"));
  EXPECT_FALSE(os::WriteSetting(kApp, "Init", "A\\B", "1"));
  EXPECT_EQ(os::ReadSetting(kApp, "Init/Sub", "Key", "d"), QStringLiteral("d"));
  EXPECT_EQ(os::ReadSetting(kApp, "", "Key", "d"), QStringLiteral("d"));
}

// A missing file and an empty one both give an empty result, so callers that need content must
// check for it.
QByteArray Contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The writes of a batch read back at once and reach each application's file together at its
// end, not one by one.
TEST(SettingsStore, ABatchStoresItsWritesAtItsEnd) {
  const QString app = QStringLiteral("SonviaBatchTest"), other = QStringLiteral("SonviaBatchOther");
  // Named before the batch: a store opened anew (as StoreFile does) writes what is gathered.
  const QString appFile = StoreFile(app), otherFile = StoreFile(other);
  QFile::remove(appFile);
  QFile::remove(otherFile);
  ASSERT_TRUE(os::WriteSetting(app, "Init", "ToolBar", "1"));
  // The bytes the file must still hold while the batch is open.
  const QByteArray before = Contents(appFile);
  ASSERT_FALSE(before.isEmpty());
  {
    os::SettingsBatch batch;
    ASSERT_TRUE(os::WriteSetting(app, "Init", "ToolBar", "2"));
    {
      // The end of an inner batch must not store anything; the comparison with the earlier bytes
      // comes after it and would show that.
      os::SettingsBatch inner;
      ASSERT_TRUE(os::WriteSetting(app, "Favorites", "Menu0", "a.wav"));
    }
    ASSERT_TRUE(os::WriteSetting(other, "Init", "Volume", "7"));
    // A bad address is refused at once, not only when the batch is stored.
    EXPECT_FALSE(os::WriteSetting(app, "Init/Sub", "Key", "1"));
    EXPECT_EQ(os::ReadSetting(app, "Init", "ToolBar", "x"), QStringLiteral("2"));
    EXPECT_EQ(os::ReadSetting(app, "Favorites", "Menu0", "x"), QStringLiteral("a.wav"));
    EXPECT_EQ(os::ReadSetting(other, "Init", "Volume", "x"), QStringLiteral("7"));
    EXPECT_EQ(os::ReadSetting(other, "Init", "Missing", "x"), QStringLiteral("x"));
    EXPECT_EQ(Contents(appFile), before);
    // This application had no file before the batch, so even creating an empty one early would
    // fail.
    EXPECT_FALSE(QFileInfo::exists(otherFile));
  }
  {
    QSettings check(appFile, QSettings::IniFormat);
    EXPECT_EQ(check.value("Init/ToolBar").toString(), QStringLiteral("2"));
    EXPECT_EQ(check.value("Favorites/Menu0").toString(), QStringLiteral("a.wav"));
    EXPECT_EQ(QSettings(otherFile, QSettings::IniFormat).value("Init/Volume").toString(), QStringLiteral("7"));
  }
  // Writes after the batch are stored one by one again.
  ASSERT_TRUE(os::WriteSetting(app, "Init", "ToolBar", "3"));
  // Looks at the bytes rather than reading the key, because a read would also see a write that is
  // not yet stored.
  EXPECT_TRUE(Contents(appFile).contains("ToolBar=3"));
  QFile::remove(appFile);
  QFile::remove(otherFile);
}

TEST(SettingsStore, HandEditedListReadsAsOneText) {
  const QString app = QStringLiteral("SonviaHandEdited");
  {
    QDir().mkpath(QFileInfo(StoreFile(app)).absolutePath());
    QFile f(StoreFile(app));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // QSettings takes unquoted commas as a list of three texts; the read must join them to "a,b,c"
    // again.
    f.write("[Favorites]\nMenu0=a,b,c\n");
  }
  EXPECT_EQ(os::ReadSetting(app, "Favorites", "Menu0", ""), QStringLiteral("a,b,c"));
}

}  // namespace

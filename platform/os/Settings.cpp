#include "platform/os/Settings.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <optional>

namespace os {
namespace {

bool Addressable(const QString& application, const QString& section, const QString& key) {
  // Empty names, and names holding the store's own separators, address nothing.
  for (const QString* s : {&application, &section, &key})
    if (s->isEmpty() || s->contains(u'/') || s->contains(u'\\')) return false;
  return true;
}

// Whether the application's store is a plain file or not there yet. Anything else (a FIFO, a
// device, a folder) would hang or fail the reading: it is treated as an empty store that cannot
// be written. The store is not opened to find its name: a store of a name no application
// uses shows the folder where the stores lie.
bool PlainStore(const QString& application) {
  const QString probe = QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("sonvia-no-such-store")).fileName();
  const QFileInfo file(QFileInfo(probe).path() + u'/' + application + u'.' + QFileInfo(probe).suffix());
  struct stat st {};
  return ::stat(QFile::encodeName(file.filePath()).constData(), &st) != 0 || S_ISREG(st.st_mode);
}

thread_local SettingsBatch* tBatch = nullptr;

}  // namespace

SettingsBatch::SettingsBatch() : outer_(tBatch == nullptr) {
  if (outer_) tBatch = this;
}

SettingsBatch::~SettingsBatch() {
  if (!outer_) return;
  tBatch = nullptr;
  for (auto& [application, store] : stores_) store->sync();
}

QSettings& SettingsBatch::Store(const QString& application) {
  auto& store = stores_[application];
  if (!store) {
    store = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, application);
    store->setFallbacksEnabled(false);
  }
  return *store;
}

QString ReadSetting(const QString& application, const QString& section, const QString& key,
                    const QString& defaultValue) {
  if (!Addressable(application, section, key) || !PlainStore(application)) return defaultValue;
  // Within a batch the gathered store answers: a store opened anew would write the gathered
  // values at once.
  std::optional<QSettings> own;
  if (!tBatch) {
    own.emplace(QSettings::NativeFormat, QSettings::UserScope, application);
    own->setFallbacksEnabled(false);
  }
  QSettings& store = tBatch ? tBatch->Store(application) : *own;
  store.beginGroup(section);
  const QVariant v = store.contains(key) ? store.value(key) : QVariant();
  store.endGroup();
  if (!v.isValid()) return defaultValue;
  // A value edited by hand with bare commas comes back as a list; it was one text.
  if (v.metaType().id() == QMetaType::QStringList) return v.toStringList().join(u',');
  return v.toString();
}

bool WriteSetting(const QString& application, const QString& section, const QString& key,
                  const QString& value) {
  if (!Addressable(application, section, key) || !PlainStore(application)) return false;
  if (tBatch) {
    QSettings& gathered = tBatch->Store(application);
    if (!gathered.isWritable() || gathered.status() != QSettings::NoError) return false;
    gathered.beginGroup(section);
    gathered.setValue(key, value);
    gathered.endGroup();
    return true;
  }
  QSettings store(QSettings::NativeFormat, QSettings::UserScope, application);
  store.setFallbacksEnabled(false);
  store.beginGroup(section);
  store.setValue(key, value);
  store.endGroup();
  store.sync();
  return store.status() == QSettings::NoError;
}

}  // namespace os

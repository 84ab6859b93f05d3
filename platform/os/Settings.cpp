#include "platform/os/Settings.h"

#include <QSettings>
#include <QStringList>

namespace os {
namespace {

bool Addressable(const QString& application, const QString& section, const QString& key) {
  // Empty names, and names holding the store's own separators, address nothing.
  for (const QString* s : {&application, &section, &key})
    if (s->isEmpty() || s->contains(u'/') || s->contains(u'\\')) return false;
  return true;
}

}  // namespace

QString ReadSetting(const QString& application, const QString& section, const QString& key,
                    const QString& defaultValue) {
  if (!Addressable(application, section, key)) return defaultValue;
  QSettings store(QSettings::NativeFormat, QSettings::UserScope, application);
  store.setFallbacksEnabled(false);
  store.beginGroup(section);
  if (!store.contains(key)) return defaultValue;
  const QVariant v = store.value(key);
  // A value edited by hand with bare commas comes back as a list; it was one text.
  if (v.metaType().id() == QMetaType::QStringList) return v.toStringList().join(u',');
  return v.toString();
}

bool WriteSetting(const QString& application, const QString& section, const QString& key,
                  const QString& value) {
  if (!Addressable(application, section, key)) return false;
  QSettings store(QSettings::NativeFormat, QSettings::UserScope, application);
  store.setFallbacksEnabled(false);
  store.beginGroup(section);
  store.setValue(key, value);
  store.endGroup();
  store.sync();
  return store.status() == QSettings::NoError;
}

}  // namespace os

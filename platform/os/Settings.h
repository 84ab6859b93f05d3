#pragma once
// The per-user settings store: text values addressed by application, section and key, kept
// across runs. Each application is one file of the native settings format ("Sonvia4",
// "KelAudioTools"), each section one group; names are used exactly as given.

#include <QString>
#include <map>
#include <memory>

class QSettings;

namespace os {

// The stored value, or `defaultValue` when the application, section or key does not exist.
// Reading creates nothing.
QString ReadSetting(const QString& application, const QString& section, const QString& key,
                    const QString& defaultValue);

// Stores `value` unchanged, creating the application, section and key as needed. False when
// the store could not be written.
bool WriteSetting(const QString& application, const QString& section, const QString& key,
                  const QString& value);

// While one lives, the writes of its thread are gathered and each application's file is
// stored once, at its end: a run of writes (the main window's settings at its close) waits
// for the disk once instead of once a key, which on a disk busy with a long document's work
// file is the difference between a prompt close and a slow one. A write still answers false
// when the store cannot take it, and reads see the gathered values at once. The values may be
// stored earlier: when the event loop turns (Qt stores pending changes then) or when another
// thread opens the same store. Batches do not nest: an inner one adds its writes to the
// outer one.
class SettingsBatch {
 public:
  SettingsBatch();
  ~SettingsBatch();
  SettingsBatch(const SettingsBatch&) = delete;
  SettingsBatch& operator=(const SettingsBatch&) = delete;

  // The store of `application` the gathered writes go to (made on first use).
  QSettings& Store(const QString& application);

 private:
  bool outer_ = false;
  std::map<QString, std::unique_ptr<QSettings>> stores_;
};

}  // namespace os

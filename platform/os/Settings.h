#pragma once
// The per-user settings store: text values addressed by application, section and key, kept
// across runs. Each application is one file of the native settings format ("Sonvia4",
// "KelAudioTools"), each section one group; names are used exactly as given.

#include <QString>

namespace os {

// The stored value, or `defaultValue` when the application, section or key does not exist.
// Reading creates nothing.
QString ReadSetting(const QString& application, const QString& section, const QString& key,
                    const QString& defaultValue);

// Stores `value` unchanged, creating the application, section and key as needed. False when
// the store could not be written.
bool WriteSetting(const QString& application, const QString& section, const QString& key,
                  const QString& value);

}  // namespace os

#pragma once
// The desktop's sound settings program, which the Sound Devices command and the system mixers
// start.
#include <QString>
#include <cstdint>

// Starts the desktop's volume control on its given page ("3" playback, "4" recording, "5"
// devices), or else the desktop's sound settings. Returns the process id, -1 when none starts.
int64_t StartSoundSettings(const QString& page);

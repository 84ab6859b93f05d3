#include "transport/SoundSettings.h"

#include "platform/os/Shell.h"

int64_t StartSoundSettings(const QString& page) {
  for (const char* program : {"pavucontrol", "pavucontrol-qt"}) {
    const int64_t pid = os::StartDetached(QString::fromLatin1(program), {QStringLiteral("-t"), page});
    if (pid >= 0) return pid;
  }
  return os::StartDetached(QStringLiteral("gnome-control-center"), {QStringLiteral("sound")});
}

/*
 * Tries the mixer programs in a fixed order and stops at the first that starts; the page goes only
 * to the first two, and the message appears only after the last has failed too.
 */
#include "transport/SoundSettings.h"

#include "platform/os/MsgBox.h"
#include "platform/os/Shell.h"

int64_t StartSoundSettings(const QString& page) {
  for (const char* program : {"pavucontrol", "pavucontrol-qt"}) {
    const int64_t pid = os::StartDetached(QString::fromLatin1(program), {QStringLiteral("-t"), page});
    if (pid >= 0) return pid;
  }
  const int64_t pid = os::StartDetached(QStringLiteral("gnome-control-center"), {QStringLiteral("sound")});
  if (pid < 0) {
    os::MsgBox(QStringLiteral("No sound mixer program could be started.\r\n"
                              "Please install pavucontrol to set up the sound devices."),
               os::vbOKOnly | os::vbExclamation);
  }
  return pid;
}

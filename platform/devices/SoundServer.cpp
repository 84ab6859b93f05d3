#include "platform/devices/SoundServer.h"

#pragma once
// Facts about the running system, as text.

#include <QString>

namespace os {

// key "build": the version of the running kernel as major.minor ("6.1"); "platform": the
// kernel's name ("Linux"); "os": the distribution's name and version; "cpu": processor model,
// architecture and the number of logical processors; "memory": installed memory in MB.
// Returns "Unknown" when the system does not tell, the empty text for any other key.
QString GetSystemInfoText(const QString& key);

}  // namespace os

#pragma once
// Whether this computer can reach the internet: it has a default route through a network
// interface that is up.

#include <QString>
#include <functional>

namespace os {

// True when a default route leads out through an interface that is up; `connectionName`
// receives that interface's name (empty when there is none).
bool InternetConnectedState(QString* connectionName);

// Tests answer the question themselves; an empty function restores the real one.
using ConnectionQuery = std::function<bool(QString* connectionName)>;
void SetConnectionQuery(ConnectionQuery query);

}  // namespace os

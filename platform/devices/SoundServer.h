#pragma once
// The connection to the sound server, shared by the device lists, mixer lines and streams.
// Everything the server reports arrives on its own thread; the owner hands a Dispatcher that
// moves each notification onto the user-interface thread.

#include <functional>

namespace devices {

using Task = std::function<void()>;
using Dispatcher = std::function<void(Task)>;

}  // namespace devices

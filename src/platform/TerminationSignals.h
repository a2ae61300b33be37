// The polite end: SIGTERM, SIGINT and SIGHUP (how XScreenSaver and the
// session stop a program) reach the event loop instead of killing the process
// mid-paint.
#pragma once

#include <functional>

namespace platform {

// From now on each of those signals calls `handler` on the main thread, from
// the event loop of the application object (which must exist). The first
// call installs the handling; later calls only replace the handler.
void onTerminationSignal(std::function<void()> handler);

} // namespace platform

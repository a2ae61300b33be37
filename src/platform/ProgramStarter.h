// Starting other programs without waiting for them: the desktop's settings
// program, a built saver under test, the crash reporter. Every detached start
// of both programs goes through here, so tests can see (and stop) them.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// Starts `program` with `arguments`, detached from this process. True when
// it was started (or when the interceptor says so).
bool startDetached(const QString &program, const QStringList &arguments = {});

// Test hook: while installed, every start goes to the interceptor instead of
// the system; an empty function restores the real start. Returns the one
// installed before.
using ProgramStartInterceptor = std::function<bool(const QString &program, const QStringList &arguments)>;
ProgramStartInterceptor setProgramStartInterceptor(ProgramStartInterceptor interceptor);

} // namespace platform

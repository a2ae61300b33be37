/*
 * Detached program starts pass through one function-local interceptor slot.
 * setProgramStartInterceptor swaps the slot and returns the old one, and startDetached checks the
 * slot before it calls QProcess.
 */
#include "ProgramStarter.h"

#include <QProcess>

namespace platform {

namespace {

ProgramStartInterceptor &interceptor()
{
    static ProgramStartInterceptor current;
    return current;
}

} // namespace

bool startDetached(const QString &program, const QStringList &arguments)
{
    // An empty std::function tests false, so clearing the hook restores the real start.
    if (interceptor())
        return interceptor()(program, arguments);
    return QProcess::startDetached(program, arguments);
}

ProgramStartInterceptor setProgramStartInterceptor(ProgramStartInterceptor next)
{
    ProgramStartInterceptor previous = std::move(interceptor());
    interceptor() = std::move(next);
    return previous;
}

} // namespace platform

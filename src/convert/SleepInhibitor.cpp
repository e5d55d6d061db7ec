/*
 * Keeps one process-wide handler, empty until SetHandler installs one; Acquire asks it for a lock
 * with the fixed texts.
 */
#include "SleepInhibitor.h"

namespace SleepInhibitor {
namespace {

Handler &installedHandler()
{
    static Handler handler;
    return handler;
}

} // namespace

std::unique_ptr<SleepLock> Acquire()
{
    const Handler &handler = installedHandler();
    return handler ? handler(What, Who, Why) : nullptr;
}

void SetHandler(Handler handler)
{
    installedHandler() = std::move(handler);
}

} // namespace SleepInhibitor

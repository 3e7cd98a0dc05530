/*
 * Holds the process-wide clock pointer, which starts at the system clock and goes back to it when
 * null is installed.
 */
#include "data/Clock.h"

namespace {

const SystemClock systemClock;
const Clock *current = &systemClock;

} // namespace

const Clock &Clock::instance()
{
    return *current;
}

const Clock *Clock::setInstance(const Clock *clock)
{
    const Clock *previous = current;
    current = clock ? clock : &systemClock;
    return previous;
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

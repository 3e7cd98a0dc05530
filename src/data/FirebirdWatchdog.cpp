/*
 * Cuts a blocking database call from a second thread once its deadline passes. A FirebirdWatch
 * arms the watchdog before the call and disarms it afterwards, learning then whether the cut
 * happened. Both threads share the attachment, deadline and flags under one mutex, and a null
 * attachment means nothing to watch. One call is watched at a time, as arming replaces the
 * previous one.
 */
#include "data/FirebirdWatchdog.h"

#include "data/FirebirdClient.h"

#include <chrono>

using namespace Firebird;
using namespace FirebirdClient;

namespace {

// how long a rollback or a detach may wait for a server that fell silent
constexpr int kLettingGoMs = 2000;

} // namespace

FirebirdWatchdog::~FirebirdWatchdog()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void FirebirdWatchdog::arm(IAttachment *attachment, bool remote, QDeadlineTimer deadline)
{
    {
        std::lock_guard lock(m_mutex);
        m_attachment = attachment;
        m_remote = remote;
        m_deadline = deadline;
        m_fired = false;
    }
    if (!m_thread.joinable())
        m_thread = std::thread([this] { loop(); });
    m_wake.notify_all();
}

bool FirebirdWatchdog::disarm()
{
    // Waits for a cancel in progress, since loop() holds the mutex throughout it.
    std::lock_guard lock(m_mutex);
    m_attachment = nullptr;
    return m_fired;
}

void FirebirdWatchdog::loop()
{
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (!m_attachment || m_deadline.isForever()) {
            m_wake.wait(lock);
            continue;
        }
        const qint64 left = m_deadline.remainingTime();
        if (left > 0) {
            // Every wake reads the state afresh, so an early wake or a newly armed deadline is
            // handled alike.
            m_wake.wait_for(lock, std::chrono::milliseconds(left));
            continue;
        }
        // Set before cancelling, so the call counts as cut even if the cancel throws.
        m_fired = true;
        try {
            Status status;
            m_attachment->cancelOperation(&status, m_remote ? fb_cancel_abort : fb_cancel_raise);
        } catch (const FbException &) {
            // nothing running any more, or the connection already gone
        }
        // One cut per arming: the expired deadline would otherwise cancel again at once.
        m_attachment = nullptr;
    }
}

FirebirdWatch::FirebirdWatch(FirebirdWatchdog &watchdog, IAttachment *attachment, bool remote, QDeadlineTimer deadline)
{
    if (attachment && !deadline.isForever()) {
        watchdog.arm(attachment, remote, deadline);
        m_armed = &watchdog;
    }
}

FirebirdWatch FirebirdWatch::lettingGo(FirebirdWatchdog &watchdog, IAttachment *attachment, bool remote)
{
    return FirebirdWatch(watchdog, attachment, remote, remote ? QDeadlineTimer(kLettingGoMs) : QDeadlineTimer::Forever);
}

bool FirebirdWatch::finish()
{
    // Disarms once and keeps the answer, so the destructor's later call changes nothing.
    if (m_armed) {
        m_fired = m_armed->disarm();
        m_armed = nullptr;
    }
    return m_fired;
}

FirebirdConnection::Error FirebirdWatch::failed(const FbException &exception)
{
    FirebirdConnection::Error error = toError(exception);
    if (finish()) {
        error.kind = FirebirdConnection::Error::Kind::ConnectionLost;
        error.timedOut = true;
        error.cancelled = false; // by the deadline, not by another thread
    }
    return error;
}

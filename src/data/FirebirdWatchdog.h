#pragma once

#include "data/FirebirdConnection.h"

#include <QDeadlineTimer>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace Firebird {
class FbException;
} // namespace Firebird

// Cuts the call in progress when its deadline passes. Cancelling from
// another thread is how the client library is meant to be interrupted: an
// abort closes the client's side of a remote connection, so a call blocked on
// a silent network returns at once; an embedded attachment has no network,
// and there the running statement is cancelled instead.
//
// Its thread starts with the first call that has a deadline: a connection
// whose calls never have one never starts it.
class FirebirdWatchdog final
{
    Q_DISABLE_COPY_MOVE(FirebirdWatchdog)

public:
    FirebirdWatchdog() = default;
    ~FirebirdWatchdog();

    void arm(Firebird::IAttachment *attachment, bool remote, QDeadlineTimer deadline);
    // True when the call was cut. Once this returns the watchdog no longer
    // touches the attachment.
    bool disarm();

private:
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    Firebird::IAttachment *m_attachment = nullptr;
    bool m_remote = false;
    QDeadlineTimer m_deadline;
    bool m_fired = false;
    bool m_quit = false;
    std::thread m_thread;
};

// Watches one call: armed while it lives (not at all without an attachment
// or a deadline). finish() tells, after the call, whether the watchdog cut it.
class FirebirdWatch final
{
    Q_DISABLE_COPY_MOVE(FirebirdWatch)

public:
    FirebirdWatch(FirebirdWatchdog &watchdog, Firebird::IAttachment *attachment, bool remote, QDeadlineTimer deadline);
    // Letting go (a rollback, a detach, the events between two actions) gets
    // a moment of its own, whatever the deadline of the work that failed:
    // over the network only, since an embedded engine always answers.
    static FirebirdWatch lettingGo(FirebirdWatchdog &watchdog, Firebird::IAttachment *attachment, bool remote);
    ~FirebirdWatch() { finish(); }

    bool finish();
    // The error of a call that failed, as a lost connection when it was cut.
    FirebirdConnection::Error failed(const Firebird::FbException &exception);

private:
    FirebirdWatchdog *m_armed = nullptr;
    bool m_fired = false;
};

#pragma once

#include "data/FirebirdConnection.h"

#include <QByteArray>

#include <functional>

class FirebirdWatchdog;
class QObject;

namespace Firebird {
class IAttachment;
class IEvents;
} // namespace Firebird

// One database event waited for on an attachment. The engine answers a
// request once, with the event's count so far, so each answer queues the next
// request; the event was committed when the count grew. The first answer only
// gives the count to start from.
class FirebirdEvents final
{
    Q_DISABLE_COPY_MOVE(FirebirdEvents)

public:
    explicit FirebirdEvents(FirebirdWatchdog &watchdog);
    ~FirebirdEvents();

    // posted() runs on the thread that owns `context` each time the event is
    // committed. The subscription before must have been unsubscribed, and the
    // attachment must outlive this one.
    bool subscribe(Firebird::IAttachment *attachment, bool remote, const QString &name, QObject *context,
                   std::function<void()> posted, FirebirdConnection::Error *error);
    void unsubscribe();
    bool isSubscribed() const { return m_events != nullptr; }

private:
    class Listener;

    void arrived(int generation, const QByteArray &counts);
    void queue();

    FirebirdWatchdog &m_watchdog;
    Firebird::IAttachment *m_attachment = nullptr;
    bool m_remote = false;
    Firebird::IEvents *m_events = nullptr;
    Listener *m_listener = nullptr;
    QByteArray m_block; // the event's name and the count last seen
    bool m_started = false;
    int m_generation = 0; // answers to an earlier subscription are ignored
    std::function<void()> m_posted;
};

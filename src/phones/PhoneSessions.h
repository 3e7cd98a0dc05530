#pragma once

#include "phones/PhoneGuard.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QString>

#include <chrono>
#include <optional>

// Who is logged in on which phone. Kept in the server station's memory only
// (shared by every thread that serves phones): a restart of the program logs
// every phone out, which is what a waiter expects of a restart.
//
// A token is 32 random bytes from the system's generator, handed to the phone
// as 64 hex digits; it is the only proof of a login, so it is never logged.
// A session ends when unused for its idle time, at the end of its lifetime
// however much it is used (a shift), or when its phone logs in again: one
// session per phone.
class PhoneSessions final
{
    Q_DISABLE_COPY_MOVE(PhoneSessions)

public:
    static constexpr std::chrono::milliseconds kDefaultIdleExpiry = std::chrono::minutes(30);
    static constexpr std::chrono::milliseconds kDefaultLifetime = std::chrono::hours(12);

    struct Session
    {
        QString deviceCode;
        quint16 idUser = 0;
        QString userName;
    };

    explicit PhoneSessions(std::chrono::milliseconds idleExpiry = kDefaultIdleExpiry,
                           std::chrono::milliseconds lifetime = kDefaultLifetime,
                           std::chrono::milliseconds waitingTime = PhoneGuard::kDefaultWaitingTime);

    // A new session, ending the phone's earlier one; its token in hex.
    QByteArray open(const Session &session);
    // The session of a token, its idle time started again; nothing when the
    // token is unknown or its session expired (it is then forgotten).
    std::optional<Session> use(const QByteArray &token);
    void close(const QByteArray &token);
    // Every session of a phone: it was unauthorized or deleted.
    void closeDevice(const QString &deviceCode);
    qsizetype count() const;

    // The counts of failed logins and registrations.
    PhoneGuard &guard() { return m_guard; }

private:
    struct Entry
    {
        Session session;
        QElapsedTimer lastUse;
        QElapsedTimer opened;
    };

    bool isExpired(const Entry &entry) const;

    const std::chrono::milliseconds m_idleExpiry;
    const std::chrono::milliseconds m_lifetime;
    mutable QMutex m_mutex;
    QHash<QByteArray, Entry> m_sessions;
    PhoneGuard m_guard;
};

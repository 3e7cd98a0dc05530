#pragma once

#include "data/Permissions.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <chrono>
#include <optional>

// Who is logged in on which phone, and how long a phone must wait after
// wrong passwords. Kept in the server station's memory only: a restart of the
// program logs every phone out, which is what a waiter expects of a restart.
//
// A token is 32 random bytes from the system's generator, handed to the phone
// as 64 hex digits; it is the only proof of a login, so it is never logged.
// A session unused for idleExpiry is gone. A phone's failed logins are
// counted on top of the user's own count (Login): a phone guessing one
// user's password after another still slows down.
class PhoneSessions final
{
    Q_DISABLE_COPY_MOVE(PhoneSessions)

public:
    static constexpr std::chrono::milliseconds kDefaultIdleExpiry = std::chrono::minutes(30);

    struct Session
    {
        QString deviceCode;
        quint16 idUser = 0;
        QString userName;
    };

    explicit PhoneSessions(std::chrono::milliseconds idleExpiry = kDefaultIdleExpiry);

    std::chrono::milliseconds idleExpiry() const { return m_idleExpiry; }
    void setIdleExpiry(std::chrono::milliseconds idleExpiry) { m_idleExpiry = idleExpiry; }

    // A new session; its token in hex.
    QByteArray open(const Session &session);
    // The session of a token, its idle time started again; nothing when the
    // token is unknown or its session expired (it is then forgotten).
    std::optional<Session> use(const QByteArray &token);
    void close(const QByteArray &token);
    // Every session of a phone: it was unauthorized or deleted.
    void closeDevice(const QString &deviceCode);
    qsizetype count() const { return m_sessions.size(); }

    // How long a phone must still wait before its next login attempt (0: it
    // may try now). The wait grows with the failures as the user's own does
    // (Login::waitSecondsAfter) and starts at the last failure.
    qint64 waitLeftMs(const QString &deviceCode) const;
    void countFailure(const QString &deviceCode);
    void clearFailures(const QString &deviceCode);

private:
    struct Entry
    {
        Session session;
        QElapsedTimer lastUse;
    };
    struct Failures
    {
        int count = 0;
        QElapsedTimer last;
    };

    void forgetExpired();

    std::chrono::milliseconds m_idleExpiry;
    QHash<QByteArray, Entry> m_sessions;
    QHash<QString, Failures> m_failures;
};

#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QSet>
#include <QString>

#include <chrono>

// How much the phones' callers may still try, kept in the server station's
// memory (shared by every thread that serves phones):
//
// Failed logins are counted per phone, per user and per network address,
// each on the stations' schedule (Login::waitSecondsAfter: three free, then
// 1, 2, 4 ... 60 seconds from the last failure); an attempt waits for the
// longest of its three. These counts are the phones' own: the stations'
// count (login_failures, per user and station) never sees them, so guesses
// from phones never keep a waiter from logging in on a station. A phone on
// which the user logged in before is not held by the user's count (only by
// its own and its address's), so guesses from elsewhere do not keep a
// waiter's own phone out either. At its fastest an attacker gets about one
// guess a minute per user, whatever the phones and addresses it uses, once
// the free ones are spent: a 4-digit password in at most ~7 days (10,000
// minutes), ~3.5 days on average, with an authorized phone to start from.
//
// New registrations are counted per address: at most kMostRegistrations in
// kRegistrationWindow, so one caller cannot fill the waiting list; and the
// phones waiting for an administrator are remembered from when they were
// first seen waiting, so that a registration nobody authorized is let go
// after its waiting time and a full list makes room for a new phone.
class PhoneGuard final
{
    Q_DISABLE_COPY_MOVE(PhoneGuard)

public:
    static constexpr int kMostRegistrations = 3;
    static constexpr std::chrono::milliseconds kRegistrationWindow = std::chrono::minutes(10);

    static constexpr std::chrono::milliseconds kDefaultWaitingTime = std::chrono::minutes(10);

    explicit PhoneGuard(std::chrono::milliseconds waitingTime = kDefaultWaitingTime) : m_waitingTime(waitingTime) {}

    struct Caller
    {
        QString deviceCode;
        QHostAddress address;
    };

    // How long the caller must still wait before trying idUser's password
    // (0: it may try now); idUser 0 for a name nobody has.
    qint64 loginWaitMs(const Caller &caller, quint16 idUser) const;
    void countFailure(const Caller &caller, quint16 idUser);
    // A success clears the phone's and the user's counts (not the
    // address's: one right password among many guesses from an address
    // says nothing of the others) and trusts the phone for that user.
    void countSuccess(const Caller &caller, quint16 idUser);

    // Whether address may register one more new phone now; when it may, the
    // registration is counted.
    bool allowRegistration(const QHostAddress &address);

    // The phones waiting now (unauthorized, untouched by an administrator):
    // the ones not seen before start their waiting time now, the others
    // keep theirs; those no longer waiting are forgotten. Answers those
    // whose waiting time is over and the one waiting longest.
    struct Waiting
    {
        QStringList expired;
        QString longest;
    };
    Waiting waitingSeen(const QStringList &codes);
    // A new phone registered: its waiting time starts now.
    void startWaiting(const QString &code);
    void forgetWaiting(const QString &code);

private:
    struct Failures
    {
        int count = 0;
        QElapsedTimer last;
    };
    static qint64 waitLeft(const QHash<QString, Failures> &failures, const QString &key);
    static void count(QHash<QString, Failures> &failures, const QString &key);

    mutable QMutex m_mutex;
    QHash<QString, Failures> m_byDevice;
    QHash<QString, Failures> m_byUser;
    QHash<QString, Failures> m_byAddress;
    QHash<quint16, QSet<QString>> m_trusted; // user → phones the user logged in on
    QHash<QHostAddress, QList<QElapsedTimer>> m_registrations;
    const std::chrono::milliseconds m_waitingTime;
    QHash<QString, QElapsedTimer> m_waiting;
};

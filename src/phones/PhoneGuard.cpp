/*
 * Keeps, in memory and behind one mutex, the failed logins and the clocks of new phones. Failures
 * are counted by phone, by address and by user, and a login waits for the longest of the waits
 * that apply to it. A login asks loginWaitMs first and reports its result afterwards with
 * countFailure or countSuccess.
 */
#include "phones/PhoneGuard.h"

#include "data/Login.h"

#include <QMutexLocker>

#include <algorithm>

namespace {

QString userKey(quint16 idUser)
{
    return QString::number(idUser);
}

QString addressKey(const QHostAddress &address)
{
    return address.toString();
}

} // namespace

// The caller holds m_mutex. If the count asks for 30 seconds and the last failure was 12 seconds
// ago, 30000 - 12000 leaves 18000 ms; after 40 seconds the negative difference becomes 0.
qint64 PhoneGuard::waitLeft(const QHash<QString, Failures> &failures, const QString &key)
{
    const auto it = failures.constFind(key);
    if (it == failures.cend())
        return 0;
    return qMax<qint64>(0, qint64(Login::waitSecondsAfter(it->count)) * 1000 - it->last.elapsed());
}

void PhoneGuard::count(QHash<QString, Failures> &failures, const QString &key)
{
    Failures &entry = failures[key];
    ++entry.count;
    entry.last.start();
}

qint64 PhoneGuard::loginWaitMs(const Caller &caller, quint16 idUser) const
{
    const QMutexLocker lock(&m_mutex);
    qint64 wait = qMax(waitLeft(m_byDevice, caller.deviceCode), waitLeft(m_byAddress, addressKey(caller.address)));
    // A phone that has logged in as this user skips the user's count, so failures from other
    // phones do not hold it back.
    if (idUser != 0 && !m_trusted.value(idUser).contains(caller.deviceCode))
        wait = qMax(wait, waitLeft(m_byUser, userKey(idUser)));
    return wait;
}

void PhoneGuard::countFailure(const Caller &caller, quint16 idUser)
{
    const QMutexLocker lock(&m_mutex);
    count(m_byDevice, caller.deviceCode);
    count(m_byAddress, addressKey(caller.address));
    if (idUser != 0)
        count(m_byUser, userKey(idUser));
}

// The address keeps its count, so one good login does not wipe the failures others made from
// there.
void PhoneGuard::countSuccess(const Caller &caller, quint16 idUser)
{
    const QMutexLocker lock(&m_mutex);
    m_byDevice.remove(caller.deviceCode);
    m_byUser.remove(userKey(idUser));
    m_trusted[idUser].insert(caller.deviceCode);
}

bool PhoneGuard::allowRegistration(const QHostAddress &address)
{
    const QMutexLocker lock(&m_mutex);
    QList<QElapsedTimer> &times = m_registrations[address];
    times.removeIf([](const QElapsedTimer &t) { return t.elapsed() >= kRegistrationWindow.count(); });
    // A refused call is not recorded, so trying again does not lengthen the wait.
    if (times.size() >= kMostRegistrations)
        return false;
    QElapsedTimer now;
    now.start();
    times.append(now);
    // addresses that stopped registering are forgotten
    m_registrations.removeIf([](const auto &it) { return it.value().isEmpty(); });
    return true;
}

PhoneGuard::Waiting PhoneGuard::waitingSeen(const QStringList &codes)
{
    const QMutexLocker lock(&m_mutex);
    const QSet<QString> now(codes.cbegin(), codes.cend());
    m_waiting.removeIf([&now](const auto &it) { return !now.contains(it.key()); });
    Waiting waiting;
    // Starting at -1 lets a code at 0 ms win; on a tie the earlier one stays.
    qint64 longest = -1;
    for (const QString &code : codes) {
        auto it = m_waiting.find(code);
        if (it == m_waiting.end()) {
            it = m_waiting.insert(code, QElapsedTimer());
            it->start();
        }
        const qint64 elapsed = it->elapsed();
        if (elapsed >= m_waitingTime.count())
            waiting.expired.append(code);
        if (elapsed > longest) {
            longest = elapsed;
            waiting.longest = code;
        }
    }
    return waiting;
}

void PhoneGuard::forgetWaiting(const QString &code)
{
    const QMutexLocker lock(&m_mutex);
    m_waiting.remove(code);
}

void PhoneGuard::startWaiting(const QString &code)
{
    const QMutexLocker lock(&m_mutex);
    // A clock already running is left alone, so the waiting time does not start over.
    if (!m_waiting.contains(code))
        m_waiting[code].start();
}

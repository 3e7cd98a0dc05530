/*
 * Keeps the logins in a hash from token to session, shared between threads under one mutex. open()
 * adds an entry and starts its two clocks, use() looks it up and restarts the idle one, and
 * close() and closeDevice() remove entries. No timer clears expired entries: they go when open()
 * sweeps the hash or when use() meets them.
 */
#include "phones/PhoneSessions.h"

#include <QMutexLocker>
#include <QRandomGenerator>

#include <array>

PhoneSessions::PhoneSessions(std::chrono::milliseconds idleExpiry, std::chrono::milliseconds lifetime,
                             std::chrono::milliseconds waitingTime)
    : m_idleExpiry(idleExpiry), m_lifetime(lifetime), m_guard(waitingTime)
{}

bool PhoneSessions::isExpired(const Entry &entry) const
{
    // Either limit is enough: with the defaults, a session used every 10 minutes still ends after
    // 12 hours, and one left alone ends after 30 minutes.
    return entry.lastUse.elapsed() >= m_idleExpiry.count() || entry.opened.elapsed() >= m_lifetime.count();
}

QByteArray PhoneSessions::open(const Session &session)
{
    std::array<quint32, 8> words{}; // 32 bytes
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    const QByteArray token = QByteArray(reinterpret_cast<const char *>(words.data()), qsizetype(sizeof(words))).toHex();
    Entry entry{session, {}, {}};
    entry.lastUse.start();
    entry.opened.start();
    // The sweep and the insert share one lock, so no other thread sees the phone with two sessions
    // or, in between, with none.
    const QMutexLocker lock(&m_mutex);
    // a phone that never logs out must not stay in memory for ever, and a
    // phone logging in again ends its earlier login
    m_sessions.removeIf([this, &session](const auto &it) {
        return isExpired(it.value()) || it.value().session.deviceCode == session.deviceCode;
    });
    m_sessions.insert(token, entry);
    return token;
}

std::optional<PhoneSessions::Session> PhoneSessions::use(const QByteArray &token)
{
    const QMutexLocker lock(&m_mutex);
    const auto it = m_sessions.find(token);
    if (it == m_sessions.end())
        return std::nullopt;
    if (isExpired(*it)) {
        m_sessions.erase(it);
        return std::nullopt;
    }
    it->lastUse.restart();
    return it->session;
}

void PhoneSessions::close(const QByteArray &token)
{
    const QMutexLocker lock(&m_mutex);
    m_sessions.remove(token);
}

void PhoneSessions::closeDevice(const QString &deviceCode)
{
    const QMutexLocker lock(&m_mutex);
    m_sessions.removeIf([&deviceCode](const auto &it) { return it.value().session.deviceCode == deviceCode; });
}

qsizetype PhoneSessions::count() const
{
    // The count may include sessions that have expired but have not been swept yet.
    const QMutexLocker lock(&m_mutex);
    return m_sessions.size();
}

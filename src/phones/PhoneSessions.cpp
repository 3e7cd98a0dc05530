#include "phones/PhoneSessions.h"

#include "data/Login.h"

#include <QRandomGenerator>

#include <array>

PhoneSessions::PhoneSessions(std::chrono::milliseconds idleExpiry) : m_idleExpiry(idleExpiry) {}

QByteArray PhoneSessions::open(const Session &session)
{
    forgetExpired();
    std::array<quint32, 8> words{}; // 32 bytes
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    const QByteArray token = QByteArray(reinterpret_cast<const char *>(words.data()), qsizetype(sizeof(words))).toHex();
    Entry entry{session, {}};
    entry.lastUse.start();
    m_sessions.insert(token, entry);
    return token;
}

std::optional<PhoneSessions::Session> PhoneSessions::use(const QByteArray &token)
{
    const auto it = m_sessions.find(token);
    if (it == m_sessions.end())
        return std::nullopt;
    if (it->lastUse.elapsed() >= m_idleExpiry.count()) {
        m_sessions.erase(it);
        return std::nullopt;
    }
    it->lastUse.restart();
    return it->session;
}

void PhoneSessions::close(const QByteArray &token)
{
    m_sessions.remove(token);
}

void PhoneSessions::closeDevice(const QString &deviceCode)
{
    m_sessions.removeIf([&deviceCode](const auto &it) { return it.value().session.deviceCode == deviceCode; });
}

void PhoneSessions::forgetExpired()
{
    // a phone that never logs out must not stay in memory for ever
    m_sessions.removeIf([this](const auto &it) { return it.value().lastUse.elapsed() >= m_idleExpiry.count(); });
}

qint64 PhoneSessions::waitLeftMs(const QString &deviceCode) const
{
    const auto it = m_failures.constFind(deviceCode);
    if (it == m_failures.cend())
        return 0;
    const qint64 wait = qint64(Login::waitSecondsAfter(it->count)) * 1000 - it->last.elapsed();
    return qMax<qint64>(0, wait);
}

void PhoneSessions::countFailure(const QString &deviceCode)
{
    Failures &failures = m_failures[deviceCode];
    ++failures.count;
    failures.last.start();
}

void PhoneSessions::clearFailures(const QString &deviceCode)
{
    m_failures.remove(deviceCode);
}

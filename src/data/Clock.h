#pragma once

#include <QDate>
#include <QDateTime>

// Where "now" and "today" come from. The program asks Clock::instance(); a
// test installs a TestClock with Clock::setInstance and sets the time it wants.
// A process-wide accessor rather than a parameter because the callers are
// event handlers deep in the windows, and there is one thread.
class Clock
{
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    virtual QDate today() const { return now().date(); }

    // The clock in use: the system clock unless a test installed another.
    static const Clock &instance();
    // Installs `clock` (not owned; nullptr restores the system clock) and
    // returns the one it replaces.
    static const Clock *setInstance(const Clock *clock);
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override;
};

// A clock that stands still until told otherwise.
class TestClock final : public Clock
{
public:
    explicit TestClock(const QDateTime &now = {}) : m_now(now) {}

    QDateTime now() const override { return m_now; }
    void setNow(const QDateTime &now) { m_now = now; }
    void advanceSecs(qint64 seconds) { m_now = m_now.addSecs(seconds); }
    void advanceDays(qint64 days) { m_now = m_now.addDays(days); }

private:
    QDateTime m_now;
};

// Installs a clock for the lifetime of a scope (a test function) and puts the
// previous one back.
class ScopedClock final
{
    Q_DISABLE_COPY_MOVE(ScopedClock)

public:
    explicit ScopedClock(const Clock &clock) : m_previous(Clock::setInstance(&clock)) {}
    ~ScopedClock() { Clock::setInstance(m_previous); }

private:
    const Clock *m_previous;
};

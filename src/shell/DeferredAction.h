#pragma once

#include <QObject>
#include <QTimer>

// The main window's one-shot timer: whoever wants work done at the next turn
// of the message loop (or the popup hidden after a while) stores a pending
// action and starts the timer. Only one action can be pending: a later
// request replaces an earlier one that has not run yet.
class DeferredAction final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeferredAction)

public:
    enum Action : quint8 {
        HelpCheck = 0,     // first-use help check after the first connection
        Initialise = 1,    // initialisation while the welcome splash shows
        HidePopup = 2,     // hide the popup notice
        ClearFloorPlan = 3 // remove the floor plan's table buttons after leaving it
    };

    explicit DeferredAction(QObject *parent = nullptr) : QObject(parent)
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { emit fired(m_pending); });
    }

    void request(Action action, int intervalMs)
    {
        m_pending = action;
        m_timer.start(intervalMs);
    }

    bool isActive() const { return m_timer.isActive(); }
    Action pending() const { return m_pending; }

signals:
    void fired(DeferredAction::Action action);

private:
    QTimer m_timer;
    Action m_pending = HelpCheck;
};

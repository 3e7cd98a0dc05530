#pragma once

#include <QHash>
#include <QObject>
#include <QTimer>

// The main window's one-shot timer: whoever wants work done at the next turn
// of the message loop (or the popup hidden after a while) requests an action
// with its delay. Each action has its own timer: a request replaces a
// pending request of the same action and never another one.
class DeferredAction final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeferredAction)

public:
    enum Action : quint8 {
        HelpCheck = 0,  // first-use help check after the first connection
        Initialise = 1, // initialisation while the welcome splash shows
        HidePopup = 2,  // hide the popup notice
    };

    explicit DeferredAction(QObject *parent = nullptr) : QObject(parent) {}

    void request(Action action, int intervalMs)
    {
        QTimer *&timer = m_timers[action];
        if (!timer) {
            timer = new QTimer(this);
            timer->setSingleShot(true);
            connect(timer, &QTimer::timeout, this, [this, action] { emit fired(action); });
        }
        timer->start(intervalMs);
    }

    bool isPending(Action action) const
    {
        const QTimer *timer = m_timers.value(action);
        return timer && timer->isActive();
    }

signals:
    void fired(DeferredAction::Action action);

private:
    QHash<Action, QTimer *> m_timers;
};

#pragma once

#include <QHash>
#include <QLineEdit>
#include <QObject>
#include <QPointer>

#include <functional>

class QRect;
class TFrKeyboard;
class TFrNumpad;

// Typing on touch stations: a tap on a text field opens the on-screen
// keyboard for it, a tap on a numeric field the numeric pad, whichever
// window the field is in. One watcher for the whole application, so a new
// window's fields get it for free; fields only say when they are numeric or
// want the pad or keyboard somewhere else than by their window.
//
// Nothing opens while the station is not a touch station (asked at every
// tap, so a change of the setting takes effect at once). The pad or the
// keyboard hides when the other one opens, and when its field is hidden
// (its page left, its window closed).
class TouchInput final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TouchInput)

public:
    // Watches the application's events; isTouch tells whether this is a
    // touch station now.
    explicit TouchInput(std::function<bool()> isTouch, QObject *parent = nullptr);
    ~TouchInput() override;

    // The field takes digits: the pad opens for it.
    static void setNumeric(QLineEdit *field);
    static bool isNumeric(const QLineEdit *field);
    // Where the pad or the keyboard opens for the field: the rectangle given
    // to it, instead of the bounds of the field's window.
    static void setAnchor(QLineEdit *field, std::function<QRect()> anchor);

    // The two windows (made again when the window they were over went away).
    TFrNumpad *numpad();
    TFrKeyboard *keyboard();

    // Opens the pad or the keyboard for the field, as a tap on it does.
    void open(QLineEdit *field);
    void hideAll();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<bool()> m_isTouch;
    QPointer<TFrNumpad> m_numpad;
    QPointer<TFrKeyboard> m_keyboard;
    QPointer<QLineEdit> m_field;
};

/*
 * Makes keys and floating windows that leave the focus where it is, places such a window near what
 * is being typed into, and puts input in a QLineEdit. A caller builds keys with makeKey(), learns
 * from tagOf() which one was pressed, and changes the field through typeInto() or pressEnter().
 * Placement scores candidate positions by what they cover and keeps the cheapest.
 */
#include "widgets/KeyCaps.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QList>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace KeyCaps {

QToolButton *makeKey(const QString &caption, int tag, QSize size, const QColor &background, const QFont &font,
                     QWidget *parent)
{
    auto *key = new QToolButton(parent);
    key->setText(caption);
    key->setProperty("tag", tag);
    key->setFixedSize(size);
    key->setFont(font);
    key->setFocusPolicy(Qt::NoFocus);
    key->setAutoRaise(true);
    // flat, its colour, darker while pressed
    key->setStyleSheet(u"QToolButton { background: %1; border: none; } "
                       u"QToolButton:pressed, QToolButton:checked { background: %2; }"_s.arg(
                           background.name(), background.darker(130).name()));
    return key;
}

int tagOf(const QToolButton *key)
{
    return key->property("tag").toInt();
}

void makeFloating(QWidget *window, const QString &caption)
{
    window->setWindowTitle(caption);
    // setWindowFlags() hides a window already on screen, so this belongs before the first show.
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setFocusPolicy(Qt::NoFocus);
    window->setAutoFillBackground(true);
    QPalette white = window->palette();
    white.setColor(QPalette::Window, Qt::white);
    window->setPalette(white);
}

namespace {

QPoint clampedTo(const QRect &area, QSize size, QPoint position)
{
    // The + 1 is there because QRect::right() is the last pixel inside: on an area from 0 to 1919
    // a 300-pixel window wanted at 1800 lands at 1620. For a window wider than the area, std::max
    // keeps the bounds in the order std::clamp requires and pins it to the left edge.
    position.setX(std::clamp(position.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    position.setY(std::clamp(position.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    return position;
}

qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

} // namespace

void placeOnScreen(QWidget *window, QPoint position)
{
    placeOnScreen(window, {position}, QRect(), QRect());
}

void placeOnScreen(QWidget *window, const QList<QPoint> &positions, const QRect &keepClear, const QRect &field)
{
    // Sized first, as both the clamping and the overlaps depend on the final size.
    window->adjustSize();
    const QPoint first = positions.value(0);
    // Falls back from the first position's screen to that of keepClear's centre, then to the
    // primary one. An empty list counts as the point 0, 0.
    QScreen *screen = QGuiApplication::screenAt(first);
    if (!screen && !keepClear.isEmpty())
        screen = QGuiApplication::screenAt(keepClear.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        window->move(first);
        return;
    }
    const QRect area = screen->availableGeometry();
    const QSize size = window->frameSize().expandedTo(window->size());
    // The first place that, kept on the screen, covers nothing of the window
    // it types for; else the one that leaves the field being typed in in
    // view and covers the least of that window.
    QPoint best = clampedTo(area, size, first);
    qint64 bestCost = -1;
    for (const QPoint &wanted : positions) {
        const QPoint at = clampedTo(area, size, wanted);
        const QRect placed(at, size);
        // Touching the field adds 2^40, far more than a window's area in pixels, so covering
        // 50,000 pixels of the window beats covering 10 that touch the field. On a tie the earlier
        // position stays.
        const qint64 cost = (overlap(placed, field) > 0 ? qint64(1) << 40 : 0) + overlap(placed, keepClear);
        if (bestCost < 0 || cost < bestCost) {
            best = at;
            bestCost = cost;
        }
        if (cost == 0)
            break;
    }
    window->move(best);
}

void typeInto(QLineEdit *field, const QString &text)
{
    if (!field->isEnabled() || field->isReadOnly())
        return; // what the user cannot type, a key does not type either
    field->setText(text);
    field->end(false);
    // setText() does not send textEdited, so it is sent by hand, with the field's own text, which
    // a maximum length or input mask may have altered.
    emit field->textEdited(field->text());
}

void pressEnter(QLineEdit *field)
{
    if (!field->isEnabled() || field->isReadOnly())
        return;
    // Both events can live on the stack because sendEvent() delivers them before it returns and
    // takes no ownership.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
    QCoreApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
    QCoreApplication::sendEvent(field, &release);
}

} // namespace KeyCaps

#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPoint>
#include <QString>

class QLineEdit;
class QRect;
class QToolButton;
class QWidget;

// What the numeric pad and the on-screen keyboard share: their keys, the
// window they are, and how a key types.
namespace KeyCaps {

// A flat key of a size and colour that never takes the focus; its tag (what
// it does) in the property "tag".
QToolButton *makeKey(const QString &caption, int tag, QSize size, const QColor &background, const QFont &font,
                     QWidget *parent);
int tagOf(const QToolButton *key);

// A borderless white window on top of the others that never takes the focus.
void makeFloating(QWidget *window, const QString &caption);

// Moves the window to a position, kept inside the screen's available area.
void placeOnScreen(QWidget *window, QPoint position);
// Moves the window to the first of the positions where, kept inside the
// screen, it covers nothing of keepClear (the window typed into); when none
// does, to the one that leaves the field uncovered and covers least.
void placeOnScreen(QWidget *window, const QList<QPoint> &positions, const QRect &keepClear, const QRect &field);

// The field's text becomes text, the caret at its end, as if typed: the
// field's checks of typing (a validator) do not apply, and its listeners hear
// an edit.
void typeInto(QLineEdit *field, const QString &text);
// Enter pressed in the field, as on a keyboard: its returnPressed, then its
// window's default button.
void pressEnter(QLineEdit *field);

} // namespace KeyCaps

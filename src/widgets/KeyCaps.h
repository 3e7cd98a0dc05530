#pragma once

#include <QColor>
#include <QFont>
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

// The field's text becomes text, the caret at its end, as if typed: the
// field's checks of typing (a validator) do not apply, and its listeners hear
// an edit.
void typeInto(QLineEdit *field, const QString &text);

} // namespace KeyCaps

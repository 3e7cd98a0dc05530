#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QToolButton;

// TFrNumpad, "Teclado Numérico": the numeric pad of touch stations, a
// borderless window on top of the others that types into one field without
// ever taking the focus from it. Digits and "." go at the end of the text,
// "Limpiar" empties it, backspace takes the last character away and "Enter"
// is the keyboard's Enter in the field.
class TFrNumpad final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrNumpad)

public:
    explicit TFrNumpad(QWidget *parent = nullptr);

    // Shows the pad for a field, its left edge at the rectangle's right and
    // its top 30 pixels below the rectangle's top (kept on the screen).
    void showFor(const QRect &rect, QLineEdit *field);
    QLineEdit *field() const { return m_field; }

    // A key's click: its tag says which (1 "Limpiar", 2 backspace, 3 "Enter",
    // 0 the digits and ".").
    void BtnClick(QToolButton *key);

    // The keys, in the order "7" "8" "9" "4" "5" "6" "1" "2" "3" "." "0"
    // "Limpiar", then backspace and "Enter".
    QList<QToolButton *> keys() const { return m_keys; }

private:
    QPointer<QLineEdit> m_field;
    QList<QToolButton *> m_keys;
};

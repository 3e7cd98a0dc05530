#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QToolButton;

// TFrKeyboard, "Keyboard": the on-screen keyboard of touch stations, a
// borderless window on top of the others that types into one field without
// ever taking the focus from it. It opens centred under its anchor (the
// window of the field, usually), in small letters; "Mayus" switches the
// letters, "ñ" included. The accents are marks for the next vowel: "´" then
// "a" types "á", "¨" then "u" types "ü"; the mark pressed again, or before
// anything but a vowel, is dropped.
class TFrKeyboard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrKeyboard)

public:
    // What a key does, its tag.
    enum Tag { Character = 0, Letter = 1, Backspace = 2, Clear = 3, Capitals = 4, Accent = 5 };

    explicit TFrKeyboard(QWidget *parent = nullptr);

    // Shows the keyboard for a field: small letters, centred on the anchor,
    // its top 25 pixels under the anchor's bottom (kept on the screen).
    void showFor(QLineEdit *field, const QRect &anchor);
    QLineEdit *field() const { return m_field; }
    QRect anchor() const { return m_anchor; }
    bool isCapitals() const { return m_capitals; }
    // The accent waiting for the next vowel ("´" or "¨"), empty when none.
    QString pendingAccent() const { return m_accent; }

    void ButtonClick(QToolButton *key);

    // A key by its caption as shown ("a", "Ñ", " " for the space bar,
    // "Limpiar"...); the backspace key is named "BtnBackspace".
    QToolButton *key(const QString &caption) const;
    QList<QToolButton *> keys() const { return m_keys; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void relabelLetters();
    void setAccent(const QString &accent);
    // A key's text with the accent waiting, when it is a vowel.
    static QString accented(const QString &typed, const QString &accent);

    QPointer<QLineEdit> m_field;
    QRect m_anchor;
    bool m_capitals = false;
    QString m_accent;
    QList<QToolButton *> m_keys;
};

/*
 * Lays out the on-screen keys and turns each press into a new text for the field the keyboard was
 * shown for. The constructor makes three groups of keys, gathers them in m_keys and connects them
 * to ButtonClick, which acts on a key's tag and types its caption. Capitals therefore work by
 * rewriting the captions of the letters. showFor stores field and anchor before showing, because
 * showEvent takes the position from them.
 */
#include "widgets/UnKeyboard.h"

#include "widgets/KeyCaps.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBelowAnchor = 25;
const QSize kKey(50, 40);
const QColor kDigits(190, 179, 215);
const QColor kLetters(186, 210, 216);
const QColor kSigns(199, 208, 193);

} // namespace

TFrKeyboard::TFrKeyboard(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"FrKeyboard"_s);
    KeyCaps::makeFloating(this, u"Keyboard"_s);
    const QFont font(u"Segoe UI"_s, 11);

    auto *block = new QGridLayout;
    block->setSpacing(2);
    auto add = [&](const QString &caption, Tag tag, const QColor &colour, int row, int column, int span = 1) {
        // A wide key also covers the gaps it spans: the space bar, 4 columns wide, is 50 * 4 + 2 *
        // 3 = 206 pixels.
        const QSize size(kKey.width() * span + block->spacing() * (span - 1), kKey.height());
        QToolButton *key = KeyCaps::makeKey(caption, tag, size, colour, font, this);
        block->addWidget(key, row, column, 1, span);
        m_keys.append(key);
        return key;
    };
    const QString digits = u"1234567890"_s;
    for (int i = 0; i < digits.size(); ++i)
        add(digits.mid(i, 1), Character, kDigits, 0, i);
    const QStringList letterRows{u"QWERTYUIOP"_s, u"ASDFGHJKLÑ"_s, u"ZXCVBNM"_s};
    // Letters start in grid row 1, under the digits. The last row has 7 of them, which leaves
    // columns 7 to 9 for the signs added next.
    for (int row = 0; row < letterRows.size(); ++row)
        for (int i = 0; i < letterRows.at(row).size(); ++i)
            add(letterRows.at(row).mid(i, 1), Letter, kLetters, row + 1, i);
    add(u","_s, Character, kSigns, 3, 7);
    add(u"."_s, Character, kSigns, 3, 8);
    add(u":"_s, Character, kSigns, 3, 9);
    add(u"/"_s, Character, kSigns, 4, 0);
    add(u"("_s, Character, kSigns, 4, 1);
    add(u")"_s, Character, kSigns, 4, 2);
    add(u" "_s, Character, kLetters, 4, 3, 4)->setObjectName(u"BtnSpace"_s);
    add(u"+"_s, Character, kSigns, 4, 7);
    add(u"-"_s, Character, kSigns, 4, 8);
    add(u"_"_s, Character, kSigns, 4, 9);

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto side = [&](const QString &caption, Tag tag) {
        QToolButton *key = KeyCaps::makeKey(caption, tag, kKey, kSigns, font, this);
        column->addWidget(key);
        m_keys.append(key);
        return key;
    };
    // This key has no caption, so key() finds it by its object name.
    QToolButton *backspace = side(QString(), Backspace);
    backspace->setObjectName(u"BtnBackspace"_s);
    backspace->setIcon(QApplication::style()->standardIcon(QStyle::SP_ArrowBack));
    backspace->setIconSize(QSize(24, 24));
    backspace->setToolTip(u"Borrar"_s);
    QFont small = font;
    small.setPointSize(8); // "Limpiar" and "Mayus" in a key the size of a letter
    side(u"Limpiar"_s, Clear)->setFont(small);
    side(u"Mayus"_s, Capitals)->setFont(small);
    side(u"\""_s, Character);
    side(u"="_s, Character);

    // what Spanish notes and mail addresses need besides: the accents, "@"
    // and the opening question mark
    auto *extra = new QVBoxLayout;
    extra->setSpacing(2);
    const auto extraKey = [&](const QString &caption, Tag tag) {
        QToolButton *key = KeyCaps::makeKey(caption, tag, kKey, kSigns, font, this);
        extra->addWidget(key);
        m_keys.append(key);
        return key;
    };
    // Checkable, so that the accent stays pressed while it waits for its vowel.
    extraKey(u"´"_s, Accent)->setCheckable(true);
    extraKey(u"¨"_s, Accent)->setCheckable(true);
    extraKey(u"@"_s, Character);
    extraKey(u"¿"_s, Character);
    extraKey(u"?"_s, Character);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addLayout(block);
    layout->addLayout(column);
    layout->addLayout(extra);
    // Connected only once all three groups have filled m_keys.
    for (QToolButton *key : std::as_const(m_keys))
        connect(key, &QToolButton::clicked, this, [this, key] { ButtonClick(key); });
    relabelLetters();
}

void TFrKeyboard::showFor(QLineEdit *field, const QRect &anchor)
{
    m_field = field;
    m_anchor = anchor;
    // A visible window gets no new show event from show(); hiding it first makes showEvent run
    // again for the new field and anchor.
    if (isVisible())
        hide();
    show();
    raise();
}

void TFrKeyboard::showEvent(QShowEvent *event)
{
    m_capitals = false;
    setAccent(QString());
    relabelLetters();
    // under the anchor; above it when there is no room below
    const QSize size = sizeHint();
    const int left = m_anchor.x() + m_anchor.width() / 2 - size.width() / 2;
    const QRect field = m_field ? QRect(m_field->mapToGlobal(QPoint(0, 0)), m_field->size()) : QRect();
    // With a keyboard of 630 × 216 and an anchor at (100, 300) of 800 × 400, left is 100 + 400 -
    // 315 = 185. The place below starts at 300 + 400 + 25 = 725, the one above at 300 - 25 - 216 =
    // 59.
    KeyCaps::placeOnScreen(this,
                           {QPoint(left, m_anchor.y() + m_anchor.height() + kBelowAnchor),
                            QPoint(left, m_anchor.y() - kBelowAnchor - size.height())},
                           m_anchor, field);
    QWidget::showEvent(event);
}

void TFrKeyboard::ButtonClick(QToolButton *key)
{
    const int tag = KeyCaps::tagOf(key);
    // Returns before the accent is touched, so a waiting accent survives the switch: "´", "Mayus",
    // "A" types "Á".
    if (tag == Capitals) {
        m_capitals = !m_capitals;
        relabelLetters();
        return;
    }
    if (tag == Accent) {
        // The same accent pressed again is dropped; the other one takes its place.
        setAccent(m_accent == key->text() ? QString() : key->text());
        return;
    }
    // The accent is taken and cleared before anything is typed, so whichever key comes next uses
    // it up, backspace and "Limpiar" included.
    const QString accent = m_accent;
    setAccent(QString());
    // The pointer turns null when the field is destroyed while the keyboard is still open.
    if (!m_field)
        return;
    const QString text = m_field->text();
    switch (tag) {
    case Character:
    case Letter:
        // Typing adds to the end of the text, wherever the cursor is.
        KeyCaps::typeInto(m_field, text + accented(key->text(), accent));
        break;
    case Backspace:
        if (!text.isEmpty())
            KeyCaps::typeInto(m_field, text.chopped(1));
        break;
    case Clear:
        KeyCaps::typeInto(m_field, QString());
        break;
    default:
        break;
    }
}

QToolButton *TFrKeyboard::key(const QString &caption) const
{
    // Letters match as currently shown: "a" is found only in small letters, "A" only in capitals.
    for (QToolButton *key : m_keys)
        if (caption == u"BtnBackspace"_s ? key->objectName() == caption : key->text() == caption)
            return key;
    return nullptr;
}

QString TFrKeyboard::accented(const QString &typed, const QString &accent)
{
    static const QString plain = u"aeiouAEIOU"_s;
    static const QString acute = u"áéíóúÁÉÍÓÚ"_s;
    static const QString diaeresis = u"äëïöüÄËÏÖÜ"_s;
    // The three strings keep the vowels in the same order, so one index serves them all: "e" is 1,
    // giving "é" or "ë". The size test keeps out an empty caption, which indexOf would find at 0.
    const qsizetype vowel = typed.size() == 1 ? plain.indexOf(typed) : -1;
    // Anything but a vowel is typed unchanged: "´" then "n" gives "n".
    if (vowel < 0 || accent.isEmpty())
        return typed;
    return QString(accent == u"´"_s ? acute.at(vowel) : diaeresis.at(vowel));
}

void TFrKeyboard::setAccent(const QString &accent)
{
    m_accent = accent;
    for (QToolButton *key : std::as_const(m_keys))
        if (KeyCaps::tagOf(key) == Accent)
            key->setChecked(key->text() == accent);
}

void TFrKeyboard::relabelLetters()
{
    for (QToolButton *key : std::as_const(m_keys))
        if (KeyCaps::tagOf(key) == Letter)
            key->setText(m_capitals ? key->text().toUpper() : key->text().toLower());
}

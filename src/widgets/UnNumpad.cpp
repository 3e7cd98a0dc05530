/*
 * Builds a pad of touch keys and turns each click into an edit of one line edit. The constructor
 * makes the keys through KeyCaps, gives each a tag and connects its click to BtnClick, which
 * chooses the edit by that tag. showFor names the field before the pad appears, and clicks do
 * nothing without one. The field is held in a QPointer, so one destroyed in the meantime reads as
 * null.
 */
#include "widgets/UnNumpad.h"

#include "widgets/KeyCaps.h"

#include <QApplication>
#include <QGridLayout>
#include <QStyle>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Tag 0 is left to the keys that type their own caption, so another special key needs a tag of its
// own and a case in BtnClick.
constexpr int kClearTag = 1;
constexpr int kBackspaceTag = 2;
constexpr int kEnterTag = 3;
constexpr int kBelowTop = 30;

} // namespace

TFrNumpad::TFrNumpad(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"FrNumpad"_s);
    KeyCaps::makeFloating(this, u"Teclado Numérico"_s);
    QFont font(u"Segoe UI Semibold"_s);
    font.setBold(true);
    font.setPointSize(12);
    const QColor colour(190, 179, 215);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    const QStringList captions{u"7"_s, u"8"_s, u"9"_s, u"4"_s, u"5"_s, u"6"_s,
                               u"1"_s, u"2"_s, u"3"_s, u"."_s, u"0"_s, u"Limpiar"_s};
    for (int i = 0; i < captions.size(); ++i) {
        const QString &caption = captions.at(i);
        QToolButton *key =
            KeyCaps::makeKey(caption, caption == u"Limpiar"_s ? kClearTag : 0, QSize(80, 50), colour, font, this);
        key->setObjectName(caption == u"Limpiar"_s ? u"BtnClear"_s
                           : caption == u"."_s     ? u"BtnPoint"_s
                                                   : u"Btn"_s + caption);
        // Row by row, three to a row: "0" is caption 10, so it lands in row 3, column 1.
        grid->addWidget(key, i / 3, i % 3);
        connect(key, &QToolButton::clicked, this, [this, key] { BtnClick(key); });
        m_keys.append(key);
    }
    // beside the digits and "Limpiar", each two keys high: backspace, and
    // Enter, which the field's window takes as the keyboard's
    const auto tall = [&](const QString &name, const QString &caption, int tag, int row) {
        // Two keys of 50 and the gap between them, 102 pixels with a spacing of 2, so the tall key
        // lines up with its neighbours.
        QToolButton *key = KeyCaps::makeKey(caption, tag, QSize(80, 2 * 50 + grid->spacing()), colour, font, this);
        key->setObjectName(name);
        grid->addWidget(key, row, 3, 2, 1);
        connect(key, &QToolButton::clicked, this, [this, key] { BtnClick(key); });
        m_keys.append(key);
        return key;
    };
    QToolButton *backspace = tall(u"BtnBackspace"_s, QString(), kBackspaceTag, 0);
    backspace->setIcon(QApplication::style()->standardIcon(QStyle::SP_ArrowBack));
    backspace->setIconSize(QSize(28, 28));
    backspace->setToolTip(u"Borrar"_s);
    tall(u"BtnEnter"_s, u"Enter"_s, kEnterTag, 2);
}

void TFrNumpad::showFor(const QRect &rect, QLineEdit *field)
{
    m_field = field;
    // beside the rectangle's right edge; by its left one when there is no room
    const QRect typed(field->mapToGlobal(QPoint(0, 0)), field->size());
    // The hinted width serves for the left position because the pad may not have been laid out
    // yet.
    KeyCaps::placeOnScreen(this,
                           {QPoint(rect.x() + rect.width(), rect.y() + kBelowTop),
                            QPoint(rect.x() - sizeHint().width(), rect.y() + kBelowTop)},
                           rect, typed);
    show();
    raise();
}

void TFrNumpad::BtnClick(QToolButton *key)
{
    if (!m_field)
        return;
    switch (KeyCaps::tagOf(key)) {
    case kClearTag:
        KeyCaps::typeInto(m_field, QString());
        break;
    case kBackspaceTag:
        // chopped(1) needs at least one character, so an empty field is left as it is.
        if (!m_field->text().isEmpty())
            KeyCaps::typeInto(m_field, m_field->text().chopped(1));
        break;
    case kEnterTag:
        KeyCaps::pressEnter(m_field);
        break;
    default:
        // The caption itself is what gets typed, at the end of the text wherever the cursor
        // stands.
        KeyCaps::typeInto(m_field, m_field->text() + key->text());
        break;
    }
}

#include "widgets/UnNumpad.h"

#include "widgets/KeyCaps.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int kClearTag = 1;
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
        grid->addWidget(key, i / 3, i % 3);
        connect(key, &QToolButton::clicked, this, [this, key] { BtnClick(key); });
        m_keys.append(key);
    }
}

void TFrNumpad::showFor(const QRect &rect, QLineEdit *field)
{
    m_field = field;
    KeyCaps::placeOnScreen(this, QPoint(rect.x() + rect.width(), rect.y() + kBelowTop));
    show();
    raise();
}

void TFrNumpad::BtnClick(QToolButton *key)
{
    if (!m_field)
        return;
    if (KeyCaps::tagOf(key) != 0)
        KeyCaps::typeInto(m_field, QString());
    else
        KeyCaps::typeInto(m_field, m_field->text() + key->text());
}

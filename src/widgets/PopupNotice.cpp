/*
 * Builds a borderless warning notice and centres it over a screen rectangle. Changing the text or
 * its font resizes the notice, and showOver fits it once more before asking positionFor, which
 * needs the final size. It has no timer of its own and stays up until it is hidden from outside.
 */
#include "widgets/PopupNotice.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>

using namespace Qt::StringLiterals;

PopupNotice::PopupNotice(QWidget *parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(u"PopMain"_s);
    // The window being typed in keeps the focus when the notice appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 160, 122));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    auto *icon = new QLabel(this);
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    m_title = new QLabel(u"Error"_s, this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(240);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(10, 8, 14, 10);
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(m_title, 0, 1);
    layout->addWidget(m_text, 1, 1);
    hide();
}

QString PopupNotice::title() const
{
    return m_title->text();
}

QString PopupNotice::text() const
{
    return m_text->text();
}

void PopupNotice::setText(const QString &text)
{
    m_text->setText(text);
    adjustSize();
}

void PopupNotice::setTextFont(const QFont &font)
{
    m_text->setFont(font);
    adjustSize();
}

QPoint PopupNotice::positionFor(const QRect &over, const QSize &size)
{
    // over carries left, top, right and bottom as the window's left + width
    // and top + height
    const int left = over.left();
    const int top = over.top();
    const int right = over.left() + over.width();
    const int bottom = over.top() + over.height();
    // A notice of 300 × 80 over a rectangle at (100, 50) of 800 × 600 goes to x = 100 + 400 - 150
    // + 2 = 352 and y = 50 + 300 - 40 = 310.
    return {left + (right - left) / 2 - size.width() / 2 + 2, top + (bottom - top) / 2 - size.height() / 2};
}

void PopupNotice::showOver(const QRect &over)
{
    adjustSize();
    move(positionFor(over, size()));
    show();
    // show() does nothing for a notice already visible, so it is brought to the front separately.
    raise();
}

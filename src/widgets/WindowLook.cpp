/*
 * Places and colours windows, paints a small icon, and builds or arranges ready-made buttons and
 * labels. The functions keep no state between calls. A widget made here belongs to the parent
 * passed in, while okCancelRow returns a layout that its caller must still place, as
 * layOutArticleDialog does.
 */
#include "widgets/WindowLook.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QWidget>

using namespace Qt::StringLiterals;

void centreOnScreen(QWidget *window)
{
    if (const QScreen *screen = window->screen()) {
        // The frame, title bar included, is what gets centred, because move() also places the
        // frame; the available area leaves out task bars.
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

void setBackground(QWidget *widget, const QColor &colour)
{
    // Without this a child widget would not paint the palette's window colour. The palette is
    // copied and changed in one role, so the other colours stay.
    widget->setAutoFillBackground(true);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, colour);
    widget->setPalette(pal);
}

QPixmap notePicture()
{
    QPixmap icon(16, 16);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setPen(QColor(0x80, 0x60, 0x00));
    p.setBrush(QColor(0xFF, 0xE0, 0x60));
    p.drawRect(2, 1, 11, 13);
    // Three lines, at y 4, 7 and 10, inside the sheet's outline.
    for (int y = 4; y <= 11; y += 3)
        p.drawLine(4, y, 11, y);
    return icon;
}

QToolButton *speedButton(const QString &name, const QString &text, const QString &hint, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setMinimumHeight(28);
    return b;
}

QLabel *articleBanner(QWidget *parent, int minimumHeight)
{
    auto *label = new QLabel(parent);
    label->setObjectName(u"PnArticle"_s);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMinimumHeight(minimumHeight);
    QFont font(u"Segoe UI Semibold"_s);
    font.setBold(true);
    font.setPixelSize(16);
    label->setFont(font);
    return label;
}

QPushButton *pushButton(const QString &name, const QString &text, int width, int height, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    // In a dialog push buttons are auto-default, so Enter in a line edit could click one.
    button->setAutoDefault(false);
    button->setMinimumSize(width, height);
    return button;
}

QHBoxLayout *okCancelRow(QPushButton *ok, QPushButton *cancel)
{
    auto *buttons = new QHBoxLayout;
    // The stretch comes first and takes the spare width, which pushes both buttons to the right.
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    return buttons;
}

void layOutArticleDialog(QWidget *dialog, QLabel *banner, QLayout *fields, QPushButton *ok, QPushButton *cancel)
{
    // The dialog must not have a layout yet, since Qt does not replace an existing one.
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(banner);
    layout->addLayout(fields);
    // Extra height goes here, between the fields and the buttons.
    layout->addStretch();
    layout->addLayout(okCancelRow(ok, cancel));
}

#include "widgets/KeyCaps.h"

#include <QGuiApplication>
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
    key->setStyleSheet(u"QToolButton { background: %1; border: none; } QToolButton:pressed { background: %2; }"_s.arg(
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
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setFocusPolicy(Qt::NoFocus);
    window->setAutoFillBackground(true);
    QPalette white = window->palette();
    white.setColor(QPalette::Window, Qt::white);
    window->setPalette(white);
}

void placeOnScreen(QWidget *window, QPoint position)
{
    window->adjustSize();
    QScreen *screen = QGuiApplication::screenAt(position);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        window->move(position);
        return;
    }
    const QRect area = screen->availableGeometry();
    const QSize size = window->frameSize().expandedTo(window->size());
    position.setX(std::clamp(position.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    position.setY(std::clamp(position.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    window->move(position);
}

void typeInto(QLineEdit *field, const QString &text)
{
    field->setText(text);
    field->end(false);
    emit field->textEdited(field->text());
}

} // namespace KeyCaps

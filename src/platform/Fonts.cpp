/*
 * Registers the substitutes with Qt before setting the application's font, so that font can
 * already resolve through them.
 */
#include "platform/Fonts.h"

#include <QFont>
#include <QGuiApplication>

void installDesignFonts()
{
    QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("Open Sans"));
    QFont::insertSubstitution(QStringLiteral("Segoe UI Semibold"), QStringLiteral("Open Sans Semibold"));
    QGuiApplication::setFont(QFont(QStringLiteral("Segoe UI"), 9));
}

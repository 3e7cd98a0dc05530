#include "platform/Fonts.h"

#include <QFont>
#include <QGuiApplication>

void installDesignFonts()
{
    QFont::insertSubstitution(QString::fromLatin1(Fonts::kDesignFamily), QStringLiteral("Open Sans"));
    QFont::insertSubstitution(QString::fromLatin1(Fonts::kDesignSemibold), QStringLiteral("Open Sans Semibold"));
    QGuiApplication::setFont(QFont(QString::fromLatin1(Fonts::kDesignFamily), 9));
}

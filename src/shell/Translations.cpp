/*
 * Sets the default locale first, so dates and numbers are Mexican Spanish even when the
 * translations fail to load. The translator belongs to the application, which must therefore
 * exist.
 */
#include "shell/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool installSpanish()
{
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

/*
 * Converts a font description into a Qt font and looks up a printer's position by name.
 */
#include "platform/Printing.h"

QFont PrintFont::toQFont() const
{
    QFont result(name);
    result.setPointSize(qMax(1, size));
    result.setBold(bold);
    result.setItalic(italic);
    return result;
}

int PrintingFacility::indexOf(const QString &name)
{
    if (name.trimmed().isEmpty())
        return -1;
    // The list is read afresh, so the index fits another printers() call only while the installed
    // printers stay the same.
    const QStringList installed = printers();
    for (qsizetype i = 0; i < installed.size(); ++i)
        if (installed.at(i).compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

/*
 * Checks texts against the characters the database can hold, either listing or dropping the
 * others, and words the refusal shown to the user.
 */
#include "data/StorableText.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace StorableText {

namespace {

// Latin-1 without its control characters (a note may keep a line break).
bool storable(char32_t c)
{
    // The gap from 0x7F to 0x9F holds control characters. ñ (0xF1) passes, while the euro sign
    // (0x20AC) lies above the range.
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF) || c == u'\n' || c == u'\r' || c == u'\t';
}

} // namespace

QString unstorable(const QString &text)
{
    QList<char32_t> found;
    // Works on whole code points, so an emoji counts as one character and not as two surrogate
    // halves.
    for (const char32_t c : text.toUcs4())
        if (!storable(c) && !found.contains(c))
            found.append(c);
    return QString::fromUcs4(found.constData(), found.size());
}

QString withoutUnstorable(const QString &text)
{
    QList<char32_t> kept;
    for (const char32_t c : text.toUcs4())
        if (storable(c))
            kept.append(c);
    return QString::fromUcs4(kept.constData(), kept.size());
}

QString refusal(const QString &field, const QString &characters)
{
    const QString which = field.isEmpty() ? u"El texto"_s : u"«%1»"_s.arg(field);
    return u"%1 tiene caracteres que no se pueden guardar: %2. Quítalos o usa letras, números y signos comunes."_s
        .arg(which, characters);
}

} // namespace StorableText

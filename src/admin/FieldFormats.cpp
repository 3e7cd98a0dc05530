#include "admin/FieldFormats.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace FieldFormats {

namespace {

bool matchesWhole(const QString &pattern, const QString &text)
{
    const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern));
    return whole.match(text).hasMatch();
}

} // namespace

QString postalCodeTyping()
{
    return u"\\d{0,5}"_s;
}

QString phoneTyping()
{
    return u"[0-9 +().-]*"_s;
}

QString postalCodeRefusal(const QString &text)
{
    if (text.isEmpty() || matchesWhole(u"\\d{5}"_s, text))
        return {};
    return u"El código postal son 5 dígitos."_s;
}

QString phoneRefusal(const QString &text)
{
    // at least the digits of a local number; the signs only to group them
    if (text.isEmpty() || (matchesWhole(phoneTyping(), text) && text.count(QRegularExpression(u"\\d"_s)) >= 7))
        return {};
    return u"El teléfono lleva al menos 7 dígitos, y solo números, espacios y los signos + - ( )."_s;
}

QString rfcRefusal(const QString &text)
{
    // three letters (a company) or four (a person), the date as yymmdd, and three letters or digits
    if (text.isEmpty() || matchesWhole(u"[A-ZÑ&]{3,4}\\d{2}(0[1-9]|1[0-2])(0[1-9]|[12]\\d|3[01])[A-Z0-9]{3}"_s, text))
        return {};
    return u"El RFC son 3 o 4 letras, la fecha (AAMMDD) y 3 letras o números, sin espacios ni guiones."_s;
}

} // namespace FieldFormats

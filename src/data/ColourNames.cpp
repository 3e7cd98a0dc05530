/*
 * Reads stored colour text into colours and ties them to positions in one fixed table. The table's
 * order is the index that names(), colourAt(), captionAt() and indexOf() share, so moving an entry
 * moves its name, colour and caption together. indexOf() reads the text with fromText() first and
 * then searches by colour, not by name.
 */
#include "data/ColourNames.h"

#include <QList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ColourNames {

namespace {

struct NamedColour
{
    QString name;
    // Red is in the high byte here, the reverse of the numbers fromText() reads: maroon is
    // 0x800000 in the table but "$000080" as text.
    QRgb rgb;
    QString caption; // as the user reads it
};

const QList<NamedColour> &namedColours()
{
    static const QList<NamedColour> colours = {
        {u"clBlack"_s, 0x000000, u"Negro"_s},
        {u"clMaroon"_s, 0x800000, u"Granate"_s},
        {u"clGreen"_s, 0x008000, u"Verde"_s},
        {u"clOlive"_s, 0x808000, u"Verde olivo"_s},
        {u"clNavy"_s, 0x000080, u"Azul marino"_s},
        {u"clPurple"_s, 0x800080, u"Morado"_s},
        {u"clTeal"_s, 0x008080, u"Verde azulado"_s},
        {u"clGray"_s, 0x808080, u"Gris"_s},
        {u"clSilver"_s, 0xC0C0C0, u"Plata"_s},
        {u"clRed"_s, 0xFF0000, u"Rojo"_s},
        {u"clLime"_s, 0x00FF00, u"Verde limón"_s},
        {u"clYellow"_s, 0xFFFF00, u"Amarillo"_s},
        {u"clBlue"_s, 0x0000FF, u"Azul"_s},
        {u"clFuchsia"_s, 0xFF00FF, u"Fucsia"_s},
        {u"clAqua"_s, 0x00FFFF, u"Turquesa"_s},
        {u"clWhite"_s, 0xFFFFFF, u"Blanco"_s},
        {u"clMoneyGreen"_s, 0xC0DCC0, u"Verde menta"_s},
        {u"clSkyBlue"_s, 0xA6CAF0, u"Azul cielo"_s},
        {u"clCream"_s, 0xFFFBF0, u"Crema"_s},
        {u"clMedGray"_s, 0xA0A0A4, u"Gris medio"_s},
    };
    return colours;
}

} // namespace

QString captionAt(qsizetype index)
{
    // value() gives a default entry for an index outside the table, so the caption is then empty.
    return namedColours().value(index).caption;
}

const QStringList &names()
{
    static const QStringList list = [] {
        QStringList names;
        for (const NamedColour &c : namedColours())
            names.append(c.name);
        return names;
    }();
    return list;
}

QColor colourAt(qsizetype index)
{
    // at() needs an index within the list; the -1 that indexOf() returns for no match ends here as
    // an invalid colour.
    if (index < 0 || index >= namedColours().size())
        return {};
    return QColor::fromRgb(namedColours().at(index).rgb);
}

QColor fromText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    for (const NamedColour &c : namedColours()) {
        if (t.compare(c.name, Qt::CaseInsensitive) == 0)
            return QColor::fromRgb(c.rgb);
    }
    QStringView digits(t);
    int base = 10;
    if (digits.startsWith(u'$')) {
        digits = digits.mid(1);
        base = 16;
    } else if (digits.startsWith(u"0x"_s, Qt::CaseInsensitive)) {
        digits = digits.mid(2);
        base = 16;
    }
    // toUInt would take a sign or inner blanks; only digits are a number here
    const bool onlyDigits = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [base](QChar c) {
        const bool decimal = c >= u'0' && c <= u'9';
        return decimal || (base == 16 && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')));
    });
    // A lone "$" or "0x" is refused here because no digits are left after the prefix.
    if (!onlyDigits)
        return {};
    bool ok = false;
    // A number too long for 64 bits clears ok, so it is refused instead of wrapping into range.
    // "$F0CAA6" splits into red A6, green CA and blue F0, the table's sky blue.
    const qulonglong value = digits.toULongLong(&ok, base);
    if (!ok || value > 0xFFFFFFu)
        return {};
    // blue in the high byte, red in the low byte
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

qsizetype indexOf(const QString &text)
{
    const QColor colour = fromText(text);
    if (!colour.isValid())
        return -1;
    const QList<NamedColour> &colours = namedColours();
    // Comparing colours lets a number find its entry: "255" reads as red and gives 9, as "clRed"
    // does.
    const auto found = std::find_if(colours.begin(), colours.end(),
                                    [&](const NamedColour &c) { return QColor::fromRgb(c.rgb) == colour; });
    return found == colours.end() ? -1 : qsizetype(found - colours.begin());
}

} // namespace ColourNames

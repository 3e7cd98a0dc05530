/*
 * Moves one station's row between the database and a Values, by position in both directions. load
 * takes the stored numbers as they are, except that an unknown kind reads as Driver; save brings
 * paper, dots, drawer pin and pulses within range before writing. save does not check the name, so
 * nameRefusal has to be asked first.
 */
#include "admin/ThisStation.h"

#include "data/Database.h"
#include "data/RowValues.h"

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace ThisStation {

namespace {

// Read by position: four station columns, then eight each for ticket, kitchen and bar, then three
// for the drawer. A column added or moved here shifts the indexes in load and printoutOf.
const auto kLoadSql =
    u"SELECT name, isTouch, isScrollWidthed, isStartUp, ticket, fontTicket, sizeTicket, isBoldTicket, "
    u"isItalicTicket, kindTicket, paperTicket, dotsTicket, kitchen, fontKitchen, sizeKitchen, isBoldKitchen, "
    u"isItalicKitchen, kindKitchen, paperKitchen, dotsKitchen, bar, fontBar, sizeBar, isBoldBar, isItalicBar, "
    u"kindBar, paperBar, dotsBar, drawerPin, drawerOnMs, drawerOffMs FROM stations WHERE id = :id"_s;
const auto kNameTakenSql = u"SELECT 1 FROM stations WHERE name = :name AND id <> :id"_s;
// The placeholders follow another order than kLoadSql: the printer and font columns of all three
// printouts come first, then kind, paper and dots of all three. save builds its list in this
// order, so the two must change together.
const auto kSaveSql = u"UPDATE stations SET name = :name, isTouch = :isTouch, isScrollWidthed = :isScrollWidthed, "
                      u"isStartUp = :isStartUp, ticket = :ticket, fontTicket = :fontTicket, sizeTicket = :sizeTicket, "
                      u"isBoldTicket = :isBoldTicket, isItalicTicket = :isItalicTicket, kitchen = :kitchen, "
                      u"fontKitchen = :fontKitchen, sizeKitchen = :sizeKitchen, isBoldKitchen = :isBoldKitchen, "
                      u"isItalicKitchen = :isItalicKitchen, bar = :bar, fontBar = :fontBar, sizeBar = :sizeBar, "
                      u"isBoldBar = :isBoldBar, isItalicBar = :isItalicBar, kindTicket = :kindTicket, "
                      u"paperTicket = :paperTicket, dotsTicket = :dotsTicket, kindKitchen = :kindKitchen, "
                      u"paperKitchen = :paperKitchen, dotsKitchen = :dotsKitchen, kindBar = :kindBar, "
                      u"paperBar = :paperBar, dotsBar = :dotsBar, drawerPin = :drawerPin, drawerOnMs = :drawerOnMs, "
                      u"drawerOffMs = :drawerOffMs WHERE id = :id"_s;

constexpr int kPrintoutColumns = 8;

// The eight columns of a printout from column first on.
Printout printoutOf(const TArrayOfVariant &row, qsizetype first)
{
    Printout printout;
    printout.printer = RowValues::toText(row, first);
    printout.font = RowValues::toText(row, first + 1);
    printout.size = int(RowValues::toInt(row, first + 2));
    printout.isBold = RowValues::toBool(row, first + 3);
    printout.isItalic = RowValues::toBool(row, first + 4);
    // Only the exact EscPos number selects ESC/POS; anything else falls back to the driver.
    printout.kind = RowValues::toInt(row, first + 5) == int(Kind::EscPos) ? Kind::EscPos : Kind::Driver;
    printout.paperMm = int(RowValues::toInt(row, first + 6));
    printout.dots = int(RowValues::toInt(row, first + 7));
    return printout;
}

void appendPrintout(QVariantList &params, const Printout &printout)
{
    params << printout.printer << printout.font << printout.size << printout.isBold << printout.isItalic;
}

void appendDriving(QVariantList &params, const Printout &printout)
{
    params << int(printout.kind) << printout.paperMm << printout.dots;
}

// Within what the stations' row takes: a paper it knows, whole bytes of
// dots, a pulse the printer can count.
int paperOrDefault(int paperMm)
{
    // A width not in kPapersMm becomes the first one: 70 is stored as 80.
    return std::find(std::begin(kPapersMm), std::end(kPapersMm), paperMm) != std::end(kPapersMm) ? paperMm
                                                                                                : kPapersMm[0];
}

int pulseMs(int ms)
{
    // Halving and doubling drops an odd millisecond, so 51 gives 50. The clamp then turns 0 or 1
    // into 2, and 600 into 510.
    return std::clamp(ms / 2 * 2, 2, kLongestPulseMs);
}

} // namespace

int usualDots(int paperMm)
{
    // Any width other than 58 gets the count for 80 mm.
    return paperMm == 58 ? 384 : 576;
}

std::optional<Values> load(Database &db, quint16 idStation)
{
    const TArrayOfVariant row = db.queryRow(kLoadSql, {idStation});
    if (!db.lastSucceeded() || row.isEmpty())
        return std::nullopt;
    Values values;
    values.name = RowValues::toText(row, 0);
    values.isTouch = RowValues::toBool(row, 1);
    values.isScrollWidthed = RowValues::toBool(row, 2);
    values.isStartUp = RowValues::toBool(row, 3);
    // The printouts start at columns 4, 12 and 20, which leaves 28, 29 and 30 for the drawer.
    values.ticket = printoutOf(row, 4);
    values.kitchen = printoutOf(row, 4 + kPrintoutColumns);
    values.bar = printoutOf(row, 4 + 2 * kPrintoutColumns);
    values.drawerPin = int(RowValues::toInt(row, 4 + 3 * kPrintoutColumns));
    values.drawerOnMs = int(RowValues::toInt(row, 5 + 3 * kPrintoutColumns));
    values.drawerOffMs = int(RowValues::toInt(row, 6 + 3 * kPrintoutColumns));
    return values;
}

std::optional<QString> nameRefusal(Database &db, quint16 idStation, const QString &name)
{
    // The trim serves only this test; the name is looked up untrimmed, just as save writes it.
    if (name.trimmed().isEmpty())
        return u"Nombre de equipo vacío."_s;
    if (!db.queryRow(kNameTakenSql, {name, idStation}).isEmpty())
        return u"Nombre de equipo ya existe."_s;
    return std::nullopt;
}

bool save(Database &db, quint16 idStation, const Values &values)
{
    QVariantList params{values.name, values.isTouch, values.isScrollWidthed, values.isStartUp};
    appendPrintout(params, values.ticket);
    appendPrintout(params, values.kitchen);
    appendPrintout(params, values.bar);
    // Works on a copy, so the caller's values stay as given and may differ from the stored row
    // until the next load.
    for (const Printout *printout : {&values.ticket, &values.kitchen, &values.bar}) {
        Printout driving = *printout;
        driving.paperMm = paperOrDefault(driving.paperMm);
        // Rounds down to a multiple of 8, then clamps: 580 gives 576, 60 gives 64 and 900 gives
        // 832. Both limits are multiples of 8 themselves, so the clamp cannot undo the rounding.
        driving.dots = std::clamp(driving.dots / 8 * 8, kFewestDots, kMostDots);
        appendDriving(params, driving);
    }
    // A pin other than 5 is stored as 2.
    params << (values.drawerPin == 5 ? 5 : 2) << pulseMs(values.drawerOnMs) << pulseMs(values.drawerOffMs);
    // The id goes last, for the WHERE at the end of kSaveSql.
    params << idStation;
    return db.execSQL(kSaveSql, params);
}

const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"this station", kLoadSql},
        {"station name taken", kNameTakenSql},
        {"save this station", kSaveSql},
    };
    return list;
}

} // namespace ThisStation

#include "admin/ThisStation.h"

#include "data/Database.h"
#include "data/RowValues.h"

using namespace Qt::StringLiterals;

namespace ThisStation {

namespace {

const auto kLoadSql = u"SELECT name, isTouch, isScrollWidthed, isStartUp, ticket, fontTicket, sizeTicket, "
                      u"isBoldTicket, isItalicTicket, kitchen, fontKitchen, sizeKitchen, isBoldKitchen, "
                      u"isItalicKitchen, bar, fontBar, sizeBar, isBoldBar, isItalicBar FROM stations WHERE id = :id"_s;
const auto kNameTakenSql = u"SELECT 1 FROM stations WHERE name = :name AND id <> :id"_s;
const auto kSaveSql = u"UPDATE stations SET name = :name, isTouch = :isTouch, isScrollWidthed = :isScrollWidthed, "
                      u"isStartUp = :isStartUp, ticket = :ticket, fontTicket = :fontTicket, sizeTicket = :sizeTicket, "
                      u"isBoldTicket = :isBoldTicket, isItalicTicket = :isItalicTicket, kitchen = :kitchen, "
                      u"fontKitchen = :fontKitchen, sizeKitchen = :sizeKitchen, isBoldKitchen = :isBoldKitchen, "
                      u"isItalicKitchen = :isItalicKitchen, bar = :bar, fontBar = :fontBar, sizeBar = :sizeBar, "
                      u"isBoldBar = :isBoldBar, isItalicBar = :isItalicBar WHERE id = :id"_s;

// The five columns of a printout from column first on.
Printout printoutOf(const TArrayOfVariant &row, qsizetype first)
{
    Printout printout;
    printout.printer = RowValues::toText(row, first);
    printout.font = RowValues::toText(row, first + 1);
    printout.size = int(RowValues::toInt(row, first + 2));
    printout.isBold = RowValues::toBool(row, first + 3);
    printout.isItalic = RowValues::toBool(row, first + 4);
    return printout;
}

void appendPrintout(QVariantList &params, const Printout &printout)
{
    params << printout.printer << printout.font << printout.size << printout.isBold << printout.isItalic;
}

} // namespace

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
    values.ticket = printoutOf(row, 4);
    values.kitchen = printoutOf(row, 9);
    values.bar = printoutOf(row, 14);
    return values;
}

std::optional<QString> nameRefusal(Database &db, quint16 idStation, const QString &name)
{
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

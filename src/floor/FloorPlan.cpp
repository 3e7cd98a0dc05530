#include "floor/FloorPlan.h"

#include "data/Database.h"
#include "data/Formats.h"
#include "data/Log.h"
#include "floor/TableAccounts.h"

using namespace Qt::StringLiterals;

namespace FloorPlan {

namespace {

const auto kTablesSql =
    u"SELECT t.id, t.description, t.isFree, t.x, t.y, COALESCE(t.id_userAsigned, 0), COALESCE(u.userName, '') "
    u"FROM tables t LEFT JOIN users u ON u.id = t.id_userAsigned WHERE NOT t.isDeleted AND t.isAvailable "
    u"ORDER BY t.id"_s;
const auto kSavePositionSql = u"UPDATE tables SET x = :x, y = :y WHERE id = :id"_s;

} // namespace

Floor load(Database &db)
{
    Floor floor;
    floor.showAssignedUsers = TableAccounts::openingOption(db) == 2;
    const QList<TArrayOfVariant> rows = db.queryRows(kTablesSql);
    for (const TArrayOfVariant &row : rows) {
        TTable table = TTable::fromFloorRow(row);
        db.log().appendRecord(table.toString());
        floor.tables.append(table);
    }
    return floor;
}

QString caption(const TTable &table, bool showAssignedUsers)
{
    if (showAssignedUsers && table.idUserAsigned > 0)
        return table.description + u"\n\r["_s + table.userAsigned + u']';
    return table.description;
}

QString countText(qsizetype tables)
{
    return QString::number(tables) + u' ' + Formats::plural(u"mesa"_s, tables);
}

bool savePositions(Database &db, const QList<Position> &positions)
{
    return db.unitOfWork(u"No se pudo guardar la ubicación de las mesas; quedó la anterior."_s, [&] {
        for (const Position &p : positions)
            db.execSQL(kSavePositionSql, {p.x, p.y, int(p.id)});
        return db.lastSucceeded();
    }) == Database::Work::Committed;
}

const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"tables of the plan", kTablesSql},
        {"save a table's position", kSavePositionSql},
    };
    return list;
}

} // namespace FloorPlan

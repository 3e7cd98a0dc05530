#include "floor/FloorPlan.h"

#include "data/Database.h"
#include "data/Formats.h"
#include "data/Log.h"
#include "data/RowValues.h"
#include "floor/TableAccounts.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace FloorPlan {

namespace {

// Each table with what its open accounts say: the open accounts come from
// their index (a few hundred on a busy night), each one's unsent items from
// its own items' index; nothing is read per table from the station.
const auto kTablesSql =
    u"SELECT t.id, t.description, t.isFree, t.x, t.y, COALESCE(t.id_userAsigned, 0), COALESCE(u.userName, ''), "
    u"COALESCE(o.accounts, 0), COALESCE(o.total, 0), "
    u"COALESCE(DATEDIFF(MINUTE FROM o.opened TO CURRENT_TIMESTAMP), 0), COALESCE(o.waiter, ''), "
    u"COALESCE(o.waiters, 0), COALESCE(o.unsent, 0) "
    u"FROM tables t LEFT JOIN users u ON u.id = t.id_userAsigned "
    u"LEFT JOIN (SELECT oa.id_table, COUNT(*) AS accounts, SUM(oa.total) AS total, MIN(oa.dateOpen) AS opened, "
    u"MIN(oa.waiter) AS waiter, COUNT(DISTINCT oa.id_user) AS waiters, MAX(oa.unsent) AS unsent "
    u"FROM (SELECT a.id_table, a.total, a.dateOpen, a.id_user, w.userName AS waiter, "
    u"IIF(EXISTS(SELECT 1 FROM account_items i WHERE i.id_account = a.id AND i.id_kitchen IS NULL "
    u"AND i.id_bar IS NULL), 1, 0) AS unsent "
    u"FROM accounts a LEFT JOIN users w ON w.id = a.id_user WHERE a.isOpen) oa "
    u"GROUP BY oa.id_table) o ON o.id_table = t.id "
    u"WHERE NOT t.isDeleted AND t.isAvailable ORDER BY t.id"_s;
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
        floor.stories.append({int(RowValues::toInt(row, 7)), RowValues::toMoney(row, 8),
                              int(std::max<qint64>(0, RowValues::toInt(row, 9))), RowValues::toText(row, 10),
                              int(RowValues::toInt(row, 11)), RowValues::toInt(row, 12) != 0});
    }
    return floor;
}

QString elapsedText(int minutes)
{
    if (minutes < 60)
        return u"%1 min"_s.arg(minutes);
    return u"%1 h %2"_s.arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString waiterText(const TableStory &story)
{
    return story.waiters > 1 ? u"%1 +%2"_s.arg(story.waiter).arg(story.waiters - 1) : story.waiter;
}

QStringList storyLines(const TableStory &story)
{
    if (story.accounts == 0)
        return {};
    QStringList lines = {Formats::currency(story.total), elapsedText(story.minutesOpen) + u" · "_s + waiterText(story)};
    if (story.isUnsent)
        lines.append(u"sin enviar"_s);
    return lines;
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

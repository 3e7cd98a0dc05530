#include "floor/FloorPlan.h"

#include "data/Database.h"
#include "data/Formats.h"
#include "data/Log.h"
#include "data/RowValues.h"
#include "floor/TableAccounts.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace FloorPlan {

namespace {

const auto kTablesSql =
    u"SELECT t.id, t.description, t.isFree, t.x, t.y, COALESCE(t.id_userAsigned, 0), COALESCE(u.userName, '') "
    u"FROM tables t LEFT JOIN users u ON u.id = t.id_userAsigned WHERE NOT t.isDeleted AND t.isAvailable "
    u"ORDER BY t.id"_s;
// What the open accounts say, by table, for the whole floor at once: the
// open accounts from their index (isOpen = TRUE: a bare boolean leaves it
// unused), each one's unsent items from its own items alone (a test of
// id_kitchen IS NULL would let the engine add the range of every item never
// sent to the kitchen, years of them). Apart from the tables: joined to
// them, the engine ran the whole of it again for every table.
const auto kStoriesSql =
    u"SELECT oa.id_table, COUNT(*), SUM(oa.total), DATEDIFF(MINUTE FROM MIN(oa.dateOpen) TO CURRENT_TIMESTAMP), "
    u"MIN(oa.waiter), COUNT(DISTINCT oa.id_user), MAX(oa.unsent) "
    u"FROM (SELECT a.id_table, a.total, a.dateOpen, a.id_user, "
    u"(SELECT w.userName FROM users w WHERE w.id = a.id_user) AS waiter, "
    u"IIF(EXISTS(SELECT 1 FROM account_items i WHERE i.id_account = a.id AND COALESCE(i.id_kitchen, i.id_bar) IS NULL), "
    u"1, 0) AS unsent "
    u"FROM accounts a WHERE a.isOpen = TRUE) oa GROUP BY oa.id_table"_s;
const auto kSavePositionSql = u"UPDATE tables SET x = :x, y = :y WHERE id = :id"_s;

} // namespace

Floor load(Database &db)
{
    Floor floor;
    floor.showAssignedUsers = TableAccounts::openingOption(db) == 2;
    QHash<quint16, TableStory> stories;
    for (const TArrayOfVariant &row : db.queryRows(kStoriesSql))
        stories.insert(quint16(RowValues::toInt(row, 0)),
                       {int(RowValues::toInt(row, 1)), RowValues::toMoney(row, 2),
                        int(std::max<qint64>(0, RowValues::toInt(row, 3))), RowValues::toText(row, 4),
                        int(RowValues::toInt(row, 5)), RowValues::toInt(row, 6) != 0});
    const QList<TArrayOfVariant> rows = db.queryRows(kTablesSql);
    for (const TArrayOfVariant &row : rows) {
        TTable table = TTable::fromFloorRow(row);
        db.log().appendRecord(table.toString());
        floor.tables.append(table);
        floor.stories.append(stories.value(table.id));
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
        {"what the open accounts say", kStoriesSql},
        {"save a table's position", kSavePositionSql},
    };
    return list;
}

} // namespace FloorPlan

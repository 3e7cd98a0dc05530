/*
 * Loads, places, saves and deletes the tables of the floor. Single reads and updates run as plain
 * statements, while adding and deleting each run in a unit of work because they act on something
 * read just before: the positions taken, or whether the table is free. A new table's place comes
 * from freeSpot, which touches no database. In a TTable, id 0 means not stored yet and
 * idUserAsigned 0 means nobody.
 */
#include "admin/Tables.h"

#include "data/Database.h"
#include "data/Formats.h"
#include "data/Log.h"
#include "data/RowValues.h"

#include <QCollator>
#include <QRect>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Tables {

namespace {

const auto kUsersSql = u"SELECT id, userName FROM users WHERE NOT isDeleted ORDER BY userName"_s;
// COALESCE turns a missing user into 0, and assignedUser turns that 0 back into NULL on writing;
// the two have to agree.
const auto kListSql = u"SELECT id, description, isAvailable, COALESCE(id_userAsigned, 0) FROM tables "
                      u"WHERE NOT isDeleted ORDER BY description"_s;
const auto kDescriptionTakenSql =
    u"SELECT 1 FROM tables WHERE NOT isDeleted AND description = :description AND id <> :id"_s;
const auto kPositionsSql = u"SELECT x, y FROM tables WHERE NOT isDeleted"_s;
const auto kAddSql = u"INSERT INTO tables (description, isAvailable, x, y, id_userAsigned) "
                     u"VALUES (:description, :isAvailable, :x, :y, :idUserAsigned) RETURNING id"_s;
const auto kModifySql = u"UPDATE tables SET description = :description, isAvailable = :isAvailable, "
                        u"id_userAsigned = :idUserAsigned WHERE id = :id"_s;
const auto kIsFreeSql = u"SELECT isFree FROM tables WHERE id = :idTable"_s;
// WITH LOCK holds the row until the transaction ends, so isFree cannot change between this read
// and the delete mark.
const auto kLockSql = u"SELECT isFree FROM tables WHERE id = :idTable WITH LOCK"_s;
const auto kDeleteSql = u"UPDATE tables SET isDeleted = true WHERE id = :id"_s;

const auto kDeleteFailed = u"No se pudo eliminar la mesa; quedó como estaba."_s;
const auto kAddFailed = u"No se pudo agregar la mesa."_s;

constexpr int kFloorWidth = 900;
constexpr int kGrid = 10;

// No user assigned is NULL in the row.
QVariant assignedUser(const TTable &table)
{
    return table.idUserAsigned == 0 ? QVariant() : QVariant(int(table.idUserAsigned));
}

} // namespace

QList<TUser> loadUsers(Database &db)
{
    QList<TUser> users;
    for (const TArrayOfVariant &row : db.queryRows(kUsersSql)) {
        users.append(TUser::fromLoginRow(row));
        db.log().appendRecord(users.constLast().toShortString());
    }
    return users;
}

QList<TTable> load(Database &db)
{
    QList<TTable> tables;
    for (const TArrayOfVariant &row : db.queryRows(kListSql))
        tables.append(TTable::fromEditorRow(row));
    // Sorted again here because plain text order puts "Mesa 10" before "Mesa 2"; numeric mode
    // compares the digits as numbers. The stable sort keeps the query's order for descriptions
    // that compare equal, such as two differing only in case.
    QCollator natural(Formats::locale());
    natural.setNumericMode(true);
    natural.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(tables.begin(), tables.end(), [&natural](const TTable &a, const TTable &b) {
        return natural.compare(a.description, b.description) < 0;
    });
    for (const TTable &table : std::as_const(tables))
        db.log().appendRecord(table.toShortString());
    return tables;
}

QPoint freeSpot(const QList<QPoint> &taken)
{
    // The width searched is never under 900 and grows to the right edge of the furthest table: one
    // at x 1000 gives 1080, so x is tried up to 1000.
    int right = kFloorWidth;
    for (const QPoint &corner : taken)
        right = std::max(right, corner.x() + kTableSide);
    const auto clear = [&taken](const QPoint &spot) {
        const QRect wanted(spot, QSize(kTableSide, kTableSide));
        for (const QPoint &corner : taken) {
            // The margin goes around the tables already there, so a new one may still touch the
            // floor's edge. A table at (0, 0) blocks pixels -10 to 89, so the next goes to (90,
            // 0). Ten fit in a row of 900, at x 0 to 810, and the eleventh goes to (0, 90).
            const QRect other = QRect(corner, QSize(kTableSide, kTableSide))
                                    .adjusted(-kTableMargin, -kTableMargin, kTableMargin, kTableMargin);
            if (wanted.intersects(other))
                return false;
        }
        return true;
    };
    // a floor has room below its last table in any case
    for (int y = 0;; y += kGrid)
        for (int x = 0; x + kTableSide <= right; x += kGrid)
            if (clear(QPoint(x, y)))
                return QPoint(x, y);
}

bool isDescriptionTaken(Database &db, const QString &description, qint32 idTable)
{
    return !db.queryRow(kDescriptionTakenSql, {description, idTable}).isEmpty();
}

std::optional<qint32> save(Database &db, const TTable &table)
{
    if (table.id == 0) {
        qint32 id = 0;
        const Database::Work work = db.unitOfWork(kAddFailed, [&] {
            QList<QPoint> taken;
            const QList<TArrayOfVariant> rows = db.queryRows(kPositionsSql);
            // Without this test a failed read would look like an empty floor and the table would
            // be placed at (0, 0), on top of any table there.
            if (!db.lastSucceeded())
                return false;
            for (const TArrayOfVariant &row : rows)
                taken.append(QPoint(int(RowValues::toInt(row, 0)), int(RowValues::toInt(row, 1))));
            const QPoint spot = freeSpot(taken);
            id = qint32(RowValues::toInt(
                db.queryValue(kAddSql, {table.description, table.isAvailable, spot.x(), spot.y(), assignedUser(table)})));
            return db.lastSucceeded() && id > 0;
        });
        // The id set inside the work counts only once it is committed.
        if (work != Database::Work::Committed)
            return std::nullopt;
        return id;
    }
    // x and y are not in the update, so editing a table leaves it where it stands on the floor.
    if (!db.execSQL(kModifySql, {table.description, table.isAvailable, assignedUser(table), int(table.id)}))
        return std::nullopt;
    return qint32(table.id);
}

bool isFree(Database &db, qint32 idTable)
{
    const QVariant free = db.queryValue(kIsFreeSql, {idTable});
    // The answer holds only for the moment of the read; remove asks again under the lock.
    return db.lastSucceeded() && RowValues::toBool(free);
}

Removal remove(Database &db, qint32 idTable)
{
    bool inUse = false;
    const Database::Work work = db.unitOfWork(kDeleteFailed, [&] {
        // Set again on each run of the block, so the result never rests on an earlier run. A table
        // in use and a database failure both return false, and this flag tells them apart below.
        inUse = false;
        const QVariant free = db.queryValue(kLockSql, {idTable});
        if (!db.lastSucceeded())
            return false;
        if (!RowValues::toBool(free)) {
            inUse = true;
            return false;
        }
        return db.execSQL(kDeleteSql, {idTable});
    });
    if (work == Database::Work::Committed)
        return Removal::Removed;
    return inUse ? Removal::HasOpenAccount : Removal::Failed;
}

const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"users to assign", kUsersSql},
        {"tables", kListSql},
        {"description taken", kDescriptionTakenSql},
        {"positions", kPositionsSql},
        {"add", kAddSql},
        {"modify", kModifySql},
        {"a table's isFree", kIsFreeSql},
        {"lock a table", kLockSql},
        {"delete", kDeleteSql},
    };
    return list;
}

} // namespace Tables

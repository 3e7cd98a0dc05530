/*
 * Lists the registered devices, writes the alias and authorisation of one, and deletes one. No
 * statement here inserts a row. save does not look for a repeated alias, so isAliasTaken is asked
 * before it. mark sums the table up in a short text, which a caller compares with the one it had
 * to learn whether load is worth running again.
 */
#include "admin/Devices.h"

#include "data/Database.h"
#include "data/Formats.h"
#include "data/Log.h"
#include "data/RowValues.h"

using namespace Qt::StringLiterals;

QString TDevice::toString() const
{
    return u"TDevice: {\"id\": "_s + QString::number(id) + u", \"mark\": \"" + mark + u"\", \"model\": \"" + model +
           u"\", \"codeDevice\": \"" + codeDevice + u"\", \"alias\": \"" + alias + u"\", \"isAuthorized\": " +
           Formats::boolText(isAuthorized) + u"}";
}

namespace Devices {

namespace {

const auto kListSql = u"SELECT id, mark, model, codeDevice, aliasDevice, isAuthorized FROM devices ORDER BY mark"_s;
// Several devices may have no alias, so an empty one never matches; the last condition leaves out
// the device being edited.
const auto kAliasTakenSql =
    u"SELECT 1 FROM devices WHERE aliasDevice = :aliasDevice AND aliasDevice <> '' AND id <> :id"_s;
const auto kModifySql = u"UPDATE devices SET aliasDevice = :aliasDevice, isAuthorized = :isAuthorized WHERE id = :id"_s;
const auto kDeleteSql = u"DELETE FROM devices WHERE id = :id"_s;
// On an empty table MAX and SUM are null, and COALESCE turns them into 0. Devices 1, 2 and 5 with
// two authorized give 3, 5 and 2; deleting the one not authorized changes the count even if the
// other two stay. Aliases are not part of it.
const auto kMarkSql = u"SELECT COUNT(*), COALESCE(MAX(id), 0), "
                      u"COALESCE(SUM(CASE WHEN isAuthorized THEN 1 ELSE 0 END), 0) FROM devices"_s;

} // namespace

QString aliasTaken(const QString &alias)
{
    return u"El alias \"%1\" ya existe"_s.arg(alias);
}

QList<TDevice> load(Database &db)
{
    QList<TDevice> devices;
    for (const TArrayOfVariant &row : db.queryRows(kListSql)) {
        // The fields are filled by position, so the columns of kListSql must keep the order of
        // TDevice.
        const TDevice device{qint32(RowValues::toInt(row, 0)), RowValues::toText(row, 1), RowValues::toText(row, 2),
                             RowValues::toText(row, 3),        RowValues::toText(row, 4), RowValues::toBool(row, 5)};
        db.log().appendRecord(device.toString());
        devices.append(device);
    }
    return devices;
}

bool isAliasTaken(Database &db, const QString &alias, qint32 idDevice)
{
    return !db.queryRow(kAliasTakenSql, {alias, idDevice}).isEmpty();
}

bool save(Database &db, const TDevice &device)
{
    // Brand, model and code in the device passed are ignored; only the row's alias and
    // authorisation change.
    return db.execSQL(kModifySql, {device.alias, device.isAuthorized, device.id});
}

bool remove(Database &db, qint32 idDevice)
{
    return db.execSQL(kDeleteSql, {idDevice});
}

QString mark(Database &db)
{
    // asked by a timer: a failure waits for the next time, without a box
    const Database::Quiet quiet(db);
    const TArrayOfVariant row = db.queryRow(kMarkSql);
    // A failure gives an empty text, which differs from the "0:0:0" of a table without devices.
    // The size is checked because three columns are read below.
    if (!db.lastSucceeded() || row.size() < 3)
        return {};
    return u"%1:%2:%3"_s.arg(RowValues::toInt(row, 0)).arg(RowValues::toInt(row, 1)).arg(RowValues::toInt(row, 2));
}

const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"devices", kListSql},
        {"alias taken", kAliasTakenSql},
        {"modify", kModifySql},
        {"delete", kDeleteSql},
        {"the devices' mark", kMarkSql},
    };
    return list;
}

} // namespace Devices

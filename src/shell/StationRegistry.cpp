/*
 * Finds this PC's row by its station code and copies it into the shared session. Registering is a
 * load, an insert when nothing was found, and a second load.
 */
#include "shell/StationRegistry.h"

#include "data/Database.h"
#include "data/Session.h"
#include "shell/StationCode.h"

using namespace Qt::StringLiterals;

namespace StationRegistry {

namespace {

const auto kLoadSql = u"SELECT id, name, isTouch, isScrollWidthed FROM stations WHERE code = :code"_s;
const auto kRegisterSql = u"INSERT INTO stations(name, code) VALUES(:name, :code)"_s;

} // namespace

std::optional<StationInfo> load(Database &db, TSession &session)
{
    const std::optional<QString> code = stationCode(session.processorId);
    if (!code)
        throw InvalidProcessorId{session.processorId};
    // Stored before the query, because registerStation() inserts this value when no row is found.
    session.stationCode = *code;
    const TArrayOfVariant row = db.queryRow(kLoadSql, {*code});
    // The four columns are read by position, in the order of kLoadSql; a shorter row counts as no
    // station.
    if (row.size() < 4)
        return std::nullopt;
    StationInfo info;
    info.id = quint16(row.at(0).toUInt());
    info.name = row.at(1).toString();
    info.isTouch = row.at(2).toBool();
    info.isScrollWidthed = row.at(3).toBool();
    session.idPc = info.id;
    session.isTouch = info.isTouch;
    session.isScrollWidthed = info.isScrollWidthed;
    return info;
}

std::optional<StationInfo> registerStation(Database &db, TSession &session, const QString &computerName)
{
    std::optional<StationInfo> info = load(db, session);
    // A session that already has an idPc gets no new row, even when its code was not found.
    if (info || session.idPc != 0)
        return info;
    db.execSQL(kRegisterSql, {computerName, session.stationCode});
    // Reading the row back brings the id that the insert did not supply.
    return load(db, session);
}

const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"load station", kLoadSql},
        {"register station", kRegisterSql},
    };
    return list;
}

} // namespace StationRegistry

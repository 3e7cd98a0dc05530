/*
 * Moves the establishment's rules between the one row of config and a Values, and lists the
 * services that can be the default. Only position ties the columns of kLoadSql to the indexes in
 * load(), so a new column has to be added to both at the same place. checkPhoneServer() needs no
 * database and save() does not call it, so a caller runs it first and saves only when its text is
 * empty.
 */
#include "admin/GeneralSettings.h"

#include "data/Database.h"
#include "data/RowValues.h"

#include <QHostAddress>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace GeneralSettings {

namespace {

const auto kLoadSql = u"SELECT FIRST(1) optionOpeningAccount, isShowButtonCancelAccount, isShowButtonEditItem, "
                      u"isShowButtonRemoveItem, isAskVoidReason, isPhoneServerOn, phoneServerPort, "
                      u"phoneServerAddress, oneTapAdd, COALESCE(id_defaultService, 0) FROM config"_s;
// There is no WHERE: the statement writes every row of config and relies on the table holding just
// one. The values in save() follow the order of these placeholders.
const auto kSaveSql = u"UPDATE config SET optionOpeningAccount = :iOption, isShowButtonCancelAccount = :isShowCancel, "
                      u"isShowButtonEditItem = :isShowEdit, isShowButtonRemoveItem = :isShowRemove, "
                      u"isAskVoidReason = :isAskVoidReason, isPhoneServerOn = :isPhoneServerOn, "
                      u"phoneServerPort = :phoneServerPort, phoneServerAddress = :phoneServerAddress, "
                      u"oneTapAdd = :oneTapAdd, id_defaultService = :idDefaultService"_s;
const auto kServicesSql = u"SELECT id, description FROM services ORDER BY description"_s;

} // namespace

std::optional<Values> load(Database &db)
{
    // A config table without a row counts as a failed read, so the caller never mistakes the
    // defaults of Values for stored rules.
    const TArrayOfVariant row = db.queryRow(kLoadSql);
    if (!db.lastSucceeded() || row.isEmpty())
        return std::nullopt;
    Values values;
    values.optionOpeningAccount = int(RowValues::toInt(row, 0));
    values.showButtons = {RowValues::toBool(row, 1), RowValues::toBool(row, 2), RowValues::toBool(row, 3)};
    values.isAskVoidReason = RowValues::toBool(row, 4);
    values.isPhoneServerOn = RowValues::toBool(row, 5);
    values.phoneServerPort = int(RowValues::toInt(row, 6));
    values.phoneServerAddress = RowValues::toText(row, 7);
    values.oneTapAdd = int(RowValues::toInt(row, 8));
    values.idDefaultService = qint32(RowValues::toInt(row, 9));
    return values;
}

QList<std::pair<qint32, QString>> services(Database &db)
{
    QList<std::pair<qint32, QString>> list;
    for (const TArrayOfVariant &row : db.queryRows(kServicesSql))
        list.append({qint32(RowValues::toInt(row, 0)), RowValues::toText(row, 1)});
    return list;
}

QString checkPhoneServer(const Values &values)
{
    // The port is checked even while the server is off: 0 and 65536 are refused, 1 and 65535 pass.
    if (values.phoneServerPort < 1 || values.phoneServerPort > 65535)
        return u"El puerto debe estar entre 1 y 65535."_s;
    const QString address = values.phoneServerAddress.trimmed();
    if (!address.isEmpty() && QHostAddress(address).isNull())
        return u"La dirección \"%1\" no es una dirección IP."_s.arg(address);
    // every interface would expose the waiters' logins to any network the machine is on
    if (QHostAddress(address) == QHostAddress(QHostAddress::AnyIPv4) ||
        QHostAddress(address) == QHostAddress(QHostAddress::AnyIPv6))
        return u"Elige la dirección de una sola red, no todas."_s;
    // Only a server that is switched on needs an address; switched off, an empty one may be
    // stored.
    if (values.isPhoneServerOn && address.isEmpty())
        return u"Escribe la dirección en la que escucha el servidor de teléfonos."_s;
    return {};
}

bool save(Database &db, const Values &values)
{
    // oneTapAdd is forced into 0 to 2, so 5 is stored as 2 and -1 as 0. Service 0 is written as
    // NULL, which COALESCE in kLoadSql turns back into 0.
    return db.execSQL(kSaveSql, {values.optionOpeningAccount, values.showButtons.isShowButtonCancelAccount,
                                 values.showButtons.isShowButtonEditItem, values.showButtons.isShowButtonRemoveItem,
                                 values.isAskVoidReason, values.isPhoneServerOn, values.phoneServerPort,
                                 values.phoneServerAddress.trimmed(), std::clamp(values.oneTapAdd, 0, 2),
                                 values.idDefaultService == 0 ? QVariant() : QVariant(values.idDefaultService)});
}

const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"general settings", kLoadSql},
        {"save general settings", kSaveSql},
        {"services for the default", kServicesSql},
    };
    return list;
}

} // namespace GeneralSettings

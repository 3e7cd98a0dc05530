#include "admin/GeneralSettings.h"

#include "data/Database.h"
#include "data/RowValues.h"

using namespace Qt::StringLiterals;

namespace GeneralSettings {

namespace {

const auto kLoadSql = u"SELECT FIRST(1) optionOpeningAccount, isShowButtonCancelAccount, isShowButtonEditItem, "
                      u"isShowButtonRemoveItem, isAskVoidReason FROM config"_s;
const auto kSaveSql = u"UPDATE config SET optionOpeningAccount = :iOption, isShowButtonCancelAccount = :isShowCancel, "
                      u"isShowButtonEditItem = :isShowEdit, isShowButtonRemoveItem = :isShowRemove, "
                      u"isAskVoidReason = :isAskVoidReason"_s;

} // namespace

std::optional<Values> load(Database &db)
{
    const TArrayOfVariant row = db.queryRow(kLoadSql);
    if (!db.lastSucceeded() || row.isEmpty())
        return std::nullopt;
    Values values;
    values.optionOpeningAccount = int(RowValues::toInt(row, 0));
    values.showButtons = {RowValues::toBool(row, 1), RowValues::toBool(row, 2), RowValues::toBool(row, 3)};
    values.isAskVoidReason = RowValues::toBool(row, 4);
    return values;
}

bool save(Database &db, const Values &values)
{
    return db.execSQL(kSaveSql, {values.optionOpeningAccount, values.showButtons.isShowButtonCancelAccount,
                                 values.showButtons.isShowButtonEditItem, values.showButtons.isShowButtonRemoveItem,
                                 values.isAskVoidReason});
}

const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"general settings", kLoadSql},
        {"save general settings", kSaveSql},
    };
    return list;
}

} // namespace GeneralSettings

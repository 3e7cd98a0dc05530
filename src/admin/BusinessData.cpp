/*
 * Reads and writes the single row of config that holds the business's texts and logo. The logo has
 * statements of its own, so the texts can be saved without touching it. save() runs both writes in
 * one unit of work, whose body reports by its return value whether to commit.
 */
#include "admin/BusinessData.h"

#include "data/Database.h"
#include "data/Formats.h"
#include "data/Log.h"
#include "data/RowValues.h"

using namespace Qt::StringLiterals;

QString TBusiness::toString() const
{
    return u"TBusiness:{\"businessName\":\""_s + businessName + u"\",\"streetAndNumber\":\"" + streetAndNumber +
           u"\",\"suburb\":\"" + suburb + u"\",\"cp\":\"" + cp + u"\",\"town\":\"" + town + u"\",\"rfc\":\"" + rfc +
           u"\",\"phone\":\"" + phone + u"\", \"isLogo\":" + Formats::boolText(!logo.isEmpty()) + u"}";
}

namespace BusinessData {

namespace {

// load() reads these columns by position, so their order must match its indexes 0 to 6.
const auto kTextsSql = u"SELECT FIRST(1) businessName, streetAndNumber, suburb, cp, town, rfc, phone FROM config"_s;
const auto kLogoSql = u"SELECT FIRST(1) logo FROM config"_s;
// There is no WHERE clause: the statement relies on config having one row. The values in save()
// follow the order of these placeholders.
const auto kSaveTextsSql = u"UPDATE config SET businessName = :businessName, streetAndNumber = :streetAndNumber, "
                           u"suburb = :suburb, cp = :cp, town = :town, rfc = :rfc, phone = :phone"_s;
const auto kSaveLogoSql = u"UPDATE config SET logo = :logo"_s;

const auto kSaveFailed = u"No se pudieron guardar los datos del negocio; quedaron como estaban."_s;

} // namespace

TBusiness load(Database &db)
{
    const TArrayOfVariant row = db.queryRow(kTextsSql);
    TBusiness business;
    business.businessName = RowValues::toText(row, 0);
    business.streetAndNumber = RowValues::toText(row, 1);
    business.suburb = RowValues::toText(row, 2);
    business.cp = RowValues::toText(row, 3);
    business.town = RowValues::toText(row, 4);
    business.rfc = RowValues::toText(row, 5);
    business.phone = RowValues::toText(row, 6);
    business.logo = db.queryValue(kLogoSql).toByteArray();
    // The record says only whether there is a logo, so the picture's bytes stay out of the log.
    db.log().appendRecord(business.toString());
    return business;
}

bool save(Database &db, const TBusiness &business, const std::optional<QByteArray> &logo)
{
    const Database::Work work = db.unitOfWork(kSaveFailed, [&] {
        if (!db.execSQL(kSaveTextsSql, {business.businessName, business.streetAndNumber, business.suburb, business.cp,
                                        business.town, business.rfc, business.phone}))
            return false;
        // Three cases: no value keeps the stored logo, empty bytes clear it, and other bytes
        // replace it.
        if (!logo)
            return true;
        // null bytes store NULL, never an empty picture
        return db.writePicture(kSaveLogoSql, logo->isEmpty() ? QByteArray() : *logo);
    });
    return work == Database::Work::Committed;
}

const QList<SqlStatement> &statements()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const QList<SqlStatement> list = {
        {"business texts", kTextsSql},
        {"business logo", kLogoSql},
        {"save business texts", kSaveTextsSql},
        {"save business logo", kSaveLogoSql},
    };
    return list;
}

} // namespace BusinessData

/*
 * Reads and writes the menu's articles through the Database passed to each call, using the fixed
 * SQL texts below. Listing leaves the pictures out; loadPicture fetches one by id. save checks
 * neither the description nor the price, so isDescriptionTaken and readPrice belong before it.
 * Removing an article only sets a flag, which the list and the duplicate check respect, while
 * loadPicture reads by id regardless of it.
 */
#include "admin/Articles.h"

#include "data/Database.h"
#include "data/Formats.h"
#include "data/Log.h"
#include "data/RowValues.h"

using namespace Qt::StringLiterals;

namespace Articles {

namespace {

const auto kCategoriesSql = u"SELECT id, description FROM categories ORDER BY description"_s;
// The outer join keeps articles without a category, which come back with an empty name and -1.
// load reads the columns by position, so both must change together.
const auto kListSql =
    u"SELECT a.id, a.description, a.isAvailable, COALESCE(c.description, '') category, COALESCE(id_category, -1), "
    u"price FROM articles a LEFT JOIN categories c ON c.id = a.id_category WHERE NOT a.isDeleted AND "
    u"(a.description CONTAINING :txt OR COALESCE(c.description, '') CONTAINING :txt) ORDER BY a.description"_s;
const auto kPictureSql = u"SELECT image FROM articles WHERE id = :id"_s;
// The id test leaves out the article being edited, so keeping its own description is no clash. A
// new article has id 0, which save never accepts as a stored id.
const auto kTakenSql = u"SELECT 1 FROM articles WHERE NOT isDeleted AND description = :description and id <> :id"_s;
const auto kAddSql = u"INSERT INTO articles (description, isAvailable, id_category, price) "
                     u"VALUES (:description, :isAvailable, :id_category, :price) RETURNING id"_s;
const auto kModifySql = u"UPDATE articles SET description = :description, isAvailable = :isAvailable, "
                        u"id_category = :id_category, price = :price WHERE id = :id"_s;
const auto kWritePictureSql = u"UPDATE articles SET image = :image WHERE id = :id"_s;
const auto kDeleteSql = u"UPDATE articles SET isDeleted = true WHERE id = :id"_s;

const auto kSaveFailed = u"No se pudo guardar el artículo; quedó como estaba."_s;

} // namespace

QString Article::toString() const
{
    return u"TArticle: {\"id\": %1, \"description\": \"%2\", \"isAvailable\": %3, \"isDeleted\": False, "
           u"\"category\": \"%4\", \"idCategory\": %5, \"price\": %6}"_s.arg(id)
               .arg(description, Formats::boolText(isAvailable), category)
               .arg(idCategory)
               .arg(Formats::twoDecimals(price));
}

QList<Category> loadCategories(Database &db)
{
    QList<Category> categories;
    for (const TArrayOfVariant &row : db.queryRows(kCategoriesSql))
        categories.append({qint32(RowValues::toInt(row, 0)), RowValues::toText(row, 1)});
    return categories;
}

QList<Article> load(Database &db, const QString &search)
{
    const QList<TArrayOfVariant> rows = db.queryRows(kListSql, {search});
    QList<Article> articles;
    articles.reserve(rows.size());
    for (const TArrayOfVariant &row : rows) {
        articles.append({qint32(RowValues::toInt(row, 0)), RowValues::toText(row, 1), RowValues::toBool(row, 2),
                         RowValues::toText(row, 3), qint32(RowValues::toInt(row, 4)), RowValues::toMoney(row, 5)});
        db.log().appendRecord(articles.last().toString());
    }
    return articles;
}

QByteArray loadPicture(Database &db, qint32 idArticle)
{
    return db.queryValue(kPictureSql, {idArticle}).toByteArray();
}

bool isDescriptionTaken(Database &db, const QString &description, qint32 idArticle)
{
    return !db.queryRow(kTakenSql, {description, idArticle}).isEmpty();
}

std::optional<Money> readPrice(const QString &text)
{
    // Zero, negative and unreadable amounts are refused, and so is anything above the largest
    // storable one; that limit itself is accepted. priceRefusal must keep the same bounds, so that
    // it gives a reason exactly when this returns nothing.
    const std::optional<Money> price = Money::parse(text);
    if (!price || *price <= Money() || *price > Money::largestStored())
        return std::nullopt;
    return price;
}

QString priceRefusal(const QString &text)
{
    const std::optional<Money> price = Money::parse(text);
    if (!price || *price <= Money())
        return kInvalidPrice;
    return *price > Money::largestStored() ? kPriceTooLarge : QString();
}

std::optional<qint32> save(Database &db, const Article &article, const std::optional<QByteArray> &picture)
{
    qint32 id = article.id;
    // A negative id means no category and is stored as NULL, which kListSql turns back into -1.
    const QVariant category = article.idCategory < 0 ? QVariant() : QVariant(article.idCategory);
    const Database::Work work = db.unitOfWork(kSaveFailed, [&] {
        // Starts from the article's own id each time the work runs. Otherwise a repeated run would
        // find the id of an undone insert and try to update that row instead of adding it.
        id = article.id;
        // The order follows the placeholders that kAddSql and kModifySql share; the update appends
        // the id last, for its WHERE.
        const QVariantList values{article.description, article.isAvailable, category,
                                  QVariant::fromValue(article.price)};
        if (id == 0) {
            id = qint32(db.queryValue(kAddSql, values).toInt());
            // A null result converts to 0, so an insert that returned no id also fails the unit of
            // work.
            if (!db.lastSucceeded() || id <= 0)
                return false;
        } else if (!db.execSQL(kModifySql, values + QVariantList{id})) {
            return false;
        }
        // Without a picture the stored image stays untouched. Empty bytes are still a given
        // picture and are written.
        return !picture || db.writePicture(kWritePictureSql, *picture, {id});
    });
    if (work != Database::Work::Committed)
        return std::nullopt;
    return id;
}

bool remove(Database &db, qint32 idArticle)
{
    return db.execSQL(kDeleteSql, {idArticle});
}

const QList<SqlStatement> &statements()
{
    // Holds every SQL constant above under a label; a new statement needs its own entry.
    static const QList<SqlStatement> list = {
        {"categories", kCategoriesSql},      {"articles", kListSql}, {"picture", kPictureSql},
        {"description taken", kTakenSql},    {"add", kAddSql},       {"modify", kModifySql},
        {"write picture", kWritePictureSql}, {"delete", kDeleteSql},
    };
    return list;
}

} // namespace Articles

/*
 * Loads, saves and deletes categories together with their pictures, and words the refusal for one
 * that still has articles. save() and remove() do their work inside a unit of work whose body can
 * only answer true or false. What else the caller needs, the new id or the reason for a refusal,
 * leaves the body through captured variables. An id of 0 marks a category not stored yet.
 */
#include "admin/Categories.h"

#include "data/Database.h"
#include "data/Formats.h"
#include "data/RowValues.h"

using namespace Qt::StringLiterals;

TCategory::TCategory(qint32 id, const QString &description, const QString &color, bool isBar, bool isAvailable,
                     const QByteArray &image)
    : id(id), description(description), color(color), isBar(isBar), isAvailable(isAvailable), image(image)
{}

// The flags and the image keep whatever defaults their declarations give them.
TCategory::TCategory(qint32 id, const QString &description, const QString &color)
    : id(id), description(description), color(color)
{}

QString TCategory::toString() const
{
    return u"TCategory: {\"id\": "_s + QString::number(id) + u", \"description\": \"" + description +
           u"\", \"color\": \"" + color + u"\", \"isBar\": " + Formats::boolText(isBar) + u", \"isAvailable\": " +
           Formats::boolText(isAvailable) + u", \"isImage\": " + Formats::boolText(!image.isEmpty()) + u"}";
}

namespace Categories {

namespace {

const auto kListSql = u"SELECT id, description, color, isBar, isAvailable FROM categories ORDER BY description"_s;
const auto kPictureSql = u"SELECT image FROM categories WHERE id = :id"_s;
// Leaving out the category's own id lets it keep its description when modified; with id 0, a new
// category is compared with the stored ones.
const auto kDescriptionTakenSql = u"SELECT 1 FROM categories WHERE description = :description and id <> :id"_s;
const auto kAddSql = u"INSERT INTO categories (description, color, isBar, isAvailable) "
                     u"VALUES (:description, :color, :isBar, :isAvailable) RETURNING id"_s;
const auto kModifySql = u"UPDATE categories SET description = :description, color = :color, isBar = :isBar, "
                        u"isAvailable = :isAvailable WHERE id = :id"_s;
const auto kWritePictureSql = u"UPDATE categories SET image = :image WHERE id = :id"_s;
// Articles marked as deleted do not count as use.
const auto kInUseSql = u"SELECT COUNT(*) FROM articles WHERE id_category = :id AND NOT isDeleted"_s;
const auto kDeleteSql = u"DELETE FROM categories WHERE id = :id"_s;

const auto kSaveFailed = u"No se pudo guardar la categoría; quedó como estaba."_s;
const auto kDeleteFailed = u"No se pudo eliminar la categoría; quedó como estaba."_s;

} // namespace

// One article has its own singular sentence; any other count takes the plural, with the number
// formatted.
QString inUse(const QString &description, qint64 articles)
{
    if (articles == 1)
        return u"La categoría \"%1\" no se puede eliminar porque tiene 1 artículo. "
               u"Cámbielo de categoría o elimínelo primero."_s.arg(description);
    return u"La categoría \"%1\" no se puede eliminar porque tiene %2 artículos. "
           u"Cámbielos de categoría o elimínelos primero."_s.arg(description, Formats::number(articles));
}

QList<TCategory> load(Database &db)
{
    const QList<TArrayOfVariant> rows = db.queryRows(kListSql);
    QList<TCategory> categories;
    categories.reserve(rows.size());
    for (const TArrayOfVariant &row : rows) {
        const auto id = qint32(RowValues::toInt(row, 0));
        // Pictures are fetched one by one after the list, so 12 categories take 13 queries. The
        // NULL of a category without a picture becomes an empty byte array.
        const QByteArray image = db.queryValue(kPictureSql, {id}).toByteArray();
        categories.append({id, RowValues::toText(row, 1), RowValues::toText(row, 2), RowValues::toBool(row, 3),
                           RowValues::toBool(row, 4), image});
    }
    return categories;
}

bool isDescriptionTaken(Database &db, const QString &description, qint32 idCategory)
{
    // The query selects a constant 1, so a row coming back is itself the answer.
    return !db.queryRow(kDescriptionTakenSql, {description, idCategory}).isEmpty();
}

std::optional<qint32> save(Database &db, const TCategory &category, const std::optional<QByteArray> &picture)
{
    qint32 id = category.id;
    const Database::Work work = db.unitOfWork(kSaveFailed, [&] {
        // Set again inside the body, so that if it ran a second time it would not take the id of
        // an earlier insert for an existing category and update instead of adding.
        id = category.id;
        if (id == 0) {
            id = qint32(
                db.queryValue(kAddSql, {category.description, category.color, category.isBar, category.isAvailable})
                    .toInt());
            // A failed insert may leave no usable id, and toInt() gives 0 for a value it cannot
            // convert. Stopping here keeps the picture from being written to a row that does not
            // exist.
            if (!db.lastSucceeded() || id <= 0)
                return false;
        } else if (!db.execSQL(kModifySql,
                               {category.description, category.color, category.isBar, category.isAvailable, id})) {
            return false;
        }
        // No value leaves the stored picture alone, while empty bytes clear it. The id is the one
        // just inserted or the existing one, so the write below serves both cases.
        if (!picture)
            return true;
        // null bytes store NULL, never an empty picture
        return db.writePicture(kWritePictureSql, picture->isEmpty() ? QByteArray() : *picture, {id});
    });
    // An id handed out by an insert that was not committed must not reach the caller.
    if (work != Database::Work::Committed)
        return std::nullopt;
    return id;
}

qint64 articlesInUse(Database &db, qint32 idCategory)
{
    return RowValues::toInt(db.queryValue(kInUseSql, {idCategory}));
}

// Counts the articles again in the same unit of work as the delete, so the decision does not rest
// on a number the caller read earlier through articlesInUse().
Removal remove(Database &db, qint32 idCategory)
{
    bool used = false;
    const Database::Work work = db.unitOfWork(kDeleteFailed, [&] {
        used = false;
        const qint64 articles = RowValues::toInt(db.queryValue(kInUseSql, {idCategory}));
        // Without this check a count that failed could be taken for zero and lead on to the
        // delete.
        if (!db.lastSucceeded())
            return false;
        if (articles > 0) {
            // Refusing and failing both return false from the body; this flag is what tells InUse
            // from Failed afterwards. It is cleared at the start of the body so that it describes
            // the latest run.
            used = true;
            return false;
        }
        return db.execSQL(kDeleteSql, {idCategory});
    });
    if (work == Database::Work::Committed)
        return Removal::Removed;
    return used ? Removal::InUse : Removal::Failed;
}

const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"categories", kListSql},
        {"picture of a category", kPictureSql},
        {"description taken", kDescriptionTakenSql},
        {"add", kAddSql},
        {"modify", kModifySql},
        {"write picture", kWritePictureSql},
        {"articles using a category", kInUseSql},
        {"delete", kDeleteSql},
    };
    return list;
}

} // namespace Categories

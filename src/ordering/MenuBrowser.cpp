/*
 * Reads the categories and articles on sale, with their pictures on request, and remembers each
 * station's menu views. A list query brings only the stamp of a picture, its length and record
 * version; pictures with a matching stamp come from a cache, and the rest are read in batches. The
 * bytes are decoded when Picture::image is first called, and copies of a Picture share the result.
 * The cache and the two counters belong to the whole process and take no lock, so calls are
 * expected from one thread.
 */
#include "ordering/MenuBrowser.h"

#include "data/Database.h"
#include "data/RowValues.h"

#include <QBuffer>
#include <QCache>
#include <QHash>
#include <QImageReader>

using namespace Qt::StringLiterals;

namespace MenuBrowser {

namespace {

// Beyond this a stored picture is refused before it is decoded.
constexpr qint64 maxPicturePixels = 4096LL * 4096LL;
// The limit on the sum of the costs passed to cache().insert, which are given in bytes. QCache
// drops the least recently used pictures beyond it.
constexpr int cacheBytes = 32 * 1024 * 1024;
// Ids per IN list of the picture query.
constexpr qsizetype idsPerQuery = 50;

// The values form the upper half of cacheKey, so each table needs its own.
enum class Table : quint32 { Categories = 0, Articles = 1 };

// The length and the record version must stay columns 3 and 4, where stampOf reads them. The
// version changes when the row is updated, so a new picture of the same length is noticed as well.
const auto kCategoriesWithStampSql =
    u"SELECT id, description, color, OCTET_LENGTH(image), RDB$RECORD_VERSION FROM categories "
    u"WHERE isAvailable ORDER BY description"_s;
const auto kCategoriesSql = u"SELECT id, description, color FROM categories WHERE isAvailable ORDER BY description"_s;
// One category's articles, sorted once read: the category leads the ORDER BY
// so that no index matches it and the engine never walks the descriptions of
// the whole catalogue to put a few hundred in order.
const auto kArticlesWithStampSql =
    u"SELECT a.id, a.description, a.price, OCTET_LENGTH(a.image), a.RDB$RECORD_VERSION "
    u"FROM articles a WHERE NOT a.isDeleted AND a.isAvailable AND a.id_category = :idCategory "
    u"ORDER BY a.id_category, a.description"_s;
const auto kArticlesSql = u"SELECT a.id, a.description, a.price FROM articles a WHERE NOT a.isDeleted AND "
                          u"a.isAvailable AND a.id_category = :idCategory ORDER BY a.id_category, a.description"_s;
const auto kCategoryAvailableSql = u"SELECT 1 FROM categories WHERE isAvailable AND id = :id"_s;
// The join is there for isBar, which belongs to the category and not to the article.
const auto kChosenArticleSql =
    u"SELECT a.description, a.price, c.isBar FROM articles a JOIN categories c ON c.id = a.id_category "
    u"WHERE NOT a.isDeleted AND a.isAvailable AND a.id = :id"_s;
const auto kStoreCategoriesViewSql = u"UPDATE stations SET pageIndexCategories = :pageIndex WHERE id = :id"_s;
const auto kStoreArticlesViewSql = u"UPDATE stations SET pageIndexArticles = :pageIndex WHERE id = :id"_s;
const auto kViewsSql = u"SELECT pageIndexCategories, pageIndexArticles FROM stations WHERE id = :id"_s;
// Left open after the bracket; picturesSql adds the placeholders and closes it.
const auto kCategoryPicturesSql = u"SELECT id, image FROM categories WHERE id IN ("_s;
const auto kArticlePicturesSql = u"SELECT id, image FROM articles WHERE id IN ("_s;

// The picture query for count ids: "... WHERE id IN (:id0, :id1, ...)".
QString picturesSql(Table table, qsizetype count)
{
    // A count of 3 appends ":id0, :id1, :id2)". The count must be at least 1, because an empty IN
    // list is not valid SQL.
    QString sql = table == Table::Categories ? kCategoryPicturesSql : kArticlePicturesSql;
    for (qsizetype i = 0; i < count; ++i)
        sql += (i > 0 ? u", :id"_s : u":id"_s) + QString::number(i);
    sql += u')';
    return sql;
}

struct CachedPicture
{
    PictureStamp stamp;
    Picture picture;
};

QCache<quint32, CachedPicture> &cache()
{
    static QCache<quint32, CachedPicture> pictures(cacheBytes);
    return pictures;
}

qint64 readCount = 0;
qint64 decodedCount = 0;

quint32 cacheKey(Table table, quint16 id)
{
    // Ids have 16 bits, so the table number above them keeps equal ids apart: category 7 has the
    // key 7, article 7 has 65536 + 7 = 65543.
    return (quint32(table) << 16) | id;
}

// The pictures of the rows [id, stamp] of one list: from the cache when the
// stamp matches, the others read in as few queries as the IN lists allow.
QHash<quint16, Picture> cachedPictures(Database &db, Table table, const QList<std::pair<quint16, PictureStamp>> &rows)
{
    const QSize box = table == Table::Categories ? categoryPictureBox : articlePictureBox;
    // what a picture holds at most: its bytes until decoded, then at most a
    // box of 32-bit pixels
    const qsizetype decodedCost = qsizetype(box.width()) * box.height() * 4;
    QHash<quint16, Picture> result;
    QHash<quint16, PictureStamp> missing;
    for (const auto &[id, stamp] : rows) {
        if (stamp.length <= 0)
            continue; // no picture stored
        // The pointer belongs to the cache and may be gone after a later insert, so the picture is
        // copied out at once.
        const CachedPicture *cached = cache().object(cacheKey(table, id));
        if (cached && cached->stamp == stamp)
            result.insert(id, cached->picture);
        else
            missing.insert(id, stamp);
    }
    if (missing.isEmpty())
        return result;

    QList<quint16> ids = missing.keys();
    // QHash returns its keys in no fixed order; sorted, the same missing ids always form the same
    // batches.
    std::sort(ids.begin(), ids.end());
    // 120 missing ids give three queries, of 50, 50 and 20.
    for (qsizetype from = 0; from < ids.size(); from += idsPerQuery) {
        const qsizetype count = std::min(idsPerQuery, ids.size() - from);
        QVariantList params;
        for (qsizetype i = 0; i < count; ++i)
            params.append(int(ids.at(from + i)));
        for (const TArrayOfVariant &row : db.queryRows(picturesSql(table, count), params)) {
            const auto id = quint16(RowValues::toInt(row, 0));
            const QByteArray bytes = row.value(1).toByteArray();
            const Picture picture(bytes, box);
            ++readCount;
            result.insert(id, picture);
            // The cost cannot be raised later, when decoding replaces the bytes with pixels, so
            // the larger of the two is charged now. The result already has its own copy, so the
            // picture reaches the caller even if the cache drops it at once.
            cache().insert(cacheKey(table, id), new CachedPicture{missing.value(id), picture},
                           std::max(bytes.size(), decodedCost));
        }
    }
    return result;
}

PictureStamp stampOf(const TArrayOfVariant &row, qsizetype column)
{
    return {RowValues::toInt(row, column), RowValues::toInt(row, column + 1)};
}

} // namespace

// Nothing is decoded yet; the bytes and the box wait in the shared data until image() needs them.
Picture::Picture(const QByteArray &bytes, QSize box) : m_data(std::make_shared<Data>(Data{bytes, box, {}, false})) {}

QImage Picture::image() const
{
    if (!m_data)
        return {};
    // The flag is set even when decoding gives a null image, so a picture that cannot be read is
    // tried only once. The bytes are released because the image replaces them for every copy, the
    // cached one included.
    if (!m_data->decoded) {
        m_data->image = decodePicture(m_data->bytes, m_data->box);
        m_data->bytes = QByteArray();
        m_data->decoded = true;
        ++decodedCount;
    }
    return m_data->image;
}

// Any value other than Without brings the stamps, but only With goes on to fetch the pictures
// themselves.
QList<Category> loadCategories(Database &db, Pictures pictures)
{
    const QList<TArrayOfVariant> rows =
        db.queryRows(pictures == Pictures::Without ? kCategoriesSql : kCategoriesWithStampSql);
    QList<Category> categories;
    categories.reserve(rows.size());
    QList<std::pair<quint16, PictureStamp>> stamps;
    for (const TArrayOfVariant &row : rows) {
        const auto id = quint16(RowValues::toInt(row, 0));
        const PictureStamp stamp = pictures == Pictures::Without ? PictureStamp() : stampOf(row, 3);
        categories.append({id, RowValues::toText(row, 1), RowValues::toText(row, 2), stamp, Picture()});
        stamps.append({id, stamp});
    }
    if (pictures == Pictures::With) {
        const QHash<quint16, Picture> found = cachedPictures(db, Table::Categories, stamps);
        // A category without a stored picture is not in the hash and gets an empty Picture, whose
        // image() is null.
        for (Category &c : categories)
            c.picture = found.value(c.id);
    }
    return categories;
}

// Works as loadCategories does. Column 2 is the price here instead of the colour, so the stamp
// starts at column 3 in both lists.
QList<Article> loadArticles(Database &db, quint16 idCategory, Pictures pictures)
{
    const QList<TArrayOfVariant> rows =
        db.queryRows(pictures == Pictures::Without ? kArticlesSql : kArticlesWithStampSql, {int(idCategory)});
    QList<Article> articles;
    articles.reserve(rows.size());
    QList<std::pair<quint16, PictureStamp>> stamps;
    for (const TArrayOfVariant &row : rows) {
        const auto id = quint16(RowValues::toInt(row, 0));
        const PictureStamp stamp = pictures == Pictures::Without ? PictureStamp() : stampOf(row, 3);
        articles.append({id, RowValues::toText(row, 1), RowValues::toMoney(row, 2), stamp, Picture()});
        stamps.append({id, stamp});
    }
    if (pictures == Pictures::With) {
        const QHash<quint16, Picture> found = cachedPictures(db, Table::Articles, stamps);
        for (Article &a : articles)
            a.picture = found.value(a.id);
    }
    return articles;
}

bool isCategoryAvailable(Database &db, quint16 idCategory)
{
    return !db.queryRow(kCategoryAvailableSql, {int(idCategory)}).isEmpty();
}

// Builds a line that is not stored yet: id 0, quantity 1 and therefore an amount equal to the
// price, and 0 for both request ids because nothing has been sent. The result is empty when the
// article is deleted or unavailable.
std::optional<TAccountItem> itemForArticle(Database &db, quint16 idArticle, qint32 idAccount)
{
    const TArrayOfVariant row = db.queryRow(kChosenArticleSql, {int(idArticle)});
    if (row.isEmpty())
        return std::nullopt;
    const Money price = RowValues::toMoney(row, 1);
    return TAccountItem(0, idAccount, Money::fromInt(1), idArticle, RowValues::toText(row, 0), price, price, QString(),
                        RowValues::toBool(row, 2), 0, 0);
}

void storeCategoriesView(Database &db, quint16 idPc, int pageIndex)
{
    // The values follow the order of the placeholders in the statement: the index first, then the
    // station.
    db.execSQL(kStoreCategoriesViewSql, {pageIndex, int(idPc)});
}

void storeArticlesView(Database &db, quint16 idPc, int pageIndex)
{
    db.execSQL(kStoreArticlesViewSql, {pageIndex, int(idPc)});
}

Views loadViews(Database &db, quint16 idPc)
{
    const TArrayOfVariant row = db.queryRow(kViewsSql, {int(idPc)});
    // Views run from 0 to 2; a stored 2 is kept, while 3 or -1 falls back to 0.
    const auto view = [](qint64 index) { return index >= 0 && index <= 2 ? int(index) : 0; };
    return {view(RowValues::toInt(row, 0)), view(RowValues::toInt(row, 1))};
}

QImage decodePicture(const QByteArray &bytes, QSize box)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The buffer has no file name to go by, so the format is recognised from the bytes.
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (size.isValid()) {
        // Multiplied in 64 bits, since two large sides can overflow an int. Exactly 4096 by 4096
        // still passes.
        if (size.isEmpty() || qint64(size.width()) * size.height() > maxPicturePixels)
            return {};
        // JPEG can decode straight to a smaller size, much faster than in full
        const bool large = size.width() > box.width() * 2 || size.height() > box.height() * 2;
        // Twice the box leaves the smooth scaling below enough pixels to work with. For a box of
        // 100 by 100, a picture of 1000 by 500 is decoded at 200 by 100 and then reduced to 100 by
        // 50.
        if (large && reader.supportsOption(QImageIOHandler::ScaledSize))
            reader.setScaledSize(size.scaled(box * 2, Qt::KeepAspectRatio));
    }
    QImage picture;
    if (!reader.read(&picture) || picture.isNull())
        return {};
    // Skipped when the picture already fills the box in one direction. Smaller ones are enlarged:
    // 50 by 25 also becomes 100 by 50 in that box.
    if (picture.size() != picture.size().scaled(box, Qt::KeepAspectRatio))
        picture = picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
}

// The next load with pictures reads this one again. Pictures already handed out keep their own
// share of the data and stay usable.
void invalidateCategoryPicture(quint16 id)
{
    cache().remove(cacheKey(Table::Categories, id));
}

void invalidateArticlePicture(quint16 id)
{
    cache().remove(cacheKey(Table::Articles, id));
}

// Empties the cache for both tables; the two counters below keep their values.
void clearPictureCache()
{
    cache().clear();
}

// Counts rows read from the database, so pictures served by the cache leave it unchanged.
qint64 picturesRead()
{
    return readCount;
}

// Counts first calls of image(), failed decodings included; it stays behind picturesRead while
// pictures have been read but not yet shown.
qint64 picturesDecoded()
{
    return decodedCount;
}

// The list is built once, on the first call. The picture queries appear with one id and with a
// full batch, the two ends of what cachedPictures can ask for.
const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"available categories with picture stamps", kCategoriesWithStampSql},
        {"available categories", kCategoriesSql},
        {"articles of a category with picture stamps", kArticlesWithStampSql},
        {"articles of a category", kArticlesSql},
        {"category pictures, one id", picturesSql(Table::Categories, 1)},
        {"category pictures, a full list of ids", picturesSql(Table::Categories, idsPerQuery)},
        {"article pictures, one id", picturesSql(Table::Articles, 1)},
        {"article pictures, a full list of ids", picturesSql(Table::Articles, idsPerQuery)},
        {"category still available", kCategoryAvailableSql},
        {"chosen article", kChosenArticleSql},
        {"remember categories view", kStoreCategoriesViewSql},
        {"remember articles view", kStoreArticlesViewSql},
        {"menu views of this station", kViewsSql},
    };
    return list;
}

} // namespace MenuBrowser

#pragma once

#include "data/Money.h"
#include "data/Records.h"
#include "data/SqlStatement.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

class Database;

// The menu of "Cuenta y menú" without its widgets: the available categories,
// the articles of one category, the article a waiter chooses and the view
// each station last used on each side. A category's colour text reads as a
// colour through ColourNames.
//
// Pictures. Cards show at most a few dozen pixels of a picture that may be
// stored at any size, and the straightforward build reads and decodes every
// picture again, one query per row: 0.1 to 0.4 s for a category of 100
// articles with 96 x 96 PNGs (bench/README.md). So pictures stay in a
// process-wide cache keyed by table and id, and each list query also selects
// a stamp of the row: OCTET_LENGTH of the BLOB and the row's
// RDB$RECORD_VERSION (the transaction that wrote the row as it is now).
// Both come from the record and the BLOB's header: no picture bytes travel
// and none are read on the server. A row whose stamp equals the cached one
// reuses the cached picture; the pictures of all the other rows come in one
// query per 50 ids. Reading is cheap (500 pictures of 15 KB in about 10 ms)
// but decoding is not (about 0.3 ms each), so a picture is decoded, and
// scaled to its card, only when first asked for: a card asks when it is
// first painted, and a category of 500 articles decodes the few dozen on
// screen. The cache keeps the decoded picture in place of the bytes.
// Any write to the row, from any station, changes its record version, so a
// replaced picture is never missed, even one of the same length (a BMP of
// the same dimensions), which a length check alone would miss; a write that
// leaves the picture alone (a new price) only costs that row a re-read. A
// hash of the bytes (HASH(image)) would avoid that re-read but makes the
// server read every BLOB at every build, which doubled the warm query time.
// Editors of this station may also call the invalidate functions after
// writing a picture.
// A picture that cannot be decoded is remembered as "no picture" under its
// stamp, so it is neither read nor decoded again until the row changes.
// The cache is bounded (about 32 MB of read and scaled pictures) and, like
// the rest of the program, used from the user-interface thread only.
namespace MenuBrowser {

// The room a picture gets on a card: the card less its frame and the labels.
inline constexpr QSize categoryPictureBox{86, 76};
inline constexpr QSize articlePictureBox{86, 86};

// What the server says about a row's stored picture without sending it: the
// length of the BLOB (0: none) and the transaction that wrote the row as it
// is now. Both zero for rows read without pictures.
struct PictureStamp
{
    qint64 length = 0;
    qint64 version = 0;
    friend bool operator==(const PictureStamp &, const PictureStamp &) = default;
};

// A stored picture as read, decoded and scaled to fit its box at the first
// call of image(), then kept decoded. Copies share the picture and its
// decoding; a picture read under another stamp is another Picture.
class Picture
{
public:
    Picture() = default;
    Picture(const QByteArray &bytes, QSize box);

    // Whether a picture is stored; it may still fail to decode.
    bool isStored() const { return bool(m_data); }
    // Null when none is stored or it cannot be decoded.
    QImage image() const;

private:
    struct Data
    {
        QByteArray bytes; // released once decoded
        QSize box;
        QImage image;
        bool decoded = false;
    };
    std::shared_ptr<Data> m_data;
};

// Rows compare as read: their pictures by their stamps.
struct Category
{
    quint16 id = 0;
    QString description;
    QString colour;
    PictureStamp stamp;
    Picture picture; // scaled to fit categoryPictureBox
    friend bool operator==(const Category &a, const Category &b)
    {
        return a.id == b.id && a.stamp == b.stamp && a.description == b.description && a.colour == b.colour;
    }
};

struct Article
{
    quint16 id = 0;
    QString description;
    Money price;
    PictureStamp stamp;
    Picture picture; // scaled to fit articlePictureBox
    friend bool operator==(const Article &a, const Article &b)
    {
        return a.id == b.id && a.stamp == b.stamp && a.price == b.price && a.description == b.description;
    }
};

// With: read and decoded (through the cache); Stamps: only whether there is
// one and its stamp; Without: nothing of them.
enum class Pictures { With, Stamps, Without };

// Available categories by description.
QList<Category> loadCategories(Database &db, Pictures pictures = Pictures::With);
// Available, not deleted articles of a category by description.
QList<Article> loadArticles(Database &db, quint16 idCategory, Pictures pictures = Pictures::With);
bool isCategoryAvailable(Database &db, quint16 idCategory);

// onClickArticle's read: a new account item for the shown account (id 0,
// qty 1, the current price as price and amount, the category's isBar).
// Nothing when the article is gone or unavailable; the caller then shows
// "Artículo no disponible.".
std::optional<TAccountItem> itemForArticle(Database &db, quint16 idArticle, qint32 idAccount);

// The view of each side this station last used (0 "Imagenes", 1 "Lista",
// 2 "Mosaicos").
void storeCategoriesView(Database &db, quint16 idPc, int pageIndex);
void storeArticlesView(Database &db, quint16 idPc, int pageIndex);
struct Views
{
    int categories = 0;
    int articles = 0;
};
// Views out of range read as 0; an unknown station gives {0, 0}.
Views loadViews(Database &db, quint16 idPc);

// A picture as stored in a BLOB (PNG, BMP, JPEG or GIF, recognised by its
// content) scaled proportionally to fit box; null when it cannot be decoded
// or claims absurd dimensions.
QImage decodePicture(const QByteArray &bytes, QSize box);

// For editors that have just written a picture, and for tests and the
// benchmark (clearPictureCache).
void invalidateCategoryPicture(quint16 id);
void invalidateArticlePicture(quint16 id);
void clearPictureCache();
// Pictures read (cache misses) and decoded since the start, for tests and the
// benchmark.
qint64 picturesRead();
qint64 picturesDecoded();

// The statements of the calls above; the picture query, whose IN list grows
// with the ids asked for, once with one id and once with a full list.
const QList<SqlStatement> &statements();

} // namespace MenuBrowser

#pragma once

#include "data/Money.h"
#include "data/SqlStatement.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class Database;

// The articles of the menu as their editor keeps them. Widget-free;
// TFrArticles shows it.
namespace Articles {

// An article as listed; its picture is read apart, only for the article
// shown (reading 20,000 pictures to list their names would take seconds).
struct Article
{
    qint32 id = 0;
    QString description;
    bool isAvailable = true;
    QString category;       // empty without one
    qint32 idCategory = -1; // -1 without one
    Money price;

    // The log's text form; isImage is not known while listing.
    QString toString() const;
};

struct Category
{
    qint32 id = 0;
    QString description;
};

inline const QString kEmptyDescription = QStringLiteral("Descripción vacía.");
inline const QString kDescriptionTaken = QStringLiteral("La descripción ya existe.");
inline const QString kInvalidPrice = QStringLiteral("Precio no válido");
inline const QString kPriceTooLarge = QStringLiteral("Importe demasiado grande.");

// Every category, by description, for the drop-down.
QList<Category> loadCategories(Database &db);
// The articles not deleted whose description or category contains the text
// (any letter case; everything for an empty text), by description.
QList<Article> load(Database &db, const QString &search);
// One article's stored picture (empty when none).
QByteArray loadPicture(Database &db, qint32 idArticle);

// Another article not deleted has the description.
bool isDescriptionTaken(Database &db, const QString &description, qint32 idArticle);
// A price as typed: above zero and within what an account stores, or nothing.
std::optional<Money> readPrice(const QString &text);
// Why a typed price is refused (kInvalidPrice, kPriceTooLarge); empty when it is not.
QString priceRefusal(const QString &text);

// Adds (id 0) or modifies an article, and stores its picture when given
// (empty bytes store none), as one unit of work. Its id, or nothing when the
// database failed (its box was shown).
std::optional<qint32> save(Database &db, const Article &article, const std::optional<QByteArray> &picture);
// Marks it deleted: it leaves the menu, its past orders keep it.
bool remove(Database &db, qint32 idArticle);

const QList<SqlStatement> &statements();

} // namespace Articles

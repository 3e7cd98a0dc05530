#pragma once

#include "data/SqlStatement.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class Database;

// A category of the menu as the categories editor keeps it.
class TCategory final
{
public:
    qint32 id = 0;
    QString description;
    QString color;      // a colour name, "clWhite" (see ColourNames)
    bool isBar = false; // its articles are ordered at the bar, else in the kitchen
    bool isAvailable = true;
    QByteArray image; // the stored picture's bytes; empty when none

    TCategory() = default;
    TCategory(qint32 id, const QString &description, const QString &color, bool isBar, bool isAvailable,
              const QByteArray &image);
    // The menu's buttons: id, description and colour; no picture.
    TCategory(qint32 id, const QString &description, const QString &color);

    QString toString() const;
};

// The categories of the menu: their rows and pictures. Categories are deleted
// for good. Widget-free; TFrCategories shows it.
namespace Categories {

// What a new category starts with.
inline const QString kDefaultColour = QStringLiteral("clWhite");

inline const QString kEmptyDescription = QStringLiteral("Descripción vacía.");
inline const QString kDescriptionTaken = QStringLiteral("La descripción ya existe.");
// Why a category still used by articles stays.
QString inUse(const QString &description, qint64 articles);

// Every category, available or not, by description, with its picture.
QList<TCategory> load(Database &db);

// Whether another category has the description.
bool isDescriptionTaken(Database &db, const QString &description, qint32 idCategory);

// Adds (id 0) or modifies a category and, when picture is given, stores it
// (empty bytes store NULL), as one unit of work: a picture that cannot be
// written leaves the category as it was. The category's id, or nothing when
// the database failed (its box was shown).
std::optional<qint32> save(Database &db, const TCategory &category, const std::optional<QByteArray> &picture);

// The articles not deleted that belong to the category, available or not.
qint64 articlesInUse(Database &db, qint32 idCategory);

// A category used by articles not deleted stays: deleting it would leave them
// out of the menu without anybody noticing, and the foreign key refuses it
// anyway. Deleted articles (kept for the names on old accounts) let go of it
// as it goes (the database's trigger categories_release_articles).
enum class Removal { Removed, InUse, Failed };
Removal remove(Database &db, qint32 idCategory);

const QList<SqlStatement> &statements();

} // namespace Categories

#pragma once

#include "data/SqlStatement.h"

#include <QList>
#include <QString>

#include <optional>

class Database;

// A type of service an account can have ("Comedor", "Para llevar").
class TService final
{
public:
    qint32 id = 0;
    QString description;

    QString toString() const;
};

// The types of service, as their editor keeps them. A service is only a
// description; services are deleted for good (accounts keep a copy of the
// description). Widget-free; TFrServices shows it.
namespace Services {

// The longest description kept; a longer one is cut.
inline constexpr qsizetype kLongestDescription = 24;

inline const QString kDescriptionTaken = QStringLiteral("La descripción ya existe.");

// A typed description as it is stored: without the blanks around it and cut
// to its first 24 characters; empty when nothing but blanks was typed.
QString cleanDescription(const QString &typed);

// Every service, by description, each logged.
QList<TService> load(Database &db);

// Whether another service has the description.
bool isDescriptionTaken(Database &db, const QString &description, qint32 idService);

// Adds (id 0) or renames a service: its id, or nothing when the database
// failed (its box was shown).
std::optional<qint32> save(Database &db, const TService &service);

// Deletes a service; false when the database refused (its box was shown).
bool remove(Database &db, qint32 idService);

const QList<SqlStatement> &statements();

} // namespace Services

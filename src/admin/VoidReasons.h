#pragma once

#include "data/SqlStatement.h"

#include <QList>
#include <QString>

#include <optional>

class Database;

// The reasons a waiter chooses from when a sent item is voided or an account
// cancelled (when the general settings ask for one), as their editor keeps
// them. A reason is only a description; it is deleted for good, since the
// audit trail keeps a copy of the text it was given. Widget-free;
// TFrVoidReasons shows it.
namespace VoidReasons {

struct Reason
{
    qint32 id = 0;
    QString description;

    QString toString() const;
};

// The longest description kept; a longer one is cut.
inline constexpr qsizetype kLongestDescription = 64;

inline const QString kEmptyDescription = QStringLiteral("Descripción vacía.");
inline const QString kDescriptionTaken = QStringLiteral("El motivo ya existe.");

// A typed description as it is stored: without the blanks around it and cut
// to its first 64 characters; empty when nothing but blanks was typed.
QString cleanDescription(const QString &typed);

// Every reason, by description, each logged.
QList<Reason> load(Database &db);

// Whether another reason has the description.
bool isDescriptionTaken(Database &db, const QString &description, qint32 idReason);

// Adds (id 0) or renames a reason: its id, or nothing when the database
// failed (its box was shown).
std::optional<qint32> save(Database &db, const Reason &reason);

// Deletes a reason; false when the database refused (its box was shown).
bool remove(Database &db, qint32 idReason);

const QList<SqlStatement> &statements();

} // namespace VoidReasons

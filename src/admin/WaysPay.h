#pragma once

#include "data/MasterRecords.h"
#include "data/SqlStatement.h"

#include <QList>
#include <QString>

#include <optional>

class Database;

// The ways of pay offered when an account is charged, as their editor keeps
// them: a description and whether paying with it gives change back. Ways of
// pay are only marked deleted (old payments keep pointing at them), and their
// descriptions stay taken. The default one ("Efectivo", id 1) is neither
// modified nor deleted. Widget-free; TFrWaysPay shows it.
namespace WaysPay {

// The default way of pay; any id up to it counts as the default.
inline constexpr qint32 kDefault = 1;
inline bool isDefault(qint32 id)
{
    return id <= kDefault;
}

inline const QString kEmptyDescription = QStringLiteral("Descripción vacía");
inline const QString kDescriptionTaken = QStringLiteral("La descripción ya existe");
inline const QString kDefaultNotModified = QStringLiteral("No se permite modificar la forma de pago predeterminada.");
inline const QString kDefaultNotDeleted = QStringLiteral("No se permite eliminar la forma de pago predeterminada.");

// The ways of pay not deleted, by description.
QList<TWayPay> load(Database &db);

// Whether another way of pay, deleted ones included, has the description.
bool isDescriptionTaken(Database &db, const QString &description, qint32 idWayPay);

// Adds (id 0) or modifies a way of pay: its id, or nothing when the database
// failed (its box was shown) or the way of pay is the default one.
std::optional<qint32> save(Database &db, const TWayPay &wayPay);

// Marks a way of pay deleted. False for the default one or when the
// database failed.
bool remove(Database &db, qint32 idWayPay);

const QList<SqlStatement> &statements();

} // namespace WaysPay

#pragma once

#include "data/MasterRecords.h" // TTable, TUser
#include "data/SqlStatement.h"

#include <QList>
#include <QPoint>
#include <QString>

#include <optional>

class Database;

// The tables of the floor, as their editor keeps them: a description unique
// among the tables not deleted, whether the table shows on the floor, and the
// waiter it is assigned to (none, or a user not deleted). A new table starts
// on a free spot of the floor, the first one from the top left, until it is
// moved where it belongs. Tables are only ever
// marked deleted, and only while none of their accounts is open. Widget-free;
// TFrTables shows it.
namespace Tables {

inline const QString kEmptyDescription = QStringLiteral("Descripcion vacía.");
inline const QString kDescriptionTaken = QStringLiteral("La descripción ya existe.");
// The box of a delete refused because the table is in use.
inline const QString kDeleteCaption = QStringLiteral("Eliminar mesa");
inline const QString kHasOpenAccount = QStringLiteral("La mesa no puede ser eliminada porque tiene cuenta abierta");

// The users a table can be assigned to (not deleted), by name; each logged in
// its short form.
QList<TUser> loadUsers(Database &db);

// The tables not deleted, by description in natural order ("Mesa 2" before
// "Mesa 10"); each logged in its short form.
QList<TTable> load(Database &db);

// The side of a table on the floor, and the room kept around it.
inline constexpr int kTableSide = 80;
inline constexpr int kTableMargin = 10;
// Where a new table goes on a floor whose tables are at taken (their top
// left corners): the first spot, row by row from the top left, on a grid of
// 10 pixels, that keeps the margin from every table, within the floor's
// width (900 pixels, or as far as its tables already reach).
QPoint freeSpot(const QList<QPoint> &taken);

// Whether another table not deleted has the description (a deleted table's
// description may be used again).
bool isDescriptionTaken(Database &db, const QString &description, qint32 idTable);

// Inserts (id 0, on the floor's free spot) or updates a table's description, availability
// and assigned user (idUserAsigned 0 stores none); its id, or nothing when
// the database failed (its box was shown).
std::optional<qint32> save(Database &db, const TTable &table);

// Whether none of the table's accounts is open, as it reads now (a failed
// read counts as in use).
bool isFree(Database &db, qint32 idTable);

// Marks a table deleted in one unit of work that locks the table's row first:
// an account being opened on it at the same moment on another station
// (TableAccounts::saveForm locks the same row) is either seen here, and the
// table stays, or finds the table deleted.
enum class Removal { Removed, HasOpenAccount, Failed };
Removal remove(Database &db, qint32 idTable);

const QList<SqlStatement> &statements();

} // namespace Tables

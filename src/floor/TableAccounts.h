#pragma once

#include "data/Audit.h"
#include "data/MasterRecords.h" // TTable
#include "data/Records.h"       // TAccount
#include "data/SqlStatement.h"

#include <QList>
#include <QString>

#include <optional>

class Database;
struct TSession;

// The open accounts of a table: who may take a table from the floor, the
// table's row and its open accounts, the default alias of a new account, and
// the account dialog's checks and save. No widgets: the main window and the
// account dialog map their controls onto these calls.
//
// The database keeps tables.isFree (computed from the open accounts); nothing
// here writes it.
namespace TableAccounts {

// "SELECT FIRST(1) optionOpeningAccount FROM config": 0 anybody anywhere, 1 a
// free table or one where the user already has an open account, 2 only the
// tables assigned to the user. When the setting cannot be read (the error box
// has been shown) the strictest rule, 2, applies.
int openingOption(Database &db);

// The opening rule. Administrators may always take a table. Under option 1 the
// free flag is the one of the floor's record (as read when the floor was
// built); an occupied table is open to the users with an open account on it.
// Under any other option the table's assigned user must be the user, so a
// table nobody is assigned to is for administrators only.
bool mayTakeTable(Database &db, const TSession &session, const TTable &table, int option);

// The selected table's row, or nothing when the table no longer exists (a
// failed read counts as missing). Logs "isExistsTable: True|False".
struct TableRow
{
    QString description;
    bool isFree = false;
};
std::optional<TableRow> loadTable(Database &db, quint16 idTable);

// The open accounts of a table, oldest first, as records holding only id and
// aliasName; each is logged in its short form A.
QList<TAccount> loadOpenAccounts(Database &db, quint16 idTable);

// The first "cliente N" (N = 1, 2, ...) that no open account of the table
// uses. Closed accounts and other tables do not count.
QString freeDefaultAlias(Database &db, quint16 idTable);

// A new account (id 0) for the general public (client 1) with that alias, one
// person, open, and every other field empty or zero.
TAccount newAccount(const QString &aliasName);

// The service a new account on a table starts with: the one the general
// settings chose; empty when none is (the first by name is offered then).
QString defaultService(Database &db);

// discountAmount = subtotal × discount (fixed point, truncated toward zero);
// total = subtotal − discountAmount: the rule the database keeps the stored
// accounts by.
void computeTotals(TAccount &account);

// Cancels an open account: "DELETE FROM accounts WHERE id = :id". Its items
// and requests follow the database's own rules; the audit trail keeps the
// act, by `by`, with the account's total. An account another station charged
// meanwhile is not touched (kAccountNotOpen shown, false); one already
// cancelled there counts as cancelled.
bool deleteAccount(Database &db, qint32 idAccount, const Audit::Actor &by);

// "UPDATE accounts SET id_table = :id_table WHERE id = :id", the account's
// row locked first and then the table's; refused (kTableDeleted shown) when
// the table was deleted meanwhile.
bool moveAccount(Database &db, qint32 idAccount, quint16 idTable);

// Locks a table's row for the unit of work in progress, after the account's
// when there is one (the tables editor deletes a table under this lock), and
// reads whether the table is deleted; a table that does not exist counts as
// deleted. Nothing when the read failed.
std::optional<bool> lockTable(Database &db, quint16 idTable);

// An alias another open account of the table has.
inline const QString kAliasTaken = QStringLiteral("Apodo ya existe.");
// What a station is told when the table it opens an account on, or moves one
// to, was deleted in the tables editor of another station meanwhile.
inline const QString kTableDeleted = QStringLiteral("La mesa fue eliminada desde otro equipo.");

// The account dialog's fields, for focusing the one that failed.
enum class Field { Alias, Persons, Discount };

// Why the dialog stays open: the message for the popup and the field to
// focus. An empty message means the save statement itself failed; its error
// box has already been shown.
struct FormError
{
    QString message;
    Field field;
};

// "Aceptar" of the account dialog. Checks, stopping at the first failure:
//   the trimmed alias is not empty ("Apodo vacío.") and no other open account
//   of the table has it ("Apodo ya existe.");
//   persons is a whole number from 1 to 99, the two digits of its box
//   ("Número de personas no válido.");
//   discount is a whole percentage from 0 to 100 ("Descuento no válido."); a
//   negative discount would be a surcharge and is refused like any other
//   invalid value, and an empty box is no number.
// Then saves: a new record (id 0) is inserted on idTable for idUser, with the
// table's row locked, and gets the returned id (kTableDeleted when the table
// was deleted); an existing one is updated, if it is still open
// (kAccountNotOpen otherwise), and the database recomputes its discount amount
// and total from its stored subtotal. The record takes the new values, and the
// stored totals, only when the save succeeded; on any failure it is left as it
// was.
std::optional<FormError> saveForm(Database &db, TAccount &record, quint16 idTable, quint16 idUser, const QString &alias,
                                  const QString &persons, const QString &discount, const QString &service);

// The statements of the calls above.
const QList<SqlStatement> &statements();

} // namespace TableAccounts

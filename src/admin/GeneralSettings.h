#pragma once

#include "data/Permissions.h" // ShowButtonSettings
#include "data/SqlStatement.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

class Database;

// The establishment-wide rules of the one row of config: on which tables a
// user may open an account (TableAccounts applies it), which buttons of the
// open account every user sees (the account view applies them) and whether a
// reason is asked when a sent item is voided or an account cancelled
// (Audit::isAskReason). All are read from the database each time they apply,
// so a save counts from their next use, on every station. Widget-free;
// TFrConfig shows it.
namespace GeneralSettings {

struct Values
{
    // 0 any table, even one where another user has an account; 1 a table with
    // an account of the user's own (or a free one); 2 only the tables
    // assigned to the user.
    int optionOpeningAccount = 0;
    ShowButtonSettings showButtons;
    // A reason chosen from the void reasons goes into the audit trail.
    bool isAskVoidReason = false;
    // The waiters' phones: the server station serves them only when this is
    // on and an address is chosen (PhoneServer). An empty address means none:
    // never every interface of the machine.
    bool isPhoneServerOn = false;
    int phoneServerPort = 8443;
    QString phoneServerAddress;
    // Where a tap on an article adds it at once (OneTap): never, on touch
    // stations, on every station.
    int oneTapAdd = 1;
    // The service an account on a table starts with (0: none chosen, the
    // first by name).
    qint32 idDefaultService = 0;
};

// The services to choose the default from, by name: id and description.
QList<std::pair<qint32, QString>> services(Database &db);

// What save() refuses before writing: empty when the values may be stored,
// otherwise the message for the user.
QString checkPhoneServer(const Values &values);

// The stored rules; nothing when they cannot be read (the error box was
// shown).
std::optional<Values> load(Database &db);

// Writes the rules; false when the database failed (its box was shown).
bool save(Database &db, const Values &values);

const QList<SqlStatement> &statements();

} // namespace GeneralSettings

#pragma once

#include "data/SqlStatement.h"

#include <QList>
#include <QString>

class Database;

// A client: the name and the delivery address printed on the account ticket.
class TClient final
{
public:
    qint32 id = 0;
    QString clientName;
    QString streetAndNumber;
    QString cross1;
    QString cross2;
    QString suburb;
    QString phone;
    bool isDeleted = false;

    QString toString() const;
};

// The clients, as their editor keeps them: never removed (a deleted client
// keeps its row for the accounts that name it), and the general public,
// client 1, the default client of every account, never deleted at all.
// Widget-free; TFrClients shows it.
namespace Clients {

// The general public.
inline constexpr qint32 kPublic = 1;

// The clients not deleted whose name or phone contains the text (letter
// case ignored, blanks around it dropped), by name.
QList<TClient> load(Database &db, const QString &search);

// Whether another client not deleted has the name.
bool isNameTaken(Database &db, const QString &clientName, qint32 idClient);

// Inserts a client (its id, 0 when the database failed) or writes one
// (false when the database failed).
qint32 add(Database &db, const TClient &client);
bool modify(Database &db, const TClient &client);

// Marks a client deleted; false when the database failed.
bool remove(Database &db, qint32 idClient);

// Attaches a client to an open account, the account's row locked first.
enum class Attached { Done, AccountNotOpen, Failed };
Attached attachToAccount(Database &db, qint32 idClient, qint32 idAccount);

const QList<SqlStatement> &statements();

} // namespace Clients

#pragma once

#include "data/Money.h"
#include "data/SqlStatement.h"

#include <QString>
#include <QStringList>

#include <optional>

class Database;
class Messages;

// The audit trail: what a manager must see afterwards of what was undone or
// changed on an account. Each act writes its row inside the unit of work that
// does it, so the act and its row are kept or lost together; the stations'
// database account may add rows, never change or delete one.
namespace Audit {

// Stored as numbers: never renumber.
enum class Kind {
    SentItemRemoved = 1, // an item already sent to the kitchen or bar taken off the account
    SentItemReduced = 2, // its quantity lowered
    PriceChanged = 3,    // an item's price changed
    AccountCancelled = 4,
    AccountDeleted = 5, // from the accounts history
    AccountReopened = 6,
    RequestCancelled = 7,
    RequestDeleted = 8,
    CashIn = 9,   // cash put in a station's drawer (no account)
    CashOut = 10, // cash taken out of it
    DrawerOpened = 11, // the cash drawer opened by hand ("Abrir cajón")
};
constexpr int kFirstKind = 1;
constexpr int kLastKind = 11;
// The last kind of an act on an account, an item or a request: the kinds the
// close reports as "Cancelaciones y cambios".
constexpr int kLastUndoKind = 8;

// The kind as the lists and the close report name it.
QString kindName(Kind kind);

// One act: who did it, where and why, the account (and its table and alias at the
// moment), and what the act was about: an item (its article, quantity, price
// and amount before and after) or a request; for an account, its total
// before. Values left unset are stored as null.
// Who acts, where, and the reason chosen (empty when none was asked).
struct Actor
{
    qint32 idUser = 0;
    quint16 idStation = 0; // 0: not known
    QString reason;
};

struct Act
{
    Kind kind = Kind::AccountCancelled;
    Actor by;
    qint32 idAccount = 0; // 0: none (cash put in or taken out)
    qint32 idDrawer = 0;  // the drawer session of cash put in or taken out
    qint32 idTable = 0;   // 0: not known
    QString aliasName;
    qint32 idItem = 0;
    qint32 idArticle = 0;
    qint32 idRequest = 0;
    bool isBar = false; // for a request: the bar's, else the kitchen's
    std::optional<Money> qtyBefore, qtyAfter;
    std::optional<Money> priceBefore, priceAfter;
    std::optional<Money> amountBefore, amountAfter;
};

// Writes act; call inside the unit of work of the act itself, after the
// account's row is locked. False when the row could not be written (the
// error is the unit's, which then rolls back).
bool record(Database &db, const Act &act);

// Fills idTable and aliasName of act from the account's row as stored now
// (inside the unit of work, before an account is deleted). False when the
// read failed.
bool describeAccount(Database &db, Act &act);

// Records an act on a whole account (cancelled, deleted, reopened) with its
// table, alias and total as stored now; inside the act's unit of work,
// before the account is changed.
bool recordAccountAct(Database &db, Kind kind, const Actor &by, qint32 idAccount);

// Whether the business asks for a reason when a sent item is voided or an
// account cancelled, and the reasons to choose from, in alphabetical order.
bool isAskReason(Database &db);
QStringList reasons(Database &db);

// Before voiding a sent item or cancelling an account: when the business asks
// for a reason, the box to choose one, captioned caption. The reason chosen;
// empty text when none is asked (or the list is empty); nothing when the user
// cancelled, and then the act is not done.
std::optional<QString> askReason(Database &db, Messages &messages, const QString &caption);

const QList<SqlStatement> &statements();

} // namespace Audit

#pragma once

#include "data/Audit.h"
#include "data/Money.h"
#include "data/Records.h" // TAccountItem
#include "data/SqlStatement.h"
#include "requests/ItemVoids.h"

#include <QString>

#include <optional>
#include <variant>

class Database;
class PrintingFacility;

// The items of an open account: the item dialog's checks and save, removing an
// item and its note. No widgets: the item and note dialogs map their controls
// onto these calls.
//
// The database keeps the account's money columns from its items (subtotal is
// their sum), so nothing here computes an account's totals. Each change is one
// unit of work that locks the account first and decides from the rows as they
// are stored, not as the station last showed them.
namespace AccountItems {

// The item dialog's fields, for focusing the one that failed; None when the
// dialog has nothing left to save (the item or its account is gone).
enum class Field { Qty, Price, None };

// Why the item was not saved: the message and the field to focus. An empty
// message means the database failed; its error box has already been shown.
struct ItemError
{
    QString message;
    Field field;
};

// The number typed in the quantity or price box: decimal text with "." as the
// decimal point and "," only between groups of three digits of the whole part
// ("1,250.5"), as the Mexican Spanish locale writes numbers. More than four
// decimals are rounded half away from zero to four, the precision every
// quantity and price is kept with ("0.00004" reads as 0). A sign is read as
// such ("-1" is a number, which the checks then refuse). Nothing for any other
// text, a decimal comma ("1,5") included.
std::optional<Money> readDecimal(const QString &text);

// What a change told the kitchen or the bar, or left for it.
struct Told
{
    // a quantity taken off a sent item: its void was stored, and printed
    // here or (voidPrinted false: the printer's box was shown) left to the
    // server station
    std::optional<ItemVoids::Taken> voided;
    bool voidPrinted = true;
    // what a sent item was raised by, left unsent on a line of its own
    Money raised;
};

// "Aceptar" of the item dialog. Checks, stopping at the first failure:
//   the quantity reads as a number greater than 0 ("Cantidad no válida.");
//   the account is still open (kAccountNotOpen) and an existing item still on it
//   (kItemGone): another station may have charged, cancelled or removed them;
//   the quantity is not below the item's stored quantity unless mayReduce
//   ("No se permite reducir la cantidad anterior."): lowering a quantity
//   takes the permission to remove items, administrators included;
//   the price reads as a number greater than 0 ("Precio no válido.");
//   amount = qty × price (fixed point, truncated), and the account's
//   subtotal with it, are within what the database stores (kAmountTooLarge).
// Then a new item (id 0) is inserted, always as a line of its own, or an
// existing one updated; the database moves the account's totals.
// An item already sent to the kitchen or the bar (as stored, whatever the
// screen showed):
//   raised: the item keeps the quantity the kitchen was sent (at the new
//   price), and the difference becomes a new unsent line of the same
//   article, price and note, which the next "Pedir" sends; `item` becomes
//   that line;
//   lowered: the quantity taken off is a void (ItemVoids.h), stored in the
//   same unit of work and printed on this station's printer of its
//   destination once it commits.
// Lowering the quantity of an item already sent, and changing any item's
// price, go into the audit trail as done by `by` (and its station), in the
// same unit of work. On success the item takes its id, qty, price and
// amount, and told (when given) what the change told the kitchen; on any
// failure the item is left as it was and nothing is written.
std::optional<ItemError> saveItem(Database &db, PrintingFacility &printing, TAccountItem &item, const QString &qtyText,
                                  const QString &priceText, bool mayReduce, const Audit::Actor &by,
                                  Told *told = nullptr);

// "Quitar": the item is deleted and the database takes its amount off the
// account. An item already sent is voided: its whole quantity goes to the
// kitchen or the bar as a void, printed as saveItem prints one, and the act
// goes into the audit trail as done by `by`, in the same unit of work.
// An item already removed on another station counts as removed (nothing
// voided again).
bool removeItem(Database &db, PrintingFacility &printing, const TAccountItem &item, const Audit::Actor &by,
                Told *told = nullptr);

// One tap on an article: qty of it at its current price. The last unsent
// line of the account with the same article, price and choices and no note is raised
// by qty; without one, a new line is inserted. One unit of work on the rows
// as stored, so taps on two stations at once both count, on one line.
struct Tapped
{
    qint32 idItem = 0;
    bool raised = false; // an existing line took the quantity
};
struct TapRefusal
{
    QString message; // empty: the database failed, its box was shown
};
// Refused with "Artículo no disponible." when the article is gone or
// unavailable, kAccountNotOpen, "Cantidad no válida." for a qty not above 0,
// kAmountTooLarge.
//
// options: the modifiers chosen (Modifiers.h), checked against what the
// article offers as stored (the check's message refuses them); their prices
// add to the line's price, they are stored with a new line, and only a line
// of the very same choices is raised.
std::variant<Tapped, TapRefusal> tapArticle(Database &db, qint32 idAccount, quint16 idArticle, Money qty,
                                            const QList<qint32> &options = {});

// The modifiers of one line copied to another, within the caller's unit of
// work: a sent line's raise, a part split off a line.
bool copyModifiers(Database &db, qint32 idItem, qint32 idFrom);

// Whether a tap adds at once on this station: the business's setting
// (config.oneTapAdd: 0 never, 1 touch stations, 2 every station) and whether
// this is a touch station. Read at each tap, so a change counts at once.
bool isOneTap(Database &db, bool isTouch);
// The rule alone, for a setting as stored.
constexpr bool isOneTap(int setting, bool isTouch)
{
    return setting == 2 || (setting == 1 && isTouch);
}

// The quantity typed on the pad before a tap ("3" for "3 ×"): 1 when the
// field is empty, nothing when it does not read as a number above 0.
std::optional<Money> tapQuantity(const QString &text);

// The item's note, trimmed; a note of blanks clears it (empty text, not null).
// An item another station removed meanwhile has no note to keep: true.
bool setNote(Database &db, qint32 idAccount, qint32 idItem, const QString &note);

// An amount beyond what an account can store.
inline const QString kAmountTooLarge = QStringLiteral("Importe demasiado grande.");

// An item another station removed meanwhile.
inline const QString kItemGone = QStringLiteral("El artículo ya no está en la cuenta.");

// A quantity or price as the item dialog shows it for editing: plain decimal
// without grouping or trailing zeros (1, 1.5, 45.5).
QString editText(Money value);

// The statements of the calls above (the account's lock is lockAccount's).
const QList<SqlStatement> &statements();

} // namespace AccountItems

#pragma once

#include "data/Money.h"
#include "data/Records.h" // TAccountItem

#include <QString>

#include <optional>

class Database;

// The items of an open account: the item dialog's checks and save, removing an
// item and its note. No widgets: the item and note dialogs map their controls
// onto these calls.
//
// The account's money columns move with its items by the difference, in SQL,
// never by totals computed on the station, so items added at the same time on
// two stations both count. Each change of an item and the matching change of
// its account are one unit of work: either both are stored or neither is.
namespace AccountItems {

// The item dialog's fields, for focusing the one that failed.
enum class Field { Qty, Price };

// Why the item dialog stays open: the message for the popup and the field to
// focus. An empty message means the database failed; its error box has
// already been shown.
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

// "Aceptar" of the item dialog. Checks, stopping at the first failure:
//   the quantity reads as a number greater than 0 ("Cantidad no válida.");
//   it is not below previousQty unless mayReduce ("No se permite reducir la
//   cantidad anterior."): lowering a quantity takes the permission to remove
//   items, administrators included;
//   the price reads as a number greater than 0 ("Precio no válido.").
// Then amount = qty × price (fixed point, truncated) and, as one unit of work,
// a new item (id 0) is inserted, always as a line of its own, or an existing
// one updated, and the account's subtotal moves by amount − previousAmount
// with its discount amount and total recomputed from it. previousQty and
// previousAmount are the item's as the dialog showed it (0 for a new item).
// An existing item that another station removed since it was shown is not
// written again ("El artículo ya no está en la cuenta."), so the account never
// moves by the amount of a line it does not have.
// On success the item takes its id, qty, price and amount; on any failure it
// is left as it was and nothing is written.
std::optional<ItemError> saveItem(Database &db, TAccountItem &item, Money previousQty, Money previousAmount,
                                  const QString &qtyText, const QString &priceText, bool mayReduce);

// "Quitar": the account's subtotal shrinks by the item's amount and the item
// is deleted, as one unit of work. Whether the item was sent does not matter.
// An item already removed on another station leaves the account alone (its
// amount left with it) and counts as removed.
bool removeItem(Database &db, const TAccountItem &item);

// The item's note, trimmed; a note of blanks clears it (empty text, not null).
bool setNote(Database &db, qint32 idItem, const QString &note);

// A quantity or price as the item dialog shows it for editing: plain decimal
// without grouping or trailing zeros (1, 1.5, 45.5).
QString editText(Money value);

} // namespace AccountItems

#pragma once

#include "data/Money.h"
#include "data/Permissions.h"
#include "data/Records.h"

#include <QStringList>

// What the open account shows, apart from the widgets that show it: the text
// of every cell of the items grid, the header's discount, and which of the
// account's buttons the logged-in user sees.
namespace AccountView {

enum Column { Qty = 0, Article = 1, Price = 2, Amount = 3, Note = 4, Request = 5 };
inline const QStringList headers{QStringLiteral("Cant"), QStringLiteral("Descripción"), QStringLiteral("Precio"),
                                 QStringLiteral("Importe"), QStringLiteral("Nota"), QStringLiteral("Pedido")};

// The six cells of an item's row. The note cell reads "True" or "False" (the
// grid draws an icon for it); the request cell is empty for an unsent item,
// else "C-" (kitchen) or "B-" (bar) and the request's number: C-7, B-1,024.
QStringList cells(const TAccountItem &item);
QString requestMark(const TAccountItem &item);

// The discount as the header shows it: a whole percentage, 0.15 gives "15%".
QString discountText(Money discount);

struct Buttons
{
    bool cancelAccount = false; // "Cancelar"
    bool request = false;       // "Pedir"
    bool divide = false;        // "Dividir"
    bool print = false;         // "Imprimir"
    bool note = false;          // "Nota"
    bool charge = false;        // "Cobrar"
    bool editQty = false;       // "Modificar" of an item
    bool delItem = false;       // "Quitar"
    bool operator==(const Buttons &) const = default;
};

Buttons visibleButtons(const Permissions &permissions, const ShowButtonSettings &settings, bool hasItems);

} // namespace AccountView

/*
 * Turns items, discounts and permissions into the texts and button flags of the account page;
 * nothing is stored, so results follow from the arguments.
 */
#include "ordering/AccountView.h"

#include "data/Formats.h"

using namespace Qt::StringLiterals;

namespace AccountView {

QString requestMark(const TAccountItem &item)
{
    // both ids carry the request of a sent item; isBar tells which kind it is
    const qint32 request = item.isBar ? item.idBar : item.idKitchen;
    if (request == 0)
        return {};
    return (item.isBar ? u"B-"_s : u"C-"_s) + Formats::number(request);
}

QStringList cells(const TAccountItem &item)
{
    return {Formats::quantity(item.qty),
            item.article,
            Formats::money(item.price),
            Formats::money(item.amount),
            item.note.isEmpty() ? u"False"_s : u"True"_s,
            requestMark(item)};
}

QString discountText(Money discount)
{
    // Money counts ten-thousandths: 0.15 becomes 15, held as 150000 units, and the division gives
    // "15%". Rounding comes first because the integer division would cut 12.9 down to 12.
    const Money percent = (discount * Money::fromInt(100)).roundedTo(0);
    return QString::number(percent.units() / 10000) + u'%';
}

Buttons visibleButtons(const Permissions &p, const ShowButtonSettings &s, bool hasItems)
{
    Buttons b;
    b.cancelAccount = Access::cancelAccountButton(p, s, hasItems);
    // These four need only an item to act on; the others also depend on permissions.
    b.request = b.divide = b.print = b.note = hasItems;
    b.charge = Access::chargeButton(p, hasItems);
    b.editQty = Access::editItemButton(p, s, hasItems);
    b.delItem = Access::removeItemButton(p, s, hasItems);
    return b;
}

} // namespace AccountView

/*
 * Builds user, table and way-of-pay records from database rows and turns them into text for the
 * log. The from...Row functions read columns by position through RowValues, so each depends on the
 * column order of its SELECT: reordering a query without changing its function puts values in the
 * wrong fields. Fields that a query does not bring keep their defaults or get a fixed value. The
 * records hold copies and never write back to the database.
 */
#include "data/MasterRecords.h"

#include "data/Formats.h"
#include "data/Permissions.h"
#include "data/RowValues.h"

using namespace Qt::StringLiterals;
using namespace RowValues;

namespace {

// Takes qint64 so that the quint16 and qint32 fields all widen to it without loss.
QString n(qint64 value)
{
    return QString::number(value);
}

QString b(bool value)
{
    return Formats::boolText(value);
}

} // namespace

// TUser

TUser::TUser(qint32 id, const QString &username, const QString &namefull, const QString &phone, bool isAdmin,
             bool isEditPriceArticleOfAccount, bool isDelArticleOfAccount, bool isCancelAccounts, bool isCashier,
             bool isAuthorized, const QString &pass)
    : id(id), username(username), namefull(namefull), phone(phone), isAdmin(isAdmin),
      isEditPriceArticleOfAccount(isEditPriceArticleOfAccount), isDelArticleOfAccount(isDelArticleOfAccount),
      isCancelAccounts(isCancelAccounts), isCashier(isCashier), isAuthorized(isAuthorized), pass(pass)
{}

// The other fields keep the defaults of the class: false flags and empty texts.
TUser::TUser(qint32 id, const QString &username) : id(id), username(username) {}

TUser TUser::fromLoginRow(const TArrayOfVariant &row)
{
    return {static_cast<qint32>(toInt(row, 0)), toText(row, 1)};
}

// The five permission flags are still false in the result; setPermissions() has to follow before
// they mean anything.
TUser TUser::fromEditorRow(const TArrayOfVariant &row)
{
    TUser user(static_cast<qint32>(toInt(row, 0)), toText(row, 1));
    user.namefull = toText(row, 2);
    user.phone = toText(row, 3);
    user.isAuthorized = toBool(row, 4);
    return user;
}

// Overwrites all five flags, so a short string also takes permissions away: "1" leaves an
// administrator with the other four denied. isAuthorized is not part of the string and stays as it
// was.
void TUser::setPermissions(QStringView flags)
{
    const Permissions p = Permissions::fromFlags(flags);
    isAdmin = p.isAdmin;
    isEditPriceArticleOfAccount = p.isEditPriceArticleOfAccount;
    isDelArticleOfAccount = p.isDelArticleOfAccount;
    isCancelAccounts = p.isCancelAccounts;
    isCashier = p.isCashier;
}

// The reverse of setPermissions(). The values are matched to the members of Permissions by
// position, so their order here must follow the order of declaration there.
QString TUser::permissions() const
{
    return Permissions{isAdmin, isEditPriceArticleOfAccount, isDelArticleOfAccount, isCancelAccounts, isCashier}
        .toFlags();
}

QString TUser::toString() const
{
    return u"TUser: {\"id\": "_s + n(id) + u", \"username\": \"" + username + u"\", \"namefull\": \"" + namefull +
           u"\", \"phone\": \"" + phone + u"\", \"isAdmin\": " + b(isAdmin) + u", \"isEditPriceArticleOfAccount\": " +
           b(isEditPriceArticleOfAccount) + u", \"isDelArticleOfAccount\": " + b(isDelArticleOfAccount) +
           u", \"isCancelAccounts\": " + b(isCancelAccounts) + u", \"isCashier\": " + b(isCashier) +
           u", \"isAuthorized\": " + b(isAuthorized) + u", \"pass\": \"" + pass + u"\"}";
}

// Shows only what the short constructor sets; the full text would print default flags as if they
// had been read.
QString TUser::toShortString() const
{
    return u"TUserLite: {\"id\": "_s + n(id) + u", \"userName\": \"" + username + u"\"}";
}

// TTable

TTable::TTable(quint16 id, const QString &description, bool isFree, bool isAvailable, bool isDeleted, qint32 x,
               qint32 y, quint16 idUserAsigned, const QString &userAsigned)
    : id(id), description(description), isFree(isFree), isAvailable(isAvailable), isDeleted(isDeleted), x(x), y(y),
      idUserAsigned(idUserAsigned), userAsigned(userAsigned)
{}

// isFree stays false here because the editor's query does not read it, so it says nothing about
// whether the table is occupied.
TTable::TTable(quint16 id, const QString &description, bool isAvailable, quint16 idUserAsigned)
    : id(id), description(description), isAvailable(isAvailable), idUserAsigned(idUserAsigned)
{}

// The constructor's order is not the row's: the fixed true and false are isAvailable and
// isDeleted, which the query already filters on, so column 3 goes to x and column 4 to y.
TTable TTable::fromFloorRow(const TArrayOfVariant &row)
{
    return {static_cast<quint16>(toInt(row, 0)),
            toText(row, 1),
            toBool(row, 2),
            true,
            false,
            static_cast<qint32>(toInt(row, 3)),
            static_cast<qint32>(toInt(row, 4)),
            static_cast<quint16>(toInt(row, 5)),
            toText(row, 6)};
}

// Column 2 is isAvailable here, while in the floor plan's row it is isFree; the two row shapes
// cannot be exchanged.
TTable TTable::fromEditorRow(const TArrayOfVariant &row)
{
    return {static_cast<quint16>(toInt(row, 0)), toText(row, 1), toBool(row, 2), static_cast<quint16>(toInt(row, 3))};
}

QString TTable::toString() const
{
    return u"TTable: {\"id\": "_s + n(id) + u", \"description\": \"" + description + u"\", \"isFree\": " + b(isFree) +
           u", \"x\": " + n(x) + u", \"y\": " + n(y) + u", \"isAvailable\": " + b(isAvailable) + u", \"isDeleted\": " +
           b(isDeleted) + u", \"idUserAsigned\": " + n(idUserAsigned) + u", \"userAsigned\": \"" + userAsigned + u"\"}";
}

// Leaves out isFree, the position and the user's name, which a record from fromEditorRow() does
// not carry.
QString TTable::toShortString() const
{
    return u"TTable: {\"id\": "_s + n(id) + u", \"description\": \"" + description + u"\", \"isAvailable\": " +
           b(isAvailable) + u", \"idUserAsigned\": " + n(idUserAsigned) + u'}';
}

// TWayPay

TWayPay::TWayPay(quint16 id, const QString &description, bool isReturnChange, bool isDeleted)
    : id(id), description(description), isReturnChange(isReturnChange), isDeleted(isDeleted)
{}

// isDeleted is fixed at false because the query leaves deleted ways of pay out.
TWayPay TWayPay::fromRow(const TArrayOfVariant &row)
{
    return {static_cast<quint16>(toInt(row, 0)), toText(row, 1), toBool(row, 2), false};
}

QString TWayPay::toString() const
{
    return u"WayPay: {\"id\": "_s + n(id) + u", \"description\": " + description + u", \"isReturnChange\": " +
           b(isReturnChange) + u", \"isDeleted\": " + b(isDeleted) + u'}';
}

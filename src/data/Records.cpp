/*
 * Builds account, payment and request records from database rows and writes each as one line of
 * text. The row factories pick columns by position, so an index here and the select order quoted
 * in the header must change together. A null or missing column comes back from the RowValues
 * converters as a zero value, so a short row gives a partly filled record instead of an error.
 * Where two queries differ only in their last columns, one factory calls the other and then
 * corrects the difference.
 */
#include "data/Records.h"

#include "data/Formats.h"
#include "data/RowValues.h"

using namespace Qt::StringLiterals;
using namespace RowValues;

namespace {

// Takes 64 bits so that the quint8, quint16 and qint32 fields all widen without loss; persons, a
// single byte, prints as a number and not as a character.
QString n(qint64 value)
{
    return QString::number(value);
}

// Discounts pass through here as well as amounts: a fraction of 0.125 (12.5 %) needs three
// decimals, so the exact rate cannot be read back from the text.
QString f(Money value)
{
    return Formats::twoDecimals(value);
}

QString b(bool value)
{
    return Formats::boolText(value);
}

} // namespace

// TAccountItem

TAccountItem::TAccountItem(qint32 id, qint32 idAccount, Money qty, quint16 idArticle, const QString &article,
                           Money price, Money amount, const QString &note, bool isBar, qint32 idKitchen, qint32 idBar)
    : id(id), idAccount(idAccount), qty(qty), idArticle(idArticle), article(article), price(price), amount(amount),
      note(note), isBar(isBar), idKitchen(idKitchen), idBar(idBar)
{}

// The ids stay 0, the note empty and isBar false, so an item built this way cannot be matched to
// its stored row.
TAccountItem::TAccountItem(Money qty, const QString &article, Money price, Money amount)
    : qty(qty), article(article), price(price), amount(amount)
{}

// The row has no account id, so the caller passes it. Column 8 is already the first request id
// that is not null: with 57 there, idKitchen and idBar both become 57, and neither field alone
// tells which kind of request it was.
TAccountItem TAccountItem::fromShownAccountRow(const TArrayOfVariant &row, qint32 idAccount)
{
    const auto idRequest = static_cast<qint32>(toInt(row, 8));
    // The casts are required: a braced return does not allow the implicit narrowing from qint64 to
    // the smaller id types.
    return {static_cast<qint32>(toInt(row, 0)),
            idAccount,
            toMoney(row, 1),
            static_cast<quint16>(toInt(row, 2)),
            toText(row, 3),
            toMoney(row, 4),
            toMoney(row, 5),
            toText(row, 6),
            toBool(row, 7),
            idRequest,
            idRequest};
}

// Columns 0 to 7 are the same in both queries, but column 8 holds the kitchen's request alone
// here. A row ending in 0, 31 gives idKitchen 0 and idBar 31.
TAccountItem TAccountItem::fromSplitRow(const TArrayOfVariant &row, qint32 idAccount)
{
    // the shown account's columns, with the bar's request apart
    TAccountItem item = fromShownAccountRow(row, idAccount);
    // Has to follow the shared mapping, which has just copied the kitchen's id into idBar;
    // otherwise an item sent only to the bar would read as unsent.
    item.idBar = static_cast<qint32>(toInt(row, 9));
    return item;
}

// Four values select the short constructor. The article sits in column 1 here, not in column 3 as
// in the longer rows.
TAccountItem TAccountItem::fromLiteRow(const TArrayOfVariant &row)
{
    return {toMoney(row, 0), toText(row, 1), toMoney(row, 2), toMoney(row, 3)};
}

QString TAccountItem::toString() const
{
    // The _s on the first literal makes the left side a QString, which lets the plain literals
    // after it be joined with +. isBar is not part of the text.
    return u"TAccountItem: {\"id\": "_s + n(id) + u", \"idAccount\": " + n(idAccount) + u", \"qty\": " + f(qty) +
           u", \"idArticle\": " + n(idArticle) + u", \"article\": \"" + article + u"\", \"price\": " + f(price) +
           u", \"amount\": " + f(amount) + u", \"note\": \"" + note + u"\", \"idKitchen\": " + n(idKitchen) +
           u", \"idBar\": " + n(idBar) + u'}';
}

// TAccountLite

TAccountLite::TAccountLite(qint32 id, const QString &aliasName) : id(id), aliasName(aliasName) {}

QString TAccountLite::toString() const
{
    return u"TAccountLite: {\"id\": "_s + n(id) + u", \"aliasName\": \"" + aliasName + u"\"}";
}

// TAccount

TAccount::TAccount(qint32 id, quint16 idTable, const QString &table, quint16 idClient, const QString &client,
                   const QString &service, const QString &aliasName, quint8 persons, const QDateTime &dateOpen,
                   const QDateTime &dateClose, bool isOpen, Money subtotal, Money discount, Money discountAmount,
                   Money total, Money totalWaysPay, Money change, const QString &user, const QString &userCashed)
    : id(id), idTable(idTable), table(table), idClient(idClient), client(client), aliasName(aliasName),
      service(service), persons(persons), dateOpen(dateOpen), dateClose(dateClose), isOpen(isOpen), subtotal(subtotal),
      discount(discount), discountAmount(discountAmount), total(total), totalWaysPay(totalWaysPay), change(change),
      user(user), userCashed(userCashed)
{}

// Everything else keeps its default. isOpen is false here even though the alias query selects open
// accounts, so the flag says nothing about a record built this way.
TAccount::TAccount(qint32 id, const QString &aliasName) : id(id), aliasName(aliasName) {}

// Table, client name, close date, isOpen, payment totals and userCashed are not set here. service
// and aliasName are neighbours of the same type, so swapping them still compiles.
TAccount::TAccount(qint32 id, quint16 idClient, const QString &service, const QString &aliasName, quint8 persons,
                   const QDateTime &dateOpen, const QString &user, Money subtotal, Money discount, Money discountAmount,
                   Money total)
    : id(id), idClient(idClient), aliasName(aliasName), service(service), persons(persons), dateOpen(dateOpen),
      subtotal(subtotal), discount(discount), discountAmount(discountAmount), total(total), user(user)
{}

TAccount TAccount::fromAliasRow(const TArrayOfVariant &row)
{
    return {static_cast<qint32>(toInt(row, 0)), toText(row, 1)};
}

// The user comes in column 6, ahead of the money columns; in the history row it comes after them,
// in column 17.
TAccount TAccount::fromShownAccountRow(const TArrayOfVariant &row)
{
    return {static_cast<qint32>(toInt(row, 0)),
            static_cast<quint16>(toInt(row, 1)),
            toText(row, 2),
            toText(row, 3),
            static_cast<quint8>(toInt(row, 4)),
            toDateTime(row, 5),
            toText(row, 6),
            toMoney(row, 7),
            toMoney(row, 8),
            toMoney(row, 9),
            toMoney(row, 10)};
}

// Each id is followed by its description (1 and 2, 3 and 4). toDateTime turns the zero date in
// column 9 into a null dateClose, which is how an open account arrives without a close date.
TAccount TAccount::fromHistoryRow(const TArrayOfVariant &row)
{
    return {static_cast<qint32>(toInt(row, 0)),
            static_cast<quint16>(toInt(row, 1)),
            toText(row, 2),
            static_cast<quint16>(toInt(row, 3)),
            toText(row, 4),
            toText(row, 5),
            toText(row, 6),
            static_cast<quint8>(toInt(row, 7)),
            toDateTime(row, 8),
            toDateTime(row, 9),
            toBool(row, 10),
            toMoney(row, 11),
            toMoney(row, 12),
            toMoney(row, 13),
            toMoney(row, 14),
            toMoney(row, 15),
            toMoney(row, 16),
            toText(row, 17),
            toText(row, 18)};
}

// Dates go in without quotes, unlike the texts, and there is no space after the colon of "change";
// whatever compares these lines has to match that exactly.
QString TAccount::toString() const
{
    return u"TAccount: {\"id\": "_s + n(id) + u", \"idTable\": " + n(idTable) + u", \"table\": \"" + table +
           u"\", \"idClient\": " + n(idClient) + u", \"client\": \"" + client + u"\", \"service\": \"" + service +
           u"\", \"aliasName\": \"" + aliasName + u"\", \"persons\": " + n(persons) + u", \"dateOpen\": " +
           Formats::dateTime(dateOpen) + u", \"dateClose\": " + Formats::dateTime(dateClose) + u", \"isOpen\": " +
           b(isOpen) + u", \"subtotal\": " + f(subtotal) + u", \"discount\": " + f(discount) +
           u", \"discountAmount\": " + f(discountAmount) + u", \"total\": " + f(total) + u", \"totalWaysPay\": " +
           f(totalWaysPay) + u", \"change\":" + f(change) + u", \"user\": \"" + user + u"\", \"userCashed\": \"" +
           userCashed + u"\"}";
}

// Writes just the two fields fromAliasRow fills, so that untouched defaults do not look like data
// in the log.
QString TAccount::toStringA() const
{
    return u"TAccount(A): {\"id\": "_s + n(id) + u", \"aliasName\": \"" + aliasName + u"\"}";
}

// Covers the eleven fields set by the shown account's constructor. The user appears under the key
// userName here, but under user in toString.
QString TAccount::toStringB() const
{
    return u"TAccount(B): {\"id\": "_s + n(id) + u", \"idClient\": " + n(idClient) + u", \"service\": \"" + service +
           u"\", \"aliasName\": \"" + aliasName + u"\", \"persons\": " + n(persons) + u", \"dateOpen\": " +
           Formats::dateTime(dateOpen) + u", \"userName\": \"" + user + u"\", \"subtotal\": " + f(subtotal) +
           u", \"discount\": " + f(discount) + u", \"discountAmount\": " + f(discountAmount) + u", \"total\": " +
           f(total) + u'}';
}

// TPay

TPay::TPay(qint32 id, qint32 idAccount, quint16 idWayPay, const QString &description, Money amount, bool isReturnChange,
           Money tip)
    : id(id), idAccount(idAccount), idWayPay(idWayPay), description(description), amount(amount),
      isReturnChange(isReturnChange), tip(tip)
{}

TPay::TPay(const QString &description, Money amount, Money tip) : description(description), amount(amount), tip(tip) {}

// The ids stay 0 and isReturnChange false. A row of only two columns still works and gives a tip
// of 0.
TPay TPay::fromLiteRow(const TArrayOfVariant &row)
{
    return {toText(row, 0), toMoney(row, 1), toMoney(row, 2)};
}

// The tip is not written: a payment of 100.00 with a tip of 15.00 shows 100.00 alone.
QString TPay::toString() const
{
    return u"TPay: {\"id\": "_s + n(id) + u", \"idAccount\": " + n(idAccount) + u", \"idWayPay\": " + n(idWayPay) +
           u", \"description\": \"" + description + u"\", \"amount\": " + f(amount) + u", \"isReturnChange\": " +
           b(isReturnChange) + u'}';
}

// TRequest

TRequest::TRequest(qint32 id, qint32 idAccount, const QDateTime &dateCreated, const QString &tableName, quint8 persons,
                   const QString &service, const QString &userName, const QString &stationName, bool isCanceled)
    : id(id), idAccount(idAccount), dateCreated(dateCreated), tableName(tableName), persons(persons), service(service),
      userName(userName), stationName(stationName), isCanceled(isCanceled)
{}

// fromTicketRow builds on this numbering, so moving a column here also changes what it has to
// correct.
TRequest TRequest::fromHistoryRow(const TArrayOfVariant &row)
{
    return {static_cast<qint32>(toInt(row, 0)),
            static_cast<qint32>(toInt(row, 1)),
            toDateTime(row, 2),
            toText(row, 3),
            static_cast<quint8>(toInt(row, 4)),
            toText(row, 5),
            toText(row, 6),
            toText(row, 7),
            toBool(row, 8)};
}

// This row has eight columns, so the shared mapping finds no column 8 and sets isCanceled to
// false; the real flag is in column 7.
TRequest TRequest::fromTicketRow(const TArrayOfVariant &row)
{
    // the history's columns, but isCanceled where the station's name would be
    TRequest request = fromHistoryRow(row);
    // The shared mapping has stored the flag's text here, for instance "true", which must not pass
    // for a station name.
    request.stationName.clear();
    request.isCanceled = toBool(row, 7);
    return request;
}

// The creation date is quoted and uses another format than the dates in the account's text.
QString TRequest::toString() const
{
    return u"TRequest: {\"id\": "_s + n(id) + u", \"idAccount\": " + n(idAccount) + u", \"dateCreated\": \"" +
           Formats::shortDateLongTime(dateCreated) + u"\", \"tableName\": \"" + tableName + u"\", \"persons\": " +
           n(persons) + u", \"service\": \"" + service + u"\", \"userName\": \"" + userName +
           u"\", \"stationName\": \"" + stationName + u"\", \"isCanceled\": " + b(isCanceled) + u'}';
}

// TRequestItem

TRequestItem::TRequestItem(Money qty, const QString &article, const QString &note)
    : qty(qty), article(article), note(note)
{}

// Kitchen and bar lines are selected with the same three columns, so one factory serves both.
TRequestItem TRequestItem::fromRow(const TArrayOfVariant &row)
{
    return {toMoney(row, 0), toText(row, 1), toText(row, 2)};
}

QString TRequestItem::toString() const
{
    return u"TRequestItem: {\"qty\": "_s + f(qty) + u", \"article\": \"" + article + u"\", \"note\": \"" + note +
           u"\"}";
}

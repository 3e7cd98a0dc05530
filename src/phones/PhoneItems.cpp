/*
 * Turns a waiter's HTTP calls on an account into item changes, sends and printed tickets. route()
 * matches path and method and hands the ids and the JSON body to a handler, which loads the
 * account through m_floor, works on it through AccountItems, SendRequests or PrintAccount, and
 * builds the reply. The loaded account is shared state in m_floor.model(): loadAccount() must come
 * before its items are read, and after a change reloadAccount() must come before accountReply(),
 * or the phone would be shown the account as it was.
 */
#include "phones/PhoneItems.h"

#include "data/Audit.h"
#include "data/Database.h"
#include "data/Permissions.h"
#include "data/Session.h"
#include "floor/ServiceModel.h"
#include "ordering/AccountItems.h"
#include "ordering/MenuBrowser.h"
#include "phones/PhoneFloor.h"
#include "printing/AccountTicket.h"
#include "requests/SendRequests.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using Reply = PhoneApi::Reply;

// As account_items.note holds it.
constexpr qsizetype kLongestNote = 128;

const auto kNoItem = u"Ese artículo no está en la cuenta."_s;

// What a phone may order of one article at a time: whole hundredths (as the
// quantities are shown) up to a table's most. A quantity typed by a thumb
// (99999999, 0.001) is a slip, not an order.
constexpr qint64 kMostQty = 999;
// Repeats in words the bounds isOutOfRange() checks, a hundredth and kMostQty; change them
// together.
const auto kQtyOutOfRange = u"Cantidad no válida: de 0.01 a 999."_s;

// A quantity the phones refuse before the stations' rules see it; the
// stations' rules ("Cantidad no válida.") refuse the rest.
bool isOutOfRange(const QString &qtyText)
{
    // units() counts in steps of 1/Money::Scale, so Scale / 100 is one hundredth and a remainder
    // means a finer quantity than that: 1.25 passes, 999.01 is above the most.
    const std::optional<Money> qty = AccountItems::readDecimal(qtyText);
    if (!qty || *qty <= Money())
        return false;
    return *qty > Money::fromInt(kMostQty) || qty->units() % (Money::Scale / 100) != 0;
}
// An item is sent once it carries the id of a kitchen or bar request; zero in both means it still
// waits for Pedir. removeItem() decides by this whether a reason may be needed, and send() tells
// by it what went out.
bool isSent(const TAccountItem &item)
{
    return item.idKitchen != 0 || item.idBar != 0;
}

// The account's item with this id; nothing when it is not on the account.
std::optional<TAccountItem> itemOf(const QList<TAccountItem> &items, qint32 idItem)
{
    // Handed back as a copy, so a handler can still read the item after reloadAccount() has loaded
    // the model's list anew.
    const auto found =
        std::find_if(items.cbegin(), items.cend(), [idItem](const TAccountItem &i) { return i.id == idItem; });
    return found == items.cend() ? std::nullopt : std::optional<TAccountItem>(*found);
}

// What a change told the kitchen or the bar: the void of a sent item, and
// whether its ticket went out; what a sent item was raised by, left unsent.
void addTold(Reply &reply, const AccountItems::Told &told, const QString &article)
{
    // Both blocks below write message, and the later insert replaces the earlier one, so if a
    // change reported a void and a raise together the phone would read the raise; the void would
    // still stand in voided.
    if (told.voided) {
        reply.body.insert(u"voided"_s, QJsonObject{{u"article"_s, article},
                                                   {u"qty"_s, AccountItems::editText(told.voided->qty)},
                                                   {u"bar"_s, told.voided->isBar},
                                                   {u"printed"_s, told.voidPrinted}});
        reply.body.insert(
            u"message"_s,
            told.voidPrinted
                ? u"Cancelación enviada a %1: %2 %3."_s.arg(told.voided->isBar ? u"BAR"_s : u"COCINA"_s,
                                                            AccountItems::editText(told.voided->qty), article)
                : u"La cancelación no se pudo imprimir en la estación servidor; se imprimirá en cuanto "
                  u"su impresora responda. Avisa en %1."_s.arg(told.voided->isBar ? u"el BAR"_s : u"la COCINA"_s));
    }
    if (told.raised > Money()) {
        reply.body.insert(u"raised"_s, AccountItems::editText(told.raised));
        reply.body.insert(u"message"_s,
                          u"%1 %2 más, sin enviar: pulsa Pedir."_s.arg(AccountItems::editText(told.raised), article));
    }
}

} // namespace

PhoneItems::PhoneItems(Database &db, PhoneFloor &floor, quint16 idStation, PrintingFacility &printing)
    : m_db(db), m_floor(floor), m_idStation(idStation), m_printing(printing)
{}

std::optional<Reply> PhoneItems::route(const PhoneApi::Request &request, const TSession &session)
{
    // At most nine digits per id: 999999999 still fits a qint32, so the toInt() calls below cannot
    // overflow. A longer id fails to match and is treated as an unknown route.
    static const QRegularExpression accountPath(u"^/api/accounts/(\\d{1,9})(/send|/ticket|/items)$"_s);
    static const QRegularExpression itemPath(u"^/api/accounts/(\\d{1,9})/items/(\\d{1,9})(/note)?$"_s);
    const QByteArray &method = request.method;
    const auto withBody = [&request](auto &&handler) { return PhoneJson::withObject(request.body, handler); };

    if (const QRegularExpressionMatch m = accountPath.match(request.path); m.hasMatch() && method == "POST") {
        const qint32 id = m.captured(1).toInt();
        const QString tail = m.captured(2);
        if (tail == u"/items")
            return withBody([&](const QJsonObject &o) { return addItem(session, id, o); });
        if (tail == u"/send")
            return send(session, id);
        return askTicket(session, id);
    }
    if (const QRegularExpressionMatch m = itemPath.match(request.path); m.hasMatch()) {
        const qint32 idAccount = m.captured(1).toInt();
        const qint32 idItem = m.captured(2).toInt();
        const bool isNote = !m.captured(3).isEmpty();
        if (isNote && method == "PUT")
            return withBody([&](const QJsonObject &o) { return setNote(session, idAccount, idItem, o); });
        if (!isNote && method == "PUT")
            return withBody([&](const QJsonObject &o) { return changeItem(session, idAccount, idItem, o); });
        if (!isNote && method == "DELETE") {
            // a reason may come in a body; no body is no reason
            if (request.body.trimmed().isEmpty())
                return removeItem(session, idAccount, idItem, QJsonObject());
            return withBody([&](const QJsonObject &o) { return removeItem(session, idAccount, idItem, o); });
        }
    }
    return std::nullopt;
}

// Checks the body before the account is loaded, then builds an item from the catalogue and saves
// it. The price goes in as text through editText() because saveItem() takes text, and a price sent
// by the phone is not looked at.
Reply PhoneItems::addItem(const TSession &session, qint32 idAccount, const QJsonObject &body)
{
    // The number is narrowed to quint16 further down, where 65537 would become article 1; so whole
    // numbers from 1 to 65535 pass, and 12.5 or a string is refused.
    const QJsonValue article = body.value(u"article"_s);
    const std::optional<QString> qty = PhoneJson::numberText(body, u"qty"_s);
    if (!article.isDouble() || article.toDouble() < 1 || article.toDouble() > 0xFFFF ||
        article.toDouble() != std::floor(article.toDouble()))
        return PhoneJson::badField(u"article"_s);
    if (!qty)
        return PhoneJson::badField(u"qty"_s);
    if (isOutOfRange(*qty))
        return PhoneJson::refusal(400, kQtyOutOfRange);
    if (std::optional<Reply> refused = m_floor.loadAccount(session, idAccount))
        return *refused;
    // the menu's choice: the article's current price
    std::optional<TAccountItem> item = MenuBrowser::itemForArticle(m_db, quint16(article.toInt()), idAccount);
    // No item may mean an unknown article or a failed query; lastSucceeded() tells them apart and
    // has to be read before another query runs.
    if (!item)
        return m_db.lastSucceeded() ? PhoneJson::refusal(404, u"Artículo no disponible."_s)
                                    : PhoneJson::databaseFailed();
    const std::optional<AccountItems::ItemError> error =
        AccountItems::saveItem(m_db, m_printing, *item, *qty, AccountItems::editText(item->price),
                               Access::lowerItemQuantity(session.permissions()), session.actor());
    if (error)
        return PhoneJson::coreRefusal(error->message);
    m_floor.model().reloadAccount();
    Reply reply = m_floor.accountReply(session);
    reply.status = 201;
    reply.body.insert(u"item"_s, int(item->id));
    return reply;
}

// Changes the quantity and, if the body holds one, the price. A phone may repeat the item's
// present price without the price permission, because the values are compared as Money and not as
// text: 12.5 equals 12.50.
Reply PhoneItems::changeItem(const TSession &session, qint32 idAccount, qint32 idItem, const QJsonObject &body)
{
    const std::optional<QString> qty = PhoneJson::numberText(body, u"qty"_s);
    if (!qty)
        return PhoneJson::badField(u"qty"_s);
    if (isOutOfRange(*qty))
        return PhoneJson::refusal(400, kQtyOutOfRange);
    const bool hasPrice = body.contains(u"price"_s);
    const std::optional<QString> price = PhoneJson::numberText(body, u"price"_s);
    if (hasPrice && !price)
        return PhoneJson::badField(u"price"_s);
    if (std::optional<Reply> refused = m_floor.loadAccount(session, idAccount))
        return *refused;
    // Searched among the loaded account's items, so an id belonging to another account gets the
    // 404 too.
    std::optional<TAccountItem> item = itemOf(m_floor.model().items(), idItem);
    if (!item)
        return PhoneJson::refusal(404, kNoItem);
    // the item dialog's price box is read-only without the permission
    if (hasPrice && AccountItems::readDecimal(*price) != item->price && !Access::editItemPrice(session.permissions()))
        return PhoneJson::refusal(403, u"No tienes permiso para cambiar el precio."_s);
    AccountItems::Told told;
    const QString article = item->article;
    const std::optional<AccountItems::ItemError> error =
        AccountItems::saveItem(m_db, m_printing, *item, *qty, hasPrice ? *price : AccountItems::editText(item->price),
                               Access::lowerItemQuantity(session.permissions()), session.actor(), &told);
    if (error)
        return PhoneJson::coreRefusal(error->message);
    m_floor.model().reloadAccount();
    Reply reply = m_floor.accountReply(session);
    reply.body.insert(u"item"_s, int(item->id)); // a raised sent item: the new line
    addTold(reply, told, article);
    return reply;
}

// The permission check needs the loaded model, whether it shows the buttons and holds items, so it
// stands after loadAccount(). told comes back with the void, if there was one, for addTold() to
// report.
Reply PhoneItems::removeItem(const TSession &session, qint32 idAccount, qint32 idItem, const QJsonObject &body)
{
    if (std::optional<Reply> refused = m_floor.loadAccount(session, idAccount))
        return *refused;
    const ServiceModel &model = m_floor.model();
    if (!Access::removeItemButton(session.permissions(), model.showButtons(), !model.items().isEmpty()))
        return PhoneJson::refusal(403, u"No tienes permiso para quitar artículos."_s);
    const std::optional<TAccountItem> item = itemOf(model.items(), idItem);
    if (!item)
        return PhoneJson::refusal(404, kNoItem);
    // Stays empty for an unsent item, when the business does not ask, or when it asks but has no
    // reasons listed; a reason in the body is then ignored. Otherwise the text must equal one of
    // the listed reasons, so free text is refused.
    QString reason;
    if (isSent(*item)) {
        // sent already: voided, not just taken back, and the business may want to know why
        const QStringList reasons = Audit::isAskReason(m_db) ? Audit::reasons(m_db) : QStringList();
        if (!reasons.isEmpty()) {
            const std::optional<QString> chosen = PhoneJson::text(body, u"reason"_s);
            if (!chosen || !reasons.contains(*chosen))
                return PhoneJson::refusal(400, u"Elige el motivo para quitar un artículo ya enviado."_s);
            reason = *chosen;
        }
    }
    AccountItems::Told told;
    if (!AccountItems::removeItem(m_db, m_printing, *item, session.actor(reason), &told))
        return PhoneJson::databaseFailed();
    m_floor.model().reloadAccount();
    Reply reply = m_floor.accountReply(session);
    addTold(reply, told, item->article);
    return reply;
}

// The item is looked up in the loaded account first, so an id that is not on it gets a 404 before
// anything is written.
Reply PhoneItems::setNote(const TSession &session, qint32 idAccount, qint32 idItem, const QJsonObject &body)
{
    const std::optional<QString> note = PhoneJson::text(body, u"note"_s);
    if (!note || !PhoneJson::isStorableText(note->trimmed(), kLongestNote))
        return PhoneJson::badField(u"note"_s);
    if (std::optional<Reply> refused = m_floor.loadAccount(session, idAccount))
        return *refused;
    if (!itemOf(m_floor.model().items(), idItem))
        return PhoneJson::refusal(404, kNoItem);
    if (!AccountItems::setNote(m_db, idAccount, idItem, *note))
        return PhoneJson::databaseFailed();
    m_floor.model().reloadAccount();
    return m_floor.accountReply(session);
}

// Finds out what went out by comparing the items before and after SendRequests(). With 11, 12 and
// 13 unsent before, and 11 and 12 carrying a request afterwards, sent lists those two, while 13, a
// bar item, makes stayed[1] 1 and the message speaks of the BAR.
Reply PhoneItems::send(const TSession &session, qint32 idAccount)
{
    if (std::optional<Reply> refused = m_floor.loadAccount(session, idAccount))
        return *refused;
    // Must be gathered before SendRequests(): afterwards an item sent just now looks the same as
    // one sent an hour ago.
    QList<qint32> unsent;
    for (const TAccountItem &item : m_floor.model().items())
        if (!isSent(item))
            unsent.append(item.id);
    if (!SendRequests(m_db, m_printing, idAccount, session.idUser, m_idStation))
        return PhoneJson::refusal(409, u"El pedido ya fue enviado previamente"_s);
    m_floor.model().reloadAccount();
    // what went out: the items unsent before that now belong to a request;
    // what stayed unsent: its destination's printer is missing on the server
    // station or could not be reached, and the waiter must know it is not ordered
    QJsonArray sent;
    int stayed[2] = {0, 0};
    // An item added to the account in between is not in unsent and is skipped, whether sent or
    // not.
    for (const TAccountItem &item : m_floor.model().items()) {
        if (!unsent.contains(item.id))
            continue;
        if (isSent(item))
            sent.append(QJsonObject{{u"id"_s, int(item.id)},
                                    {u"article"_s, item.article},
                                    {u"qty"_s, AccountItems::editText(item.qty)},
                                    {u"bar"_s, item.isBar}});
        else
            ++stayed[item.isBar ? 1 : 0];
    }
    Reply reply = m_floor.accountReply(session);
    reply.body.insert(u"sent"_s, sent);
    // Items left behind do not make the call a refusal, since others may have gone out; the
    // message counts them by destination, and sent is in the reply even when empty.
    QStringList told;
    if (stayed[0] > 0)
        told.append(u"%1 artículo(s) de la COCINA siguen sin enviar"_s.arg(stayed[0]));
    if (stayed[1] > 0)
        told.append(u"%1 artículo(s) del BAR siguen sin enviar"_s.arg(stayed[1]));
    if (!told.isEmpty())
        reply.body.insert(u"message"_s, QString(told.join(u"; "_s) + u": la estación servidor no pudo mandarlos a su "
                                                                     u"impresora. Avisa al administrador."_s));
    return reply;
}

// Answers with a message alone, not the account. Without a logo set, a null QImage is passed to
// PrintAccount().
Reply PhoneItems::askTicket(const TSession &session, qint32 idAccount)
{
    if (std::optional<Reply> refused = m_floor.loadAccount(session, idAccount))
        return *refused;
    // printed here and now, so the waiter hears whether it came out; what
    // went wrong is in the server station's log, never in a box on its screen
    if (!PrintAccount(m_db, m_printing, idAccount, m_idStation, m_logo ? m_logo() : QImage()))
        return PhoneJson::refusal(503, u"No se pudo imprimir la cuenta en la estación servidor. Revisa su impresora "
                                       u"de tickets o pide la cuenta en una estación."_s);
    return {200, QJsonObject{{u"message"_s, u"La cuenta se imprimió en la estación servidor."_s}}};
}

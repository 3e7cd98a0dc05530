/*
 * Adds, changes, removes and annotates the items of an account, each act in a unit of work that
 * locks the account's row first and then reads the stored rows, so decisions do not rest on what a
 * station has on screen. Items already sent to the kitchen or bar are treated apart: raising one
 * creates a second line, and lowering or removing one leaves an audit row and a void. Voids are
 * stored with the change and printed after the commit. Refusals leave the lambda through captured
 * variables.
 */
#include "ordering/AccountItems.h"

#include "data/AccountLock.h"
#include "data/Audit.h"
#include "data/Database.h"
#include "data/Messages.h"
#include "data/RowValues.h"
#include "ordering/Modifiers.h"
#include "requests/ItemVoids.h"

using namespace Qt::StringLiterals;

namespace AccountItems {

namespace {

const QString kSaveFailed = u"No se pudo guardar el artículo de la cuenta; la cuenta quedó como estaba."_s;
const QString kRemoveFailed = u"No se pudo quitar el artículo de la cuenta; la cuenta quedó como estaba."_s;
const QString kNoteFailed = u"No se pudo guardar la nota del artículo."_s;

// Asks for the account as well, so an item that now belongs to another account counts as gone.
// COALESCE turns a missing request into 0, the value StoredItem::isSent() tests for.
const auto kStoredItemSql =
    u"SELECT qty, price, amount, id_article, COALESCE(id_kitchen, 0), COALESCE(id_bar, 0), note, isBar "
    u"FROM account_items WHERE id = :id AND id_account = :idAccount"_s;
const auto kSubtotalSql = u"SELECT subtotal FROM accounts WHERE id = :id"_s;
const auto kInsertItemSql = u"INSERT INTO account_items (id_account, qty, id_article, price, amount, isBar) "
                            u"VALUES (:id_acount, :qty, :id_description, :price, :amount, :isBar) RETURNING id"_s;
// what a sent item was raised by: a line of its own, unsent, with its note
const auto kInsertRaisedSql =
    u"INSERT INTO account_items (id_account, qty, id_article, price, amount, isBar, note, modifierKey) "
    u"VALUES (:idAccount, :qty, :idArticle, :price, :amount, :isBar, :note, "
    u"COALESCE((SELECT modifierKey FROM account_items WHERE id = :idSent), '')) RETURNING id"_s;
// the modifiers of a line on another (a sent one's raise, a part split off)
const auto kCopyModifiersSql =
    u"INSERT INTO account_item_modifiers (id_accountItem, id_option, groupName, optionName, price) "
    u"SELECT CAST(:idItem AS INTEGER), id_option, groupName, optionName, price FROM account_item_modifiers "
    u"WHERE id_accountItem = :idFrom ORDER BY id"_s;
const auto kUpdateItemSql = u"UPDATE account_items SET qty = :qty, price = :price, amount = :amount WHERE id = :id"_s;
const auto kDeleteItemSql = u"DELETE FROM account_items WHERE id = :id AND id_account = :idAccount"_s;
const auto kNoteSql = u"UPDATE account_items SET note = :note WHERE id = :id"_s;
const auto kTappedArticleSql =
    u"SELECT a.price, c.isBar FROM articles a JOIN categories c ON c.id = a.id_category "
    u"WHERE NOT a.isDeleted AND a.isAvailable AND a.id = :id"_s;
// the line a tap raises: the account's last unsent one of the article at
// that price, without a note (a noted line is a different dish); found among
// the account's own items, never through the article's years of them nor
// the range of every item never sent to the kitchen (id_kitchen IS NULL)
const auto kLastUnsentLineSql =
    u"SELECT FIRST 1 id, qty FROM account_items WHERE id_account = :idAccount AND id_article + 0 = :idArticle "
    u"AND price = :price AND modifierKey = :modifierKey AND COALESCE(note, '') = '' "
    u"AND COALESCE(id_kitchen, id_bar) IS NULL ORDER BY id DESC"_s;
// Unlike kInsertItemSql this stores the modifierKey, by which the next tap of the same choices
// finds the line.
const auto kInsertTappedSql =
    u"INSERT INTO account_items (id_account, qty, id_article, price, amount, isBar, modifierKey) "
    u"VALUES (:idAccount, :qty, :idArticle, :price, :amount, :isBar, :modifierKey) RETURNING id"_s;
const auto kInsertModifierSql =
    u"INSERT INTO account_item_modifiers (id_accountItem, id_option, groupName, optionName, price) "
    u"VALUES (:idItem, :idOption, :groupName, :optionName, :price)"_s;
const auto kRaiseLineSql = u"UPDATE account_items SET qty = :qty, amount = :amount WHERE id = :id"_s;
const auto kOneTapSql = u"SELECT FIRST(1) oneTapAdd FROM config"_s;

QVariant money(Money value)
{
    return QVariant::fromValue(value);
}

// An item as the database holds it, the "before" of each comparison and audit row. storedItem()
// fills it by position, so its members must keep the order of the columns in kStoredItemSql.
struct StoredItem
{
    Money qty, price, amount;
    qint32 idArticle = 0;
    qint32 idKitchen = 0, idBar = 0; // the request that sent it
    QString note;
    bool isBar = false;

    bool isSent() const { return idKitchen != 0 || idBar != 0; }
    // qty taken off it, for the request that sent it
    ItemVoids::Taken taken(qint32 idAccount, Money qty) const
    {
        // The bar's request wins if both ids are set. The qty passed on is the parameter, which
        // hides the member of that name: it is the part taken off, not what is stored.
        const bool toBar = idBar != 0;
        return {idAccount, toBar, toBar ? idBar : idKitchen, idArticle, qty, note};
    }
};

// An item of the account as stored now, or nothing when it is no longer there.
std::optional<StoredItem> storedItem(Database &db, qint32 idItem, qint32 idAccount)
{
    const TArrayOfVariant row = db.queryRow(kStoredItemSql, {idItem, idAccount});
    // A failed read looks the same as a missing item, so callers ask lastSucceeded() before they
    // take it for gone.
    if (row.isEmpty())
        return std::nullopt;
    return StoredItem{RowValues::toMoney(row, 0),
                      RowValues::toMoney(row, 1),
                      RowValues::toMoney(row, 2),
                      static_cast<qint32>(RowValues::toInt(row, 3)),
                      static_cast<qint32>(RowValues::toInt(row, 4)),
                      static_cast<qint32>(RowValues::toInt(row, 5)),
                      RowValues::toText(row, 6),
                      RowValues::toBool(row, 7)};
}

// The audit row of an act on a stored item: before as stored, after as given
// (nothing after for a removed item).
bool recordItemAct(Database &db, Audit::Kind kind, const Audit::Actor &by, qint32 idAccount, qint32 idItem,
                   const StoredItem &before, const TAccountItem *after)
{
    Audit::Act act;
    act.kind = kind;
    act.by = by;
    act.idAccount = idAccount;
    act.idItem = idItem;
    act.idArticle = before.idArticle;
    act.qtyBefore = before.qty;
    act.priceBefore = before.price;
    act.amountBefore = before.amount;
    // For a removed item the "after" fields keep their defaults.
    if (after) {
        act.qtyAfter = after->qty;
        act.priceAfter = after->price;
        act.amountAfter = after->amount;
    }
    // record() runs just when describeAccount() succeeded. The callers return this result from
    // their unit of work, so an act that cannot be recorded is not carried out either.
    return Audit::describeAccount(db, act) && Audit::record(db, act);
}

} // namespace

std::optional<Money> readDecimal(const QString &text)
{
    return Money::parse(text);
}

std::optional<ItemError> saveItem(Database &db, PrintingFacility &printing, TAccountItem &item, const QString &qtyText,
                                  const QString &priceText, bool mayReduce, const Audit::Actor &by, Told *told)
{
    // Judged before the lock because it needs nothing stored.
    const std::optional<Money> qty = readDecimal(qtyText);
    if (!qty || *qty <= Money())
        return ItemError{u"Cantidad no válida."_s, Field::Qty};
    // Only parsed here. It is judged inside the work, after the closed account, the missing item
    // and the forbidden reduction, so that those refusals come before a wrong price.
    const std::optional<Money> price = readDecimal(priceText);

    TAccountItem saved;
    std::optional<ItemError> refused;
    ItemVoids::Pending voids;
    Money raised;
    const Database::Work outcome = db.unitOfWork(kSaveFailed, [&] {
        // Whatever the lambda leaves outside itself is set afresh at its start, so that nothing of
        // an earlier run would remain if the unit of work ran it again.
        saved = item;
        refused.reset();
        voids.clear();
        raised = Money();
        const std::optional<bool> isOpen = lockAccount(db, saved.idAccount);
        if (!db.lastSucceeded())
            return false;
        if (!isOpen || !*isOpen) {
            refused = ItemError{kAccountNotOpen, Field::None};
            return false;
        }
        std::optional<StoredItem> before;
        // From here on "before" holds a value exactly when the id is not 0; the code after the
        // insert branch dereferences it without a test.
        if (saved.id != 0) {
            before = storedItem(db, saved.id, saved.idAccount);
            if (!db.lastSucceeded())
                return false;
            if (!before) {
                refused = ItemError{kItemGone, Field::None};
                return false;
            }
            // Measured against the stored quantity, not the one the caller's item shows, which
            // another station may have changed since.
            if (*qty < before->qty && !mayReduce) {
                refused = ItemError{u"No se permite reducir la cantidad anterior."_s, Field::Qty};
                return false;
            }
        }
        if (!price || *price <= Money()) {
            refused = ItemError{u"Precio no válido."_s, Field::Price};
            return false;
        }
        // the item's amount, and the account's subtotal with it, within what is stored
        const std::optional<Money> amount = Money::multiply(*qty, *price);
        const Money subtotal = RowValues::toMoney(db.queryValue(kSubtotalSql, {saved.idAccount}));
        if (!db.lastSucceeded())
            return false;
        // The subtotal already includes the line's old amount, so that is taken out again: with a
        // subtotal of 500, a line going from 80 to 120 is tested as 500 + 120 - 80 = 540. A new
        // line has nothing to take out. An empty amount means the product could not be
        // represented.
        if (!amount || *amount > Money::largestStored() ||
            subtotal + *amount - (before ? before->amount : Money()) > Money::largestStored()) {
            refused = ItemError{kAmountTooLarge, Field::Qty};
            return false;
        }
        saved.qty = *qty;
        saved.price = *price;
        saved.amount = *amount;
        if (saved.id == 0) {
            const QVariant id = db.queryValue(kInsertItemSql, {saved.idAccount, money(saved.qty), int(saved.idArticle),
                                                               money(saved.price), money(saved.amount), saved.isBar});
            saved.id = static_cast<qint32>(RowValues::toInt(id));
            return db.lastSucceeded() && saved.id > 0;
        }
        // Stored 2 at 30 and now 5 at 30: the sent line stays at 2 with an amount of 60, and a new
        // line gets 3 with an amount of 90. If the price was changed too, both lines take the new
        // one.
        if (before->isSent() && saved.qty > before->qty) {
            // the kitchen made what it was sent: the line keeps that, and what
            // it was raised by goes as a line of its own with the next "Pedir"
            TAccountItem sent = saved;
            sent.qty = before->qty;
            // Can be dereferenced because the quantity is smaller than the one whose product has
            // just passed the limit.
            sent.amount = *Money::multiply(sent.qty, sent.price); // below amount
            if (!db.execSQL(kUpdateItemSql, {money(sent.qty), money(sent.price), money(sent.amount), sent.id}))
                return false;
            // Just the price is audited for the sent line, as its quantity stays what it was.
            if (sent.price != before->price &&
                !recordItemAct(db, Audit::Kind::PriceChanged, by, sent.idAccount, sent.id, *before, &sent))
                return false;
            raised = saved.qty - before->qty;
            // From here "saved" describes the new line, and that is the item the caller gets back,
            // with its new id.
            saved.qty = raised;
            saved.amount = *Money::multiply(raised, saved.price);
            // Note and isBar come from the stored row, since the caller's item may be out of date.
            // Without a request id the new line counts as unsent.
            saved.note = before->note;
            saved.isBar = before->isBar;
            saved.idKitchen = saved.idBar = 0;
            const qint32 idSent = sent.id;
            const QVariant id =
                db.queryValue(kInsertRaisedSql, {saved.idAccount, money(saved.qty), before->idArticle,
                                                 money(saved.price), money(saved.amount), saved.isBar, saved.note, idSent});
            saved.id = static_cast<qint32>(RowValues::toInt(id));
            // The insert copies the modifierKey; the modifier rows themselves have to be copied
            // separately, once the new id is known.
            return db.lastSucceeded() && saved.id > 0 && copyModifiers(db, saved.id, idSent);
        }
        // Reached by unsent lines with any change, and by sent ones whose quantity stays the same
        // or goes down.
        if (!db.execSQL(kUpdateItemSql, {money(saved.qty), money(saved.price), money(saved.amount), saved.id}))
            return false;
        // Stored 5 and now 3 gives a void of 2. The audit row and the void must both be stored, or
        // the reduction is rolled back with them.
        if (before->isSent() && saved.qty < before->qty &&
            (!recordItemAct(db, Audit::Kind::SentItemReduced, by, saved.idAccount, saved.id, *before, &saved) ||
             !voids.store(db, before->taken(saved.idAccount, before->qty - saved.qty), by)))
            return false;
        // An unchanged price needs no audit row. A sent line that was lowered and repriced
        // together gets two: one for each change.
        return saved.price == before->price ||
               recordItemAct(db, Audit::Kind::PriceChanged, by, saved.idAccount, saved.id, *before, &saved);
    });
    if (outcome == Database::Work::Committed) {
        item = saved;
        // Printed after the commit, so no slip announces a reduction that was then rolled back. A
        // failed print does not undo the change; it is reported through "told", which may be null.
        const bool printed = voids.print(db, printing, by.idStation);
        if (told)
            *told = {voids.isEmpty() ? std::nullopt : std::optional(voids.taken()), printed, raised};
        return std::nullopt;
    }
    // Has to come before the test for RolledBack, or a refusal could also bring up the general
    // error box.
    if (refused)
        return refused;
    if (outcome == Database::Work::RolledBack) // an insert that returned no id: nothing of it is kept
        db.messages().showError(kSaveFailed);
    return ItemError{QString(), Field::Qty};
}

bool removeItem(Database &db, PrintingFacility &printing, const TAccountItem &item, const Audit::Actor &by,
                Told *told)
{
    ItemVoids::Pending voids;
    const Database::Work outcome = db.unitOfWork(kRemoveFailed, [&] {
        voids.clear();
        // a cancelled account took its items with it
        if (!lockAccount(db, item.idAccount))
            return db.lastSucceeded();
        // Read before the delete, because the audit row and the void need the quantity, note and
        // request of the row that is about to go.
        const std::optional<StoredItem> before = storedItem(db, item.id, item.idAccount);
        if (!db.lastSucceeded())
            return false;
        if (!before) // removed on another station meanwhile
            return true;
        if (!db.execSQL(kDeleteItemSql, {item.id, item.idAccount}))
            return false;
        // An unsent line is finished with the delete. For a sent one the whole stored quantity
        // goes into the void, whatever the caller's item says.
        return !before->isSent() ||
               (recordItemAct(db, Audit::Kind::SentItemRemoved, by, item.idAccount, item.id, *before, nullptr) &&
                voids.store(db, before->taken(item.idAccount, before->qty), by));
    });
    // An item or account that had already gone still commits, so the caller gets true, with no
    // void.
    if (outcome != Database::Work::Committed)
        return false;
    const bool printed = voids.print(db, printing, by.idStation);
    if (told)
        *told = {voids.isEmpty() ? std::nullopt : std::optional(voids.taken()), printed, Money()};
    return true;
}

bool setNote(Database &db, qint32 idAccount, qint32 idItem, const QString &note)
{
    QString text = note.trimmed();
    if (text.isNull())
        text = u""_s; // an empty note is stored as empty text, never as null
    const Database::Work outcome = db.unitOfWork(kNoteFailed, [&] {
        // With the account gone there is nothing to annotate: the work ends as a success unless
        // the lock itself failed.
        if (!lockAccount(db, idAccount))
            return db.lastSucceeded();
        db.execSQL(kNoteSql, {text, idItem});
        return db.lastSucceeded();
    });
    return outcome == Database::Work::Committed;
}

std::variant<Tapped, TapRefusal> tapArticle(Database &db, qint32 idAccount, quint16 idArticle, Money qty,
                                            const QList<qint32> &options)
{
    if (qty <= Money())
        return TapRefusal{u"Cantidad no válida."_s};
    // Bounded before it is added to a stored quantity further down with a plain +.
    if (qty > Money::largestStored())
        return TapRefusal{kAmountTooLarge};
    Tapped tapped;
    std::optional<QString> refused;
    const Database::Work outcome = db.unitOfWork(kSaveFailed, [&] {
        tapped = {};
        refused.reset();
        const std::optional<bool> isOpen = lockAccount(db, idAccount);
        if (!db.lastSucceeded())
            return false;
        if (!isOpen || !*isOpen) {
            refused = kAccountNotOpen;
            return false;
        }
        const TArrayOfVariant article = db.queryRow(kTappedArticleSql, {int(idArticle)});
        if (!db.lastSucceeded())
            return false;
        if (article.isEmpty()) {
            refused = u"Artículo no disponible."_s;
            return false;
        }
        // the choices as the article offers them now
        const QList<Modifiers::Group> groups = Modifiers::forArticle(db, idArticle);
        if (!db.lastSucceeded())
            return false;
        // An empty text means the options fit the groups as they are now. chosen(), the key and
        // the price are worked out after this, so they never rest on a rejected choice.
        if (const QString why = Modifiers::check(groups, options); !why.isEmpty()) {
            refused = why;
            return false;
        }
        const QList<Modifiers::Chosen> chosen = Modifiers::chosen(groups, options);
        // The same key serves for finding a line and for inserting one; if the two differed, later
        // taps would not find the line again.
        const QString key = Modifiers::key(options);
        // The extras are part of the line's price: an article at 50 with extras of 10 is looked up
        // and stored at 60.
        const Money price = RowValues::toMoney(article, 0) + Modifiers::extraPrice(chosen);
        const bool isBar = RowValues::toBool(article, 1);
        const TArrayOfVariant line =
            db.queryRow(kLastUnsentLineSql, {idAccount, int(idArticle), money(price), key});
        if (!db.lastSucceeded())
            return false;
        const Money before = line.isEmpty() ? Money() : RowValues::toMoney(line, 1);
        // "added" is what this tap brings to the account, "amount" what the whole line comes to.
        // Tapping 1 more on a line of 2 at 30 gives 30 and 90: the line's limit is tested with 90,
        // the subtotal's with 30, because the subtotal already holds the other 60.
        const std::optional<Money> added = Money::multiply(qty, price);
        const std::optional<Money> amount = Money::multiply(before + qty, price);
        const Money subtotal = RowValues::toMoney(db.queryValue(kSubtotalSql, {idAccount}));
        if (!db.lastSucceeded())
            return false;
        if (!added || !amount || *amount > Money::largestStored() || subtotal + *added > Money::largestStored()) {
            refused = kAmountTooLarge;
            return false;
        }
        // A matching line has the same modifierKey, so no modifier rows are written for it; only
        // its quantity and amount change.
        if (!line.isEmpty()) {
            tapped = {static_cast<qint32>(RowValues::toInt(line, 0)), true};
            return db.execSQL(kRaiseLineSql, {money(before + qty), money(*amount), tapped.idItem});
        }
        // Without a line to raise, "before" is zero, so "added" is the full amount of the new
        // line.
        const QVariant id = db.queryValue(kInsertTappedSql, {idAccount, money(qty), int(idArticle), money(price),
                                                             money(*added), isBar, key});
        tapped.idItem = static_cast<qint32>(RowValues::toInt(id));
        if (!db.lastSucceeded() || tapped.idItem <= 0)
            return false;
        // Names and price are stored in the row beside the option's id, as they stand at this tap.
        for (const Modifiers::Chosen &c : chosen)
            db.execSQL(kInsertModifierSql, {tapped.idItem, c.idOption, c.groupName, c.optionName, money(c.price)});
        return db.lastSucceeded();
    });
    if (outcome == Database::Work::Committed)
        return tapped;
    if (refused)
        return TapRefusal{*refused};
    if (outcome == Database::Work::RolledBack) // an insert that returned no id
        db.messages().showError(kSaveFailed);
    // An empty refusal tells the caller that there is no message left to show.
    return TapRefusal{};
}

bool copyModifiers(Database &db, qint32 idItem, qint32 idFrom)
{
    // Opens no unit of work of its own: saveItem() calls it inside its own, so the copy stands or
    // falls with the new line. An item without modifiers copies no rows, which is not a failure.
    return db.execSQL(kCopyModifiersSql, {idItem, idFrom});
}

bool isOneTap(Database &db, bool isTouch)
{
    const QVariant setting = db.queryValue(kOneTapSql);
    // The call goes to the overload that takes the setting as an int, not back to this one. A
    // setting that could not be read gives false.
    return db.lastSucceeded() && isOneTap(int(RowValues::toInt(setting)), isTouch);
}

std::optional<Money> tapQuantity(const QString &text)
{
    // A blank box means one piece, whereas "0", a negative number or text that is no number gives
    // nothing, which is not the same as 1.
    if (text.trimmed().isEmpty())
        return Money::fromInt(1);
    const std::optional<Money> qty = readDecimal(text.trimmed());
    if (!qty || *qty <= Money())
        return std::nullopt;
    return qty;
}

QString editText(Money value)
{
    return value.toPlainString();
}

const QList<SqlStatement> &statements()
{
    // Lists all the SQL constants of this source; a new one has to be added by hand.
    static const QList<SqlStatement> list = {
        {"stored item", kStoredItemSql}, {"add item", kInsertItemSql},   {"raised sent item", kInsertRaisedSql},
        {"change item", kUpdateItemSql}, {"the account's subtotal", kSubtotalSql},
        {"remove item", kDeleteItemSql}, {"item note", kNoteSql}, {"tapped article", kTappedArticleSql},
        {"a raised line's modifiers", kCopyModifiersSql}, {"line a tap raises", kLastUnsentLineSql}, {"raise line", kRaiseLineSql}, {"one tap setting", kOneTapSql},
        {"tapped line", kInsertTappedSql}, {"a tapped line's modifier", kInsertModifierSql},
    };
    return list;
}

} // namespace AccountItems

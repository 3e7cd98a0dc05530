#include "ordering/AccountItems.h"

#include "data/Database.h"
#include "data/Messages.h"
#include "data/RowValues.h"

using namespace Qt::StringLiterals;

namespace AccountItems {

namespace {

const QString kSaveFailed = u"No se pudo guardar el artículo de la cuenta; la cuenta quedó como estaba."_s;
const QString kRemoveFailed = u"No se pudo quitar el artículo de la cuenta; la cuenta quedó como estaba."_s;

// Every reference to subtotal on the right-hand side is the value before the
// statement, so the three columns follow one new subtotal.
const QString kAddToAccountSql =
    u"UPDATE accounts SET subtotal = subtotal + :amount, discountAmount = (subtotal + :amount) * discount, "
    u"total = (subtotal + :amount) * (1 - discount) WHERE id = :id"_s;
const QString kSubtractFromAccountSql =
    u"UPDATE accounts SET subtotal = subtotal - :amount, discountAmount = (subtotal - :amount) * discount, "
    u"total = (subtotal - :amount) * (1 - discount) WHERE id = :id"_s;

QVariant money(Money value)
{
    return QVariant::fromValue(value);
}

// Whether another station removed the item since it was shown. Asked inside
// the unit of work: the driver's transactions see one snapshot, and a removal
// committed after it makes the later statements on the item fail instead.
bool itemIsGone(Database &db, qint32 idItem)
{
    const QVariant count = db.queryValue(u"SELECT COUNT(*) FROM account_items WHERE id = :id"_s, {idItem});
    return db.lastSucceeded() && RowValues::toInt(count) == 0;
}

} // namespace

std::optional<Money> readDecimal(const QString &text)
{
    return Money::parse(text);
}

std::optional<ItemError> saveItem(Database &db, TAccountItem &item, Money previousQty, Money previousAmount,
                                  const QString &qtyText, const QString &priceText, bool mayReduce)
{
    const std::optional<Money> qty = readDecimal(qtyText);
    if (!qty || *qty <= Money())
        return ItemError{u"Cantidad no válida."_s, Field::Qty};
    if (*qty < previousQty && !mayReduce)
        return ItemError{u"No se permite reducir la cantidad anterior."_s, Field::Qty};
    const std::optional<Money> price = readDecimal(priceText);
    if (!price || *price <= Money())
        return ItemError{u"Precio no válido."_s, Field::Price};

    TAccountItem saved = item;
    saved.qty = *qty;
    saved.price = *price;
    saved.amount = *qty * *price;

    Database::Transaction work(db, kSaveFailed);
    if (saved.id == 0) {
        const QVariant id =
            db.queryValue(u"INSERT INTO account_items (id_account, qty, id_article, price, amount, isBar) "
                          u"VALUES (:id_acount, :qty, :id_description, :price, :amount, :isBar) RETURNING id"_s,
                          {saved.idAccount, money(saved.qty), int(saved.idArticle), money(saved.price),
                           money(saved.amount), saved.isBar});
        saved.id = static_cast<qint32>(RowValues::toInt(id));
    } else {
        // the account must not move by the difference of an item that is no longer there
        if (itemIsGone(db, saved.id))
            return ItemError{u"El artículo ya no está en la cuenta."_s, Field::Qty};
        db.execSQL(u"UPDATE account_items SET qty = :qty, price = :price, amount = :amount WHERE id = :id"_s,
                   {money(saved.qty), money(saved.price), money(saved.amount), saved.id});
    }
    db.execSQL(kAddToAccountSql, {money(saved.amount - previousAmount), saved.idAccount});
    if (!work.failed() && saved.id <= 0) {
        // an insert that returned no id: nothing of it is kept
        db.messages().showError(kSaveFailed);
        return ItemError{QString(), Field::Qty};
    }
    if (!work.commit())
        return ItemError{QString(), Field::Qty};
    item = saved;
    return std::nullopt;
}

bool removeItem(Database &db, const TAccountItem &item)
{
    Database::Transaction work(db, kRemoveFailed);
    // removed meanwhile on another station: its amount has already left the account
    if (itemIsGone(db, item.id))
        return true;
    db.execSQL(kSubtractFromAccountSql, {money(item.amount), item.idAccount});
    db.execSQL(u"DELETE FROM account_items WHERE id = :id"_s, {item.id});
    return work.commit();
}

bool setNote(Database &db, qint32 idItem, const QString &note)
{
    QString text = note.trimmed();
    if (text.isNull())
        text = u""_s; // an empty note is stored as empty text, never as null
    return db.execSQL(u"UPDATE account_items SET note = :note WHERE id = :id"_s, {text, idItem});
}

QString editText(Money value)
{
    return value.toPlainString();
}

} // namespace AccountItems

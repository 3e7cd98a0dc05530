#include "ordering/AccountItems.h"

#include "data/AccountLock.h"
#include "data/Database.h"
#include "data/Messages.h"
#include "data/RowValues.h"

using namespace Qt::StringLiterals;

namespace AccountItems {

namespace {

const QString kSaveFailed = u"No se pudo guardar el artículo de la cuenta; la cuenta quedó como estaba."_s;
const QString kRemoveFailed = u"No se pudo quitar el artículo de la cuenta; la cuenta quedó como estaba."_s;
const QString kNoteFailed = u"No se pudo guardar la nota del artículo."_s;

const auto kStoredQtySql = u"SELECT qty FROM account_items WHERE id = :id AND id_account = :idAccount"_s;
const auto kInsertItemSql = u"INSERT INTO account_items (id_account, qty, id_article, price, amount, isBar) "
                            u"VALUES (:id_acount, :qty, :id_description, :price, :amount, :isBar) RETURNING id"_s;
const auto kUpdateItemSql = u"UPDATE account_items SET qty = :qty, price = :price, amount = :amount WHERE id = :id"_s;
const auto kDeleteItemSql = u"DELETE FROM account_items WHERE id = :id AND id_account = :idAccount"_s;
const auto kNoteSql = u"UPDATE account_items SET note = :note WHERE id = :id"_s;

QVariant money(Money value)
{
    return QVariant::fromValue(value);
}

// The stored quantity of an item of the account, or nothing when it is no
// longer there.
std::optional<Money> storedQty(Database &db, qint32 idItem, qint32 idAccount)
{
    const TArrayOfVariant row = db.queryRow(kStoredQtySql, {idItem, idAccount});
    if (row.isEmpty())
        return std::nullopt;
    return RowValues::toMoney(row, 0);
}

} // namespace

std::optional<Money> readDecimal(const QString &text)
{
    return Money::parse(text);
}

std::optional<ItemError> saveItem(Database &db, TAccountItem &item, const QString &qtyText, const QString &priceText,
                                  bool mayReduce)
{
    const std::optional<Money> qty = readDecimal(qtyText);
    if (!qty || *qty <= Money())
        return ItemError{u"Cantidad no válida."_s, Field::Qty};
    const std::optional<Money> price = readDecimal(priceText);

    TAccountItem saved;
    std::optional<ItemError> refused;
    const Database::Work outcome = db.unitOfWork(kSaveFailed, [&] {
        saved = item;
        refused.reset();
        const std::optional<bool> isOpen = lockAccount(db, saved.idAccount);
        if (!db.lastSucceeded())
            return false;
        if (!isOpen || !*isOpen) {
            refused = ItemError{kAccountNotOpen, Field::None};
            return false;
        }
        if (saved.id != 0) {
            const std::optional<Money> before = storedQty(db, saved.id, saved.idAccount);
            if (!db.lastSucceeded())
                return false;
            if (!before) {
                refused = ItemError{kItemGone, Field::None};
                return false;
            }
            if (*qty < *before && !mayReduce) {
                refused = ItemError{u"No se permite reducir la cantidad anterior."_s, Field::Qty};
                return false;
            }
        }
        if (!price || *price <= Money()) {
            refused = ItemError{u"Precio no válido."_s, Field::Price};
            return false;
        }
        const std::optional<Money> amount = Money::multiply(*qty, *price);
        if (!amount) {
            refused = ItemError{u"Importe demasiado grande."_s, Field::Qty};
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
        db.execSQL(kUpdateItemSql, {money(saved.qty), money(saved.price), money(saved.amount), saved.id});
        return db.lastSucceeded();
    });
    if (outcome == Database::Work::Committed) {
        item = saved;
        return std::nullopt;
    }
    if (refused)
        return refused;
    if (outcome == Database::Work::RolledBack) // an insert that returned no id: nothing of it is kept
        db.messages().showError(kSaveFailed);
    return ItemError{QString(), Field::Qty};
}

bool removeItem(Database &db, const TAccountItem &item)
{
    const Database::Work outcome = db.unitOfWork(kRemoveFailed, [&] {
        // a cancelled account took its items with it
        if (!lockAccount(db, item.idAccount))
            return db.lastSucceeded();
        db.execSQL(kDeleteItemSql, {item.id, item.idAccount});
        return db.lastSucceeded();
    });
    return outcome == Database::Work::Committed;
}

bool setNote(Database &db, qint32 idAccount, qint32 idItem, const QString &note)
{
    QString text = note.trimmed();
    if (text.isNull())
        text = u""_s; // an empty note is stored as empty text, never as null
    const Database::Work outcome = db.unitOfWork(kNoteFailed, [&] {
        if (!lockAccount(db, idAccount))
            return db.lastSucceeded();
        db.execSQL(kNoteSql, {text, idItem});
        return db.lastSucceeded();
    });
    return outcome == Database::Work::Committed;
}

QString editText(Money value)
{
    return value.toPlainString();
}

const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"stored quantity", kStoredQtySql}, {"add item", kInsertItemSql}, {"change item", kUpdateItemSql},
        {"remove item", kDeleteItemSql},    {"item note", kNoteSql},
    };
    return list;
}

} // namespace AccountItems

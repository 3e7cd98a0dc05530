// Every SQL statement the program runs, grouped by the subsystem that runs
// it, must prepare against the schema: a name, a column type or a routine
// that does not match fails here rather than in front of a waiter.
#include "SqlRunner.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

struct Statement
{
    const char *subsystem;
    const char *purpose;
    const char16_t *sql;
};

// The statement texts exactly as the program writes them (spacing and
// letter case included); statements built from a kitchen/bar choice appear
// once per choice.
const Statement statements[] = {
    // shell: start-up, connection, station, login
    {"shell", "first-use help flag", u"SELECT isShowHelpLogin FROM stations WHERE id = :id"},
    {"shell", "menu views of this station",
     u"SELECT pageIndexCategories, pageIndexArticles FROM stations WHERE id = :id"},
    {"shell", "business name", u"SELECT FIRST(1) businessName FROM config"},
    {"shell", "logo", u"SELECT FIRST(1) logo FROM config"},
    {"shell", "no server station", u"UPDATE stations SET isThisServer = false"},
    {"shell", "this is the server station", u"UPDATE stations SET isThisServer = true WHERE id = :id"},
    {"shell", "discard remote orders", u"DELETE FROM remote_orders"},
    {"shell", "register station", u"INSERT INTO stations(name, code) VALUES(:name, :code)"},
    {"shell", "load station", u"SELECT id, name, isTouch, isScrollWidthed FROM stations WHERE code = :code"},
    {"shell", "users who can log in",
     u"SELECT id, username FROM users WHERE NOT isDeleted AND isAuthorized ORDER BY username"},
    {"shell", "check password", u"SELECT f_isSuccessPass(:id, :pass) FROM config"},
    {"shell", "permissions", u"SELECT FIRST(1) json FROM config"},
    {"shell", "set password", u"EXECUTE PROCEDURE p_setPass(:id, :pass)"},
    {"shell", "hide first-use help", u"UPDATE stations SET isShowHelpLogin = false WHERE id = :id"},

    // data: query helpers
    {"data", "password hash", u"SELECT f_getPassHash(:pass) FROM RDB$DATABASE"},
    {"data", "write a picture", u"UPDATE config SET logo = :logo"},

    // floor: floor plan and accounts of a table
    {"floor", "opening rule", u"SELECT FIRST(1) optionOpeningAccount FROM config"},
    {"floor", "tables of the plan",
     u"SELECT t.id, t.description, t.isFree, t.x, t.y, COALESCE(t.id_userAsigned, 0), COALESCE(u.userName, '') FROM "
     u"tables t LEFT JOIN users u ON u.id = t.id_userAsigned WHERE NOT t.isDeleted AND t.isAvailable ORDER BY t.id"},
    {"floor", "save a table's position", u"UPDATE tables SET x = :x, y = :y WHERE id = :id"},
    {"floor", "user's open accounts on a table",
     u"SELECT COUNT(*) FROM accounts WHERE isOpen AND id_table = :idTable AND id_user = :idUser"},
    {"floor", "move account", u"UPDATE accounts SET id_table = :id_table WHERE id = :id"},
    {"floor", "selected table", u"SELECT description, isFree FROM tables WHERE id = :idTable"},
    {"floor", "open accounts of a table",
     u"SELECT id, aliasName FROM accounts WHERE isOpen AND id_table = :idTable ORDER BY id"},
    {"floor", "alias in use", u"SELECT f_isExistsAliasOnTableOpen(:idTable, :aliasName, :idAccount) FROM config"},
    {"floor", "services to choose", u"SELECT description FROM services ORDER BY description"},
    {"floor", "open account",
     u"INSERT INTO accounts(id_table, id_client, aliasName, service, persons, discount, id_user) VALUES(:id_table, "
     u":id_client, :aliasName, :service, :persons, :discount, :id_user) RETURNING id"},
    {"floor", "modify account",
     u"UPDATE accounts SET id_client = :id_client, aliasName = :aliasName, service   = :service, persons   = :persons, "
     u"discount  = :discount, discountAmount = :discountAmount, total = :total WHERE id  = :id"},
    {"floor", "cancel account", u"DELETE FROM accounts WHERE id = :id"},

    // ordering: menu, open account, items
    {"ordering", "available categories",
     u"SELECT id, description, color FROM categories WHERE isAvailable ORDER BY description"},
    {"ordering", "category picture", u"SELECT image FROM categories WHERE id = :id"},
    {"ordering", "category still available", u"SELECT 1 FROM categories WHERE isAvailable AND id = :id"},
    {"ordering", "articles of a category",
     u"SELECT a.id, a.description, a.price FROM articles a WHERE NOT a.isDeleted AND a.isAvailable AND a.id_category = "
     u":idCategory ORDER BY a.description"},
    {"ordering", "article picture", u"SELECT image FROM articles WHERE id = :id"},
    {"ordering", "chosen article",
     u"SELECT a.description, a.price, c.isBar FROM articles a JOIN categories c ON c.id = a.id_category WHERE NOT "
     u"a.isDeleted AND a.isAvailable AND a.id = :id"},
    {"ordering", "remember categories view", u"UPDATE stations SET pageIndexCategories = :pageIndex WHERE id = :id"},
    {"ordering", "remember articles view", u"UPDATE stations SET pageIndexArticles = :pageIndex WHERE id = :id"},
    {"ordering", "shown account",
     u"SELECT a.id, a.id_client, a.service, a.aliasName, a.persons, a.dateOpen, u.userName, a.subtotal, a.discount, "
     u"a.discountAmount, a.total FROM accounts a LEFT JOIN users u ON u.id = a.id_user WHERE a.id = :id"},
    {"ordering", "client of the account",
     u"SELECT clientName, streetAndNumber, cross1, cross2, suburb, phone FROM clients WHERE id = :id"},
    {"ordering", "items of the account",
     u"SELECT ai.id, ai.qty, ai.id_article, a.description, ai.price, ai.amount, ai.note, ai.isBar, "
     u"COALESCE(ai.id_kitchen, ai.id_bar, 0) FROM account_items ai LEFT JOIN articles a ON a.id = ai.id_article WHERE "
     u"ai.id_account = :id_account ORDER BY ai.id"},
    {"ordering", "buttons shown to everybody",
     u"SELECT FIRST(1) isShowButtonCancelAccount, isShowButtonEditItem, isShowButtonRemoveItem FROM config"},
    {"ordering", "add item",
     u"INSERT INTO account_items (id_account, qty, id_article, price, amount, isBar) VALUES (:id_acount, :qty, "
     u":id_description, :price, :amount, :isBar) RETURNING id"},
    {"ordering", "change item",
     u"UPDATE account_items SET qty = :qty, price = :price, amount = :amount WHERE id = :id"},
    {"ordering", "add to the totals",
     u"UPDATE accounts SET subtotal = subtotal + :amount, discountAmount = (subtotal + :amount) * discount, total = "
     u"(subtotal + :amount) * (1 - discount) WHERE id = :id"},
    {"ordering", "take from the totals",
     u"UPDATE accounts SET subtotal = subtotal - :amount, discountAmount = (subtotal - :amount) * discount, total = "
     u"(subtotal - :amount) * (1 - discount) WHERE id = :id"},
    {"ordering", "remove item", u"DELETE FROM account_items WHERE id = :id"},
    {"ordering", "item note", u"UPDATE account_items SET note = :note WHERE id = :id"},
    {"ordering", "attach client", u"UPDATE accounts SET id_client = :id_client WHERE id = :id"},

    // requests: sending, remote orders, history
    {"requests", "unsent items",
     u"SELECT id, isBar FROM account_items WHERE id_account = :idAccount AND id_kitchen IS NULL AND id_bar IS NULL "
     u"ORDER BY id"},
    {"requests", "kitchen printer", u"SELECT kitchen FROM stations WHERE id = :id"},
    {"requests", "new kitchen request",
     u"INSERT INTO kitchen (id_account, id_user, id_station) VALUES (:idAccount, :idUser, :idStation) RETURNING id"},
    {"requests", "kitchen request item",
     u"INSERT INTO kitchen_items (id_kitchen, id_accountItem) VALUES (:idKitchen, :idAccountItem)"},
    {"requests", "item sent to the kitchen", u"UPDATE account_items SET id_kitchen = :idKitchen WHERE id = :idItem"},
    {"requests", "bar printer", u"SELECT bar FROM stations WHERE id = :id"},
    {"requests", "new bar request",
     u"INSERT INTO bar (id_account, id_user, id_station) VALUES (:idAccount, :idUser, :idStation) RETURNING id"},
    {"requests", "bar request item", u"INSERT INTO bar_items (id_bar, id_accountItem) VALUES (:idBar, :idAccountItem)"},
    {"requests", "item sent to the bar", u"UPDATE account_items SET id_bar = :idBar WHERE id = :idItem"},
    {"requests", "remote orders", u"SELECT orderName, orderValue FROM remote_orders ORDER BY id"},
    {"requests", "users of the filter",
     u"SELECT id, userName FROM users WHERE NOT isDeleted AND isAuthorized ORDER BY userName"},
    {"requests", "kitchen requests by date",
     u"SELECT k.id, k.id_account, k.dateCreated, t.description, a.persons, a.service, u.userName, COALESCE(s.name, "
     u"''), k.isCanceled FROM kitchen k LEFT JOIN accounts a ON a.id = k.id_account LEFT JOIN tables t ON t.id = "
     u"a.id_table LEFT JOIN users u ON u.id = k.id_user LEFT JOIN stations s ON s.id = k.id_station WHERE "
     u"CAST(k.dateCreated AS DATE) BETWEEN :first AND :last AND IIF(:idUser = 0, true, k.id_user = :idUser) ORDER BY "
     u"k.id"},
    {"requests", "bar requests by date",
     u"SELECT b.id, b.id_account, b.dateCreated, t.description, a.persons, a.service, u.userName, COALESCE(s.name, "
     u"''), b.isCanceled FROM bar b LEFT JOIN accounts a ON a.id = b.id_account LEFT JOIN tables t ON t.id = "
     u"a.id_table LEFT JOIN users u ON u.id = b.id_user LEFT JOIN stations s ON s.id = b.id_station WHERE "
     u"CAST(b.dateCreated AS DATE) BETWEEN :first AND :last AND IIF(:idUser = 0, true, b.id_user = :idUser) ORDER BY "
     u"b.id"},
    {"requests", "items of a kitchen request",
     u"SELECT ai.qty, a.description, ai.note FROM kitchen_items ki LEFT JOIN account_items ai ON ai.id = "
     u"ki.id_accountItem LEFT JOIN articles a ON a.id = ai.id_article WHERE ki.id_kitchen = :idKitchen"},
    {"requests", "items of a bar request",
     u"SELECT ai.qty, a.description, ai.note FROM bar_items bi LEFT JOIN account_items ai ON ai.id = bi.id_accountItem "
     u"LEFT JOIN articles a ON a.id = ai.id_article WHERE bi.id_bar = :idBar"},
    {"requests", "cancel kitchen request", u"UPDATE kitchen SET isCanceled = true WHERE id = :id"},
    {"requests", "cancel bar request", u"UPDATE bar SET isCanceled = true WHERE id = :id"},
    {"requests", "release kitchen items", u"UPDATE account_items SET id_kitchen = null WHERE id_kitchen = :idKitchen"},
    {"requests", "release bar items", u"UPDATE account_items SET id_bar = null WHERE id_bar = :idBar"},
    {"requests", "delete kitchen request", u"DELETE FROM kitchen WHERE id = :id"},
    {"requests", "delete bar request", u"DELETE FROM bar WHERE id = :id"},

    // checkout: charging, splitting, history
    {"checkout", "ways of pay",
     u"SELECT id, description, isReturnChange FROM waysPay WHERE NOT isDeleted ORDER BY description"},
    {"checkout", "payment",
     u"INSERT INTO account_waysPay (id_account, id_wayPay, amount) VALUES (:idAccount, :idWayPay, :amount)"},
    {"checkout", "close account",
     u"UPDATE accounts SET isOpen = false, dateClose = CURRENT_TIMESTAMP, totalWaysPay = :totalWaysPay, change = "
     u":change, id_station = :idStation, id_userCashed = :idUserCashed WHERE id = :id"},
    {"checkout", "close date", u"SELECT dateClose FROM accounts WHERE id = :id"},
    {"checkout", "items of the destination",
     u"SELECT i.id, i.qty, i.id_article, a.description, i.price, i.amount, i.note, i.isBar, COALESCE(i.id_kitchen, 0), "
     u"COALESCE(i.id_bar, 0) FROM account_items i LEFT JOIN articles a ON a.id = i.id_article WHERE id_account = "
     u":id_account ORDER BY i.id"},
    {"checkout", "clear items before a split", u"DELETE FROM account_items WHERE id_account = :id_account"},
    {"checkout", "write a split item",
     u"INSERT INTO account_items (id_account, qty, id_article, price, amount, note, isBar, id_kitchen, id_bar) VALUES "
     u"(:idAccount, :qty, :idArticle, :price, :amount, :note, :isBar, :idKitchen, :idBar)"},
    {"checkout", "totals after a split",
     u"UPDATE accounts SET subtotal = :subtotal, discountAmount = :subtotal * discount, total = :subtotal * (1 - "
     u"discount) WHERE id = :id"},
    {"checkout", "accounts by date",
     u"SELECT a.id, a.id_table, t.description, a.id_client, c.clientName, a.service, a.aliasName, a.persons, "
     u"a.dateOpen, COALESCE(a.dateClose, CAST('1899-12-30' AS TIMESTAMP)), a.isOpen, a.subtotal, a.discount, "
     u"a.discountAmount, a.total, a.totalWaysPay, a.change, u1.userName, COALESCE(u2.userName, '') FROM accounts a "
     u"LEFT JOIN tables t ON t.id = a.id_table LEFT JOIN clients c ON c.id = a.id_client LEFT JOIN users u1 ON u1.id = "
     u"a.id_user LEFT JOIN users u2 ON u2.id = a.id_userCashed WHERE CAST(dateOpen AS DATE) BETWEEN :first AND :last "
     u"AND IIF(:idUser = 0, true, :idUser in (a.id_user, a.id_userCashed)) ORDER BY a.dateOpen"},
    {"checkout", "lines of an account", u"SELECT qty, article, price, amount FROM p_getItemsAccount_lite(:idAccount)"},
    {"checkout", "payments of an account",
     u"SELECT w.description, a.amount FROM account_wayspay a LEFT JOIN waysPay w ON w.id = a.id_wayPay WHERE "
     u"id_account = :id_account ORDER BY a.id"},
    {"checkout", "remove payments to reopen", u"DELETE FROM account_waysPay WHERE id_account = :idAccount"},
    {"checkout", "reopen account",
     u"UPDATE accounts SET isOpen = true, dateClose = NULL, change = 0, totalWaysPay = 0, id_station = NULL, "
     u"id_userCashed = NULL WHERE id = :id"},

    // printing: account ticket and request ticket
    {"printing", "ticket printer", u"SELECT ticket FROM stations WHERE id = :id"},
    {"printing", "ticket font",
     u"SELECT fontTicket, sizeTicket, isBoldTicket, isItalicTicket FROM stations WHERE id = :id"},
    {"printing", "business header",
     u"SELECT FIRST(1) businessName, streetAndNumber, suburb, cp, town, rfc, phone FROM config"},
    {"printing", "account of the ticket",
     u"SELECT a.isOpen, COALESCE(a.dateClose, CURRENT_TIMESTAMP), a.id_client, t.description, a.service, a.subtotal,  "
     u"a.discount, a.discountAmount, a.total, a.change, u.userName FROM accounts a LEFT JOIN tables t ON t.id = "
     u"a.id_table LEFT JOIN users u ON u.id = a.id_user LEFT JOIN stations s ON s.id = a.id_station WHERE a.id = :id"},
    {"printing", "station name", u"SELECT name FROM stations WHERE id = :id"},
    {"printing", "client of the ticket",
     u"SELECT clientName, streetAndNumber, suburb, cross1, cross2, phone FROM clients WHERE id = :id"},
    {"printing", "ticket lines", u"SELECT qty, article, price, amount FROM p_getItemsAccount_lite(:idAccount)"},
    {"printing", "ticket payments", u"SELECT description, amount FROM p_getWayspayAccount_lite(:idAccount)"},
    {"printing", "kitchen request printer", u"SELECT kitchen FROM stations WHERE id = :id"},
    {"printing", "bar request printer", u"SELECT bar FROM stations WHERE id = :id"},
    {"printing", "kitchen request header",
     u"SELECT r.id, r.id_account, r.dateCreated, t.description, a.persons, a.service, u.userName, r.isCanceled FROM "
     u"kitchen r LEFT JOIN accounts a ON a.id = r.id_account LEFT JOIN tables t ON t.id = a.id_table LEFT JOIN users u "
     u"ON u.id = r.id_user WHERE r.id = :idRequest"},
    {"printing", "bar request header",
     u"SELECT r.id, r.id_account, r.dateCreated, t.description, a.persons, a.service, u.userName, r.isCanceled FROM "
     u"bar r LEFT JOIN accounts a ON a.id = r.id_account LEFT JOIN tables t ON t.id = a.id_table LEFT JOIN users u ON "
     u"u.id = r.id_user WHERE r.id = :idRequest"},
    {"printing", "request station name", u"SELECT name FROM stations WHERE id = :idStation"},
    {"printing", "kitchen request items",
     u"SELECT ai.qty, a.description, ai.note FROM kitchen_items ki LEFT JOIN account_items ai ON ai.id = "
     u"ki.id_accountItem LEFT JOIN articles a ON a.id = ai.id_article WHERE ki.id_kitchen = :idRequest"},
    {"printing", "bar request items",
     u"SELECT ai.qty, a.description, ai.note FROM bar_items bi LEFT JOIN account_items ai ON ai.id = bi.id_accountItem "
     u"LEFT JOIN articles a ON a.id = ai.id_article WHERE bi.id_bar = :idRequest"},
    {"printing", "kitchen font",
     u"SELECT fontKitchen, sizeKitchen, isBoldKitchen, isItalicKitchen FROM stations WHERE id = :id"},
    {"printing", "bar font", u"SELECT fontBar, sizeBar, isBoldBar, isItalicBar FROM stations WHERE id = :id"},

    // admin: users
    {"admin", "users list",
     u"SELECT id, username, namefull, phone, isAuthorized FROM users WHERE NOT isDeleted ORDER BY username"},
    {"admin", "duplicate user", u"SELECT 1 FROM users WHERE username = :username AND id <> :id"},
    {"admin", "add user",
     u"INSERT INTO users(username, pass, isAuthorized, namefull, phone) values(:username, :pass, :authorized, "
     u":namefull, :phone) RETURNING id"},
    {"admin", "modify user",
     u"UPDATE users SET username = :username, isAuthorized = :isAuthorized, namefull = :namefull, phone = :phone WHERE "
     u"id = :id"},
    {"admin", "write permissions", u"UPDATE config SET json = :json"},
    {"admin", "delete user", u"UPDATE users SET isDeleted = true WHERE id = :id"},
    // admin: articles
    {"admin", "categories drop-down", u"SELECT id, description FROM categories ORDER BY description"},
    {"admin", "articles list",
     u"SELECT a.id, a.description, a.isAvailable, COALESCE(c.description, '') category, COALESCE(id_category, -1), "
     u"price FROM articles a LEFT JOIN categories c ON c.id = a.id_category WHERE NOT a.isDeleted AND (a.description "
     u"CONTAINING :txt OR COALESCE(c.description, '') CONTAINING :txt) ORDER BY a.description"},
    {"admin", "duplicate article",
     u"SELECT 1 FROM articles WHERE NOT isDeleted AND description = :description and id <> :id"},
    {"admin", "add article",
     u"INSERT INTO articles (description, isAvailable, id_category, price) VALUES (:description, :isAvailable, "
     u":id_category, :price) RETURNING id"},
    {"admin", "modify article",
     u"UPDATE articles SET description = :description, isAvailable = :isAvailable, id_category = :id_category, price   "
     u"    = :price WHERE id = :id"},
    {"admin", "article picture", u"UPDATE articles SET image = :image WHERE id = :id"},
    {"admin", "delete article", u"UPDATE articles SET isDeleted = true WHERE id = :id"},
    // admin: categories
    {"admin", "categories list",
     u"SELECT id, description, color, isBar, isAvailable FROM categories ORDER BY description"},
    {"admin", "duplicate category", u"SELECT 1 FROM categories WHERE description = :description and id <> :id"},
    {"admin", "add category",
     u"INSERT INTO categories (description, color, isBar, isAvailable) VALUES (:description, :color, :isBar, "
     u":isAvailable) RETURNING id"},
    {"admin", "modify category",
     u"UPDATE categories SET description = :description, color = :color, isBar = :isBar, isAvailable = :isAvailable "
     u"WHERE id = :id"},
    {"admin", "category picture", u"UPDATE categories SET image = :image WHERE id = :id"},
    {"admin", "delete category", u"DELETE FROM categories WHERE id = :id"},
    // admin: clients
    {"admin", "clients list",
     u"SELECT id, clientName, streetAndNumber, cross1, cross2, suburb, phone FROM clients WHERE NOT isDeleted AND "
     u"(clientName CONTAINING :txt OR phone CONTAINING :txt) ORDER BY clientName"},
    {"admin", "duplicate client",
     u"SELECT 1 FROM clients WHERE NOT isDeleted AND clientName = :clientName and id <> :id"},
    {"admin", "add client",
     u"INSERT INTO clients (clientName, streetAndNumber, cross1, cross2, suburb, phone) VALUES (:clientName, "
     u":streetAndNumber, :cross1, :cross2, :suburb, :phone) RETURNING id"},
    {"admin", "modify client",
     u"UPDATE clients SET clientName = :clientName, streetAndNumber = :streetAndNumber, cross1 = :cross1, cross2 = "
     u":cross2, suburb = :suburb, phone = :phone WHERE id = :id"},
    {"admin", "delete client", u"UPDATE clients SET isDeleted = true WHERE id = :id"},
    // admin: tables
    {"admin", "users drop-down", u"SELECT id, userName FROM users WHERE NOT isDeleted ORDER BY userName"},
    {"admin", "tables list",
     u"SELECT id, description, isAvailable, COALESCE(id_userAsigned, 0) FROM tables WHERE NOT isDeleted ORDER BY "
     u"description"},
    {"admin", "duplicate table",
     u"SELECT 1 FROM tables WHERE NOT isDeleted AND description = :description AND id <> :id"},
    {"admin", "add table",
     u"INSERT INTO tables (description, isAvailable, x, y, id_userAsigned) VALUES (:description, :isAvailable, 0, 0, "
     u":idUserAsigned) RETURNING id"},
    {"admin", "modify table",
     u"UPDATE tables SET description = :description, isAvailable = :isAvailable, id_userAsigned = :idUserAsigned WHERE "
     u"id = :id"},
    {"admin", "table free", u"SELECT isFree FROM tables WHERE id = :idTable"},
    {"admin", "delete table", u"UPDATE tables SET isDeleted = true WHERE id = :id"},
    // admin: services
    {"admin", "services list", u"SELECT id, description FROM services ORDER BY description"},
    {"admin", "duplicate service", u"SELECT 1 FROM services WHERE description = :description AND id <> :id"},
    {"admin", "add service", u"INSERT INTO services(description) VALUES(:description) RETURNING id"},
    {"admin", "modify service", u"UPDATE services SET description = :description WHERE id = :id"},
    {"admin", "delete service", u"DELETE FROM services WHERE id = :id"},
    // admin: ways of pay
    {"admin", "ways of pay list",
     u"SELECT id, description, isReturnChange FROM waysPay WHERE NOT isDeleted ORDER BY description"},
    {"admin", "duplicate way of pay", u"SELECT 1 FROM waysPay WHERE description = :description AND id <> :id"},
    {"admin", "add way of pay",
     u"INSERT INTO waysPay(description, isReturnChange) values(:description, :isReturnChange) RETURNING id"},
    {"admin", "modify way of pay",
     u"UPDATE waysPay SET description = :description, isReturnChange = :isReturnChange WHERE id = :id"},
    {"admin", "delete way of pay", u"UPDATE waysPay SET isDeleted = true WHERE id = :id"},
    // admin: this station
    {"admin", "station settings",
     u"SELECT name, isTouch, isScrollWidthed, isStartUp, ticket, fontTicket, sizeTicket, isBoldTicket, isItalicTicket, "
     u"kitchen, fontKitchen, sizeKitchen, isBoldKitchen, isItalicKitchen, bar, fontBar, sizeBar, isBoldBar, "
     u"isItalicBar FROM stations WHERE id = :id"},
    {"admin", "duplicate station name", u"SELECT 1 FROM stations WHERE name = :name AND id <> :id"},
    {"admin", "save station settings",
     u"UPDATE stations SET name = :name,isTouch = :isTouch,isScrollWidthed = :isWidthed,isStartUp = :isStartUp,ticket "
     u"= :ticket,fontTicket = :fontTicket,sizeTicket = :sizeTicket,isBoldTicket = :isBoldTicket,isItalicTicket = "
     u":isItalicTicket,kitchen = :kitchen,fontKitchen = :fontKitchen,sizeKitchen = :sizeKitchen,isBoldKitchen = "
     u":isBoldKitchen,isItalicKitchen = :isItalicKitchen,bar = :bar,fontBar = :fontBar,sizeBar = :sizeBar,isBoldBar = "
     u":isBoldBar,isItalicBar = :isItalicBar WHERE id = :id"},
    // admin: business and general settings
    {"admin", "business data",
     u"SELECT FIRST(1) businessName, streetAndNumber, suburb, cp, town, rfc, phone FROM config"},
    {"admin", "save business data",
     u"UPDATE config SET businessName = :businessName, streetAndNumber = :streetAndNumber, suburb = :suburb, cp = :cp, "
     u"town = :town, rfc = :rfc, phone = :phone"},
    {"admin", "save logo", u"UPDATE config SET logo = :logo"},
    {"admin", "general settings",
     u"SELECT FIRST(1) optionOpeningAccount, isShowButtonCancelAccount, isShowButtonEditItem, isShowButtonRemoveItem "
     u"FROM config"},
    {"admin", "save general settings",
     u"UPDATE config SET optionOpeningAccount = :iOption, isShowButtonCancelAccount = :isShowCancel, "
     u"isShowButtonEditItem = :isShowEdit, isShowButtonRemoveItem = :isShowRemove"},
    // admin: mobile devices
    {"admin", "devices list",
     u"SELECT id, mark, model, codeDevice, aliasDevice, isAuthorized FROM devices ORDER BY mark"},
    {"admin", "duplicate device alias",
     u"SELECT 1 FROM devices WHERE aliasDevice = :aliasDevice AND aliasDevice <> '' AND id <> :id"},
    {"admin", "modify device",
     u"UPDATE devices SET aliasDevice = :aliasDevice, isAuthorized = :isAuthorized WHERE id = :id"},
    {"admin", "delete device", u"DELETE FROM devices WHERE id = :id"},
};

} // namespace

class DbStatementsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QSqlDatabase db;
    const QString name = u"statements"_s;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        db = openCopy(dir.path(), name);
    }

    void cleanupTestCase()
    {
        db = {};
        closeCopy(name);
    }

    void statementPrepares_data()
    {
        QTest::addColumn<QString>("sql");
        for (const Statement &s : statements)
            QTest::addRow("%s: %s", s.subsystem, s.purpose) << QString::fromUtf16(s.sql);
    }

    // Prepared in a transaction of its own, as the program runs every
    // statement, and rolled back: only the compilation is checked here.
    void statementPrepares()
    {
        QFETCH(QString, sql);
        QVERIFY(db.transaction());
        QString error;
        {
            QSqlQuery query(db);
            if (!query.prepare(sql))
                error = query.lastError().text();
        }
        db.rollback();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(DbStatementsTest)
#include "tst_dbstatements.moc"

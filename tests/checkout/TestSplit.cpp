// Splitting an account: the moves between the two sides in memory, and
// "Aceptar" as one unit of work that keeps every item's request history and
// stores all of the split or nothing of it.
#include "checkout/Split.h"
#include "data/AccountLock.h"
#include "data/Database.h"
#include "data/RowValues.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"
#include "support/TestDatabase.h"

#include <QSqlDatabase>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The parse result is dereferenced unchecked, so the text has to be a valid amount.
Money money(const QString &text)
{
    return *Money::parse(text);
}

// Items written "qty article price [C<request>] [B<request>] [N]": article A
// is 1, B is 2 and so on; C and B give the kitchen or bar request that sent
// it, N a note. Rows are separated by "; ". Ids count from 1 on each side,
// the destination's from 100.
QList<TAccountItem> itemsOf(const QString &text, qint32 firstId)
{
    // An empty text gives an empty list, because SkipEmptyParts drops the single empty piece; the
    // moves tests use that for a side without rows.
    QList<TAccountItem> items;
    for (const QString &row : text.split(u"; "_s, Qt::SkipEmptyParts)) {
        const QStringList words = row.split(u' ');
        TAccountItem item;
        // The size is read before the append, so the first row gets firstId itself, the second
        // firstId + 1.
        item.id = firstId + qint32(items.size());
        item.qty = money(words.at(0));
        // Only the first letter of the word counts: "B" gives 'B' - 'A' + 1 = 2.
        item.idArticle = quint16(words.at(1).at(0).unicode() - u'A' + 1);
        item.article = words.at(1);
        item.price = money(words.at(2));
        item.amount = item.qty * item.price;
        // Marks start at the fourth word; a row of three words skips the loop and stays unsent and
        // without a note. Whatever is neither N nor starts with C is read as a bar request.
        for (const QString &mark : words.mid(3)) {
            if (mark == u"N"_s)
                item.note = u"sin cebolla"_s;
            else if (mark.startsWith(u'C'))
                item.idKitchen = mark.mid(1).toInt();
            else
                item.idBar = mark.mid(1).toInt();
        }
        items.append(item);
    }
    return items;
}

// The rows of a side as "qty article price [marks] = amount".
QString describe(const QList<Split::Line> &lines)
{
    // Writes the same notation itemsOf reads, plus the amount, so expected rows can be compared as
    // text. A side without rows gives an empty string.
    QStringList rows;
    for (const Split::Line &line : lines) {
        const TAccountItem &i = line.item;
        QString row = i.qty.toPlainString() + u' ' + i.article + u' ' + i.price.toPlainString();
        // 0 stands for "not sent", so an unsent row shows no mark: "2 A 10 = 20".
        if (i.idKitchen != 0)
            row += u" C"_s + QString::number(i.idKitchen);
        if (i.idBar != 0)
            row += u" B"_s + QString::number(i.idBar);
        // Tells only that there is a note, not its text.
        if (!i.note.isEmpty())
            row += u" N"_s;
        rows.append(row + u" = "_s + i.amount.toPlainString());
    }
    return rows.join(u"; "_s);
}

} // namespace

// The moves tests work on lists in memory; the others call openDemo first, store accounts, items
// and requests through the helpers, run Split::apply and read the tables back. Qt Test calls
// cleanup after each data row, so every row that needs a database starts from a new one.
class TestSplit : public QObject
{
    Q_OBJECT

private:
    // Null until openDemo runs; db() dereferences it, so a test that uses the database has to call
    // openDemo before any other helper.
    std::unique_ptr<DatabaseFixture> m_fixture;
    // Whether the "elsewhere" connection exists, so that it is opened once per test and cleanup
    // removes it only when there is one.
    bool m_outsideOpen = false;
    quint16 m_table = 0;

    Database &db() { return m_fixture->db(); }

    void openDemo()
    {
        m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Demo);
        m_table = DemoRows::tableId(db(), u"Mesa 1"_s);
    }

    // Another station: a connection of its own, each statement committed.
    void elsewhere(const QString &sql, const QVariantList &params = {})
    {
        // Opened on the first call over the fixture's own database file, then found again by its
        // name. Being a separate connection, its changes reach the tested code as another
        // station's would.
        if (!m_outsideOpen) {
            TestDatabase::openEmbedded(m_fixture->path(), u"elsewhere"_s);
            m_outsideOpen = true;
        }
        TestDatabase::rawValue(QSqlDatabase::database(u"elsewhere"_s), sql, params);
    }

    // Returns the id of the new item, which the tests use to follow the row through the split.
    // Article numbers are those of the demo data.
    qint32 item(qint32 idAccount, int article, const char *qty, const char *price, bool isBar = false)
    {
        return DemoRows::addItem(db(), {.idAccount = idAccount,
                                        .idArticle = quint16(article),
                                        .qty = money(QString::fromLatin1(qty)),
                                        .price = money(QString::fromLatin1(price)),
                                        .isBar = isBar});
    }

    // A request sending the items, as "Pedir" stores it: the request, one
    // link per item, and each item marked with it.
    qint32 request(const char *kind, qint32 idAccount, const QList<qint32> &items)
    {
        // The kind, "kitchen" or "bar", is also the table's name and part of its columns' names
        // (kitchen_items, id_kitchen). Names cannot be bound as parameters, so it is put into the
        // text of each statement.
        const QString table = QString::fromLatin1(kind);
        const qint32 id =
            db().queryValue(u"INSERT INTO %1 (id_account, id_user) VALUES (:a, 2) RETURNING id"_s.arg(table),
                            {idAccount})
                .toInt();
        // The link and the mark on the item are written together, since the tests check both after
        // a split. An empty list leaves a request with no links.
        for (const qint32 i : items) {
            db().execSQL(u"INSERT INTO %1_items (id_%1, id_accountItem) VALUES (:r, :i)"_s.arg(table), {id, i});
            db().execSQL(u"UPDATE account_items SET id_%1 = :r WHERE id = :i"_s.arg(table), {id, i});
        }
        return id;
    }

    // What a request lists: the total quantity of its items, and how many of
    // its links point at an item another of its links points at already.
    QString listed(const char *kind, qint32 idRequest)
    {
        const QString table = QString::fromLatin1(kind);
        // The join gives one row per link, so an item linked twice also adds its quantity twice.
        // Three links to two different items give 3 - 2 = 1 "twice".
        const TArrayOfVariant row =
            db().queryRow(u"SELECT SUM(ai.qty), COUNT(*) - COUNT(DISTINCT l.id_accountItem) FROM %1_items l "
                          u"JOIN account_items ai ON ai.id = l.id_accountItem WHERE l.id_%1 = :r"_s.arg(table),
                          {idRequest});
        return RowValues::toMoney(row, 0).toPlainString() + u" listed, "_s + row.value(1).toString() + u" twice"_s;
    }

    // The items of an account as "id qty amount C<kitchen> B<bar>", in id order.
    QStringList storedItems(qint32 idAccount)
    {
        QStringList rows;
        // COALESCE shows an item without a request as C0 or B0. Ordering by id puts items that
        // kept their id before the rows a split inserts later.
        for (const TArrayOfVariant &r :
             db().queryRows(u"SELECT id, qty, amount, COALESCE(id_kitchen, 0), COALESCE(id_bar, 0) FROM account_items "
                            u"WHERE id_account = :a ORDER BY id"_s,
                            {idAccount}))
            rows.append(u"%1 %2 %3 C%4 B%5"_s.arg(r.value(0).toString(), RowValues::toMoney(r, 1).toPlainString(),
                                                  RowValues::toMoney(r, 2).toPlainString(), r.value(3).toString(),
                                                  r.value(4).toString()));
        return rows;
    }

    // subtotal, discount amount and total of an account, and whether the
    // subtotal is the sum of its items.
    QString totals(qint32 idAccount)
    {
        // COALESCE makes the sum of an account without items 0, so an emptied account with
        // subtotal 0 still reads "sum". trimmed() drops any blanks that pad the shorter literal to
        // the length of the longer one.
        const TArrayOfVariant row = db().queryRow(
            u"SELECT a.subtotal, a.discountAmount, a.total, IIF(a.subtotal = (SELECT COALESCE(SUM(i.amount), 0) FROM "
            u"account_items i WHERE i.id_account = a.id), 'sum', 'NOT THE SUM') FROM accounts a WHERE a.id = :id"_s,
            {idAccount});
        return u"%1 - %2 = %3 (%4)"_s.arg(
            RowValues::toMoney(row, 0).toPlainString(), RowValues::toMoney(row, 1).toPlainString(),
            RowValues::toMoney(row, 2).toPlainString(), row.value(3).toString().trimmed());
    }

    // Every row a split could touch.
    QString everything()
    {
        // One text taken before and after Split::apply, so a single comparison shows whether
        // anything was stored. Each query is ordered by id to keep the text the same when the rows
        // are.
        QStringList all;
        const QString queries[] = {
            u"SELECT id, id_account, qty, amount, id_kitchen, id_bar, note FROM account_items ORDER BY id"_s,
            u"SELECT id, id_table, aliasName, isOpen, subtotal, total FROM accounts ORDER BY id"_s,
            u"SELECT id_kitchen, id_accountItem FROM kitchen_items ORDER BY id"_s,
            u"SELECT id_bar, id_accountItem FROM bar_items ORDER BY id"_s,
        };
        for (const QString &sql : queries)
            for (const TArrayOfVariant &row : db().queryRows(sql)) {
                QStringList cells;
                for (const QVariant &cell : row)
                    cells.append(cell.toString());
                all.append(cells.join(u','));
            }
        return all.join(u'\n');
    }

private slots:
    void cleanup()
    {
        // The connection is closed and removed before the fixture whose file it uses is destroyed.
        // Passing false gets the handle without reopening it, and that temporary is gone by the
        // time removeDatabase runs, which wants no handle left in use.
        if (m_outsideOpen) {
            QSqlDatabase::database(u"elsewhere"_s, false).close();
            QSqlDatabase::removeDatabase(u"elsewhere"_s);
            m_outsideOpen = false;
        }
        // Does nothing after the moves tests, which never create a fixture.
        m_fixture.reset();
    }

    // Moves between the sides, as "S<row>:<qty>" (from the source) and
    // "D<row>:<qty>" (back from the destination); the popup of the last.
    void moves_data()
    {
        // Row numbers count from 0 in the side as the earlier moves left it, so "S0:1" twice may
        // take two different rows.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QStringList>("moves");
        QTest::addColumn<QString>("sourceAfter");
        QTest::addColumn<QString>("destinationAfter");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("popup");

        // The status counts rows, not units: the 2 left in the source are "1 producto", with 2 x
        // 10 = $20.00.
        QTest::newRow("1 of 3") << u"3 A 10"_s << QString() << QStringList{u"S0:1"_s} << u"2 A 10 = 20"_s
                                << u"1 A 10 = 10"_s << u"1 producto $20.00 | 1 producto $10.00"_s << QString();
        // A row emptied by a move disappears; it does not stay behind with quantity 0.
        QTest::newRow("the whole quantity takes the row across")
            << u"2 A 10; 1 B 5"_s << QString() << QStringList{u"S0:2"_s} << u"1 B 5 = 5"_s << u"2 A 10 = 20"_s
            << u"1 producto $5.00 | 1 producto $20.00"_s << QString();
        QTest::newRow("one article at one price twice: one row")
            << u"3 A 10"_s << QString() << QStringList{u"S0:1"_s, u"S0:1"_s} << u"1 A 10 = 10"_s << u"2 A 10 = 20"_s
            << u"1 producto $10.00 | 1 producto $20.00"_s << QString();
        // The first move takes the whole of row 0, so the row of 2 becomes row 0 for the second
        // move. The two then join as 1 + 2 = 3.
        QTest::newRow("two rows of one article and price become one")
            << u"1 A 10; 2 A 10; 1 B 5"_s << QString() << QStringList{u"S0:1"_s, u"S0:2"_s} << u"1 B 5 = 5"_s
            << u"3 A 10 = 30"_s << u"1 producto $5.00 | 1 producto $30.00"_s << QString();
        QTest::newRow("another price stays apart")
            << u"1 A 10; 1 A 12"_s << QString() << QStringList{u"S0:1"_s, u"S0:1"_s} << QString()
            << u"1 A 10 = 10; 1 A 12 = 12"_s << u"0 productos $0.00 | 2 productos $22.00"_s << QString();
        // If these joined, the one row left would carry request 5 for a unit that was never sent,
        // or lose the request of the one that was.
        QTest::newRow("sent and unsent stay apart")
            << u"1 A 10; 1 A 10 C5"_s << QString() << QStringList{u"S0:1"_s, u"S0:1"_s} << QString()
            << u"1 A 10 = 10; 1 A 10 C5 = 10"_s << u"0 productos $0.00 | 2 productos $20.00"_s << QString();
        // The destination already holds the sent row here, so the part has to be added as a second
        // row after it.
        QTest::newRow("an unsent part never joins a sent row")
            << u"2 A 10"_s << u"1 A 10 C5"_s << QStringList{u"S0:1"_s} << u"1 A 10 = 10"_s
            << u"1 A 10 C5 = 10; 1 A 10 = 10"_s << u"1 producto $10.00 | 2 productos $20.00"_s << QString();
        QTest::newRow("two requests stay apart")
            << u"1 A 10 C5; 1 A 10 C6"_s << QString() << QStringList{u"S0:1"_s, u"S0:1"_s} << QString()
            << u"1 A 10 C5 = 10; 1 A 10 C6 = 10"_s << u"0 productos $0.00 | 2 productos $20.00"_s << QString();
        // Comparing the bare request number is not enough: kitchen 5 and bar 5 are different
        // requests.
        QTest::newRow("kitchen and bar of one request number stay apart")
            << u"1 A 10 C5; 1 A 10 B5"_s << QString() << QStringList{u"S0:1"_s, u"S0:1"_s} << QString()
            << u"1 A 10 C5 = 10; 1 A 10 B5 = 10"_s << u"0 productos $0.00 | 2 productos $20.00"_s << QString();
        QTest::newRow("a note stays apart")
            << u"1 A 10 N; 1 A 10"_s << QString() << QStringList{u"S0:1"_s, u"S0:1"_s} << QString()
            << u"1 A 10 N = 10; 1 A 10 = 10"_s << u"0 productos $0.00 | 2 productos $20.00"_s << QString();
        QTest::newRow("a sent part joins the destination's row of its request")
            << u"2 A 10 C5"_s << u"1 A 10 C5"_s << QStringList{u"S0:1"_s} << u"1 A 10 C5 = 10"_s << u"2 A 10 C5 = 20"_s
            << u"1 producto $10.00 | 1 producto $20.00"_s << QString();
        // 0.5 x 12.3457 is 6.17285, cut to 6.1728 on both sides. The halves add up to 12.3456,
        // 0.0001 less than the undivided amount.
        QTest::newRow("half of one, the amount truncated")
            << u"1 A 12.3457"_s << QString() << QStringList{u"S0:0.5"_s} << u"0.5 A 12.3457 = 6.1728"_s
            << u"0.5 A 12.3457 = 6.1728"_s << u"1 producto $6.17 | 1 producto $6.17"_s << QString();
        // The source still has 2 of the row, so the 1 that returns joins it in place and the order
        // of the rows does not change.
        QTest::newRow("moving back joins the row it came from")
            << u"3 A 10; 1 B 5"_s << QString() << QStringList{u"S0:1"_s, u"D0:1"_s} << u"3 A 10 = 30; 1 B 5 = 5"_s
            << QString() << u"2 productos $35.00 | 0 productos $0.00"_s << QString();
        // Nothing of the row was left in the source to join, so it is appended behind B instead of
        // returning to its old position.
        QTest::newRow("a whole row moved back goes to the end")
            << u"1 A 10; 1 B 5"_s << QString() << QStringList{u"S0:1"_s, u"D0:1"_s} << u"1 B 5 = 5; 1 A 10 = 10"_s
            << QString() << u"2 productos $15.00 | 0 productos $0.00"_s << QString();

        // Every refused quantity is tried on a row of 3 and has to leave both sides as they were;
        // only the typed text and the popup differ.
        const auto refused = [](const char *name, const QString &qty, const QString &popup) {
            QTest::newRow(name) << u"3 A 10"_s << QString() << QStringList{u"S0:"_s + qty} << u"3 A 10 = 30"_s
                                << QString() << u"1 producto $30.00 | 0 productos $0.00"_s << popup;
        };
        refused("0", u"0"_s, u"Cantidad no válida."_s);
        refused("-1", u"-1"_s, u"Cantidad no válida."_s);
        refused("letters", u"abc"_s, u"Cantidad no válida."_s);
        refused("nothing typed", u" "_s, u"Cantidad no válida."_s);
        // 3.5 is a valid number but above the 3 in the row, so it gets a popup of its own.
        refused("more than the row holds", u"3.5"_s, u"Cantidad mayor a la disponible."_s);
    }

    void moves()
    {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(QStringList, moves);
        QFETCH(QString, popup);
        // The destination's item ids start at 100 so that they cannot coincide with the source's,
        // which start at 1.
        Split::Moves split(1, itemsOf(source, 1), 2, itemsOf(destination, 100));
        // Overwritten by each move, so the popup compared below is that of the last one.
        QString said;
        for (const QString &m : moves) {
            const Split::Side from = m.startsWith(u'S') ? Split::Side::Source : Split::Side::Destination;
            // In "S0:1" the colon is at 2: the row is the text between the letter and the colon,
            // "0", and the quantity the text after it, "1". The quantity is passed as typed, so
            // move itself has to judge "abc" or a blank.
            const int colon = int(m.indexOf(u':'));
            said = split.move(from, m.mid(1, colon - 1).toInt(), m.mid(colon + 1));
        }
        QCOMPARE(said, popup);
        const auto &s = split.lines(Split::Side::Source);
        const auto &d = split.lines(Split::Side::Destination);
        QTEST(describe(s), "sourceAfter");
        QTEST(describe(d), "destinationAfter");
        const QString status =
            Split::countText(s) + u' ' + Split::sumText(s) + u" | "_s + Split::countText(d) + u' ' + Split::sumText(d);
        QTEST(status, "status");
        // what was read stays as it was read
        QCOMPARE(split.stored(Split::Side::Source).size(), itemsOf(source, 1).size());
    }

    // To a new account: "cliente 3" where cliente 1 and 2 are open (the next
    // one when another station took it meanwhile). A part of a sent item is
    // listed by the item's request; a row moved whole keeps its id; the rest
    // of an item joining its part makes the item itself move.
    void toNewAccount_data()
    {
        QTest::addColumn<bool>("takenMeanwhile");
        QTest::addColumn<QString>("alias");
        QTest::newRow("its alias still free") << false << u"cliente 3"_s;
        QTest::newRow("its alias taken meanwhile") << true << u"cliente 4"_s;
    }

    void toNewAccount()
    {
        QFETCH(bool, takenMeanwhile);
        openDemo();
        // Discount, service and persons differ from a plain account's, to show below which of them
        // the new account takes over.
        const qint32 source =
            DemoRows::openAccount(db(), {.discount = money(u"0.1"_s), .service = u"Comedor"_s, .persons = 4});
        DemoRows::openAccount(db(), {.alias = u"cliente 2"_s});
        // The four cases: x and q are sent to the kitchen, z to the bar, and y stays unsent. The
        // kitchen request lists 3 + 2 = 5 units and the bar's 2.
        const qint32 x = item(source, 1, "3", "45.5");
        const qint32 y = item(source, 2, "1", "20");
        const qint32 z = item(source, 3, "2", "15", true);
        const qint32 q = item(source, 4, "2", "10");
        const qint32 kitchen = request("kitchen", source, {x, q});
        const qint32 bar = request("bar", source, {z});

        const QString offered = Split::newAccountAlias(db(), m_table);
        QCOMPARE(offered, u"cliente 3"_s);
        // The alias is taken after it was offered, so apply has to find the next free one when it
        // stores the account.
        if (takenMeanwhile)
            DemoRows::openAccount(db(), {.alias = u"cliente 3"_s});
        // Destination 0 with no items stands for an account still to be created.
        Split::Moves split(source, Split::loadItems(db(), source), 0, {});
        QVERIFY(split.move(Split::Side::Source, 0, money(u"1"_s))); // x: a part
        // Taking y whole removes its row, so z moves up to row 1 and q to row 2 for the moves that
        // follow.
        QVERIFY(split.move(Split::Side::Source, 1, money(u"1"_s))); // y: whole
        QVERIFY(split.move(Split::Side::Source, 1, money(u"1"_s))); // z: a part
        QVERIFY(split.move(Split::Side::Source, 2, money(u"1"_s))); // q: a part,
        // The rest joins the part moved just before, since article, price and request are the
        // same. All of q is now on the other side, so q itself is expected there, not a copy.
        QVERIFY(split.move(Split::Side::Source, 2, money(u"1"_s))); //   then the rest
        const Split::Outcome outcome = Split::apply(db(), split, offered, 3);
        QCOMPARE(int(outcome.kind), int(Split::Outcome::Kind::Applied));
        QVERIFY(outcome.created);
        QTEST(outcome.aliasName, "alias");
        const qint32 made = outcome.idDestination;

        const TArrayOfVariant account = db().queryRow(
            u"SELECT id_table, id_client, aliasName, service, persons, discount, id_user, isOpen FROM accounts "
            u"WHERE id = :id"_s,
            {made});
        QCOMPARE(account.value(0).toInt(), int(m_table));
        QCOMPARE(account.value(1).toInt(), 1);
        QTEST(account.value(2).toString(), "alias");
        // The service is copied from the source, but persons starts at 1 instead of 4 and the
        // discount at 0 instead of 0.1. The user is the 3 given to apply.
        QCOMPARE(account.value(3).toString(), u"Comedor"_s);
        QCOMPARE(account.value(4).toInt(), 1);
        QCOMPARE(RowValues::toMoney(account, 5), Money());
        QCOMPARE(account.value(6).toInt(), 3);
        QCOMPARE(account.value(7).toBool(), true);

        const QStringList moved = storedItems(made);
        QCOMPARE(moved.size(), 4);
        // y and q moved whole and keep their ids, so they come first. The parts of x and z are new
        // rows with ids unknown beforehand, so only the end of their text is compared.
        QCOMPARE(moved.at(0), u"%1 1 20 C0 B0"_s.arg(y));
        QCOMPARE(moved.at(1), u"%1 2 20 C%2 B0"_s.arg(q).arg(kitchen));
        QVERIFY2(moved.at(2).endsWith(u" 1 45.5 C%1 B0"_s.arg(kitchen)), qPrintable(moved.at(2)));
        QVERIFY2(moved.at(3).endsWith(u" 1 15 C0 B%1"_s.arg(bar)), qPrintable(moved.at(3)));
        QCOMPARE(storedItems(source),
                 (QStringList{u"%1 2 91 C%2 B0"_s.arg(x).arg(kitchen), u"%1 1 15 C0 B%2"_s.arg(z).arg(bar)}));
        // 2 x 45.5 + 15 = 106, less the 10 % discount of 10.6. The new account holds 20 + 20 +
        // 45.5 + 15 = 100.5 without a discount.
        QCOMPARE(totals(source), u"106 - 10.6 = 95.4 (sum)"_s);
        QCOMPARE(totals(made), u"100.5 - 0 = 100.5 (sum)"_s);
        // The split neither loses nor repeats a unit: x's remaining 2, its part of 1 and q's 2 are
        // still the 5 the kitchen was asked for.
        QCOMPARE(listed("kitchen", kitchen), u"5 listed, 0 twice"_s);
        QCOMPARE(listed("bar", bar), u"2 listed, 0 twice"_s);
    }

    // To another open account of the table, with its own discount: parts and
    // the rest of a sent item join the destination's row of its request (the
    // item goes, its request lists the row once), an unsent item keeps apart
    // from a sent row of its article, and the emptied source stays open at 0.
    void toExistingAccount()
    {
        openDemo();
        const qint32 source = DemoRows::openAccount(db());
        const qint32 other = DemoRows::openAccount(db(), {.alias = u"cliente 2"_s, .discount = money(u"0.15"_s)});
        const qint32 x = item(source, 1, "3", "45.5");
        const qint32 v = item(source, 2, "2", "20");
        const qint32 w = item(other, 1, "1", "45.5");
        const qint32 u = item(other, 2, "1", "20");
        const qint32 kitchen = request("kitchen", source, {x});
        // w and u belong to the other account, but are linked and marked by hand with x's request,
        // so that x can join w while v, which is unsent, must not join u.
        db().execSQL(u"INSERT INTO kitchen_items (id_kitchen, id_accountItem) VALUES (:k, :i)"_s, {kitchen, w});
        db().execSQL(u"UPDATE account_items SET id_kitchen = :k WHERE id IN (:w, :u)"_s, {kitchen, w, u});
        db().execSQL(u"INSERT INTO kitchen_items (id_kitchen, id_accountItem) VALUES (:k, :i)"_s, {kitchen, u});
        QCOMPARE(listed("kitchen", kitchen), u"5 listed, 0 twice"_s);
        // what the request told the kitchen, kept by its links
        const QString told = u"SELECT SUM(qty) FROM kitchen_items WHERE id_kitchen = :k"_s;
        // The helpers leave the quantity of the links unset, so it is copied from the items: 3 for
        // x, 1 for w and 1 for u, 5 in all.
        db().execSQL(u"UPDATE kitchen_items k SET qty = (SELECT qty FROM account_items WHERE id = k.id_accountItem)"_s);
        QCOMPARE(db().queryValue(told, {kitchen}).toInt(), 5);

        Split::Moves split(source, Split::loadItems(db(), source), other, Split::loadItems(db(), other));
        QVERIFY(split.move(Split::Side::Source, 0, money(u"1"_s))); // a part of x into w
        // x's row is used up by this move, so v is row 0 for the next one.
        QVERIFY(split.move(Split::Side::Source, 0, money(u"2"_s))); // the rest of x into w
        QVERIFY(split.move(Split::Side::Source, 0, money(u"2"_s))); // v: unsent, beside u
        // The alias is passed but not needed, as the destination already exists; created has to be
        // false.
        const Split::Outcome outcome = Split::apply(db(), split, u"cliente 3"_s, 3);
        QCOMPARE(int(outcome.kind), int(Split::Outcome::Kind::Applied));
        QVERIFY(!outcome.created);
        QCOMPARE(outcome.idDestination, other);

        QVERIFY(storedItems(source).isEmpty());
        // Ids follow the order of insertion, so v comes first although it was moved last. w holds
        // its own 1 plus x's 3: 4 x 45.5 = 182.
        QCOMPARE(storedItems(other), (QStringList{u"%1 2 40 C0 B0"_s.arg(v), u"%1 4 182 C%2 B0"_s.arg(w).arg(kitchen),
                                                  u"%1 1 20 C%2 B0"_s.arg(u).arg(kitchen)}));
        QCOMPARE(totals(source), u"0 - 0 = 0 (sum)"_s);
        // 40 + 182 + 20 = 242, less the destination's own 15 %, 36.3.
        QCOMPARE(totals(other), u"242 - 36.3 = 205.7 (sum)"_s);
        QCOMPARE(db().queryValue(u"SELECT isOpen FROM accounts WHERE id = :id"_s, {source}).toBool(), true);
        // w's 4 and u's 1. A link of x turned to w beside the one w already had would count w
        // twice and show as "1 twice".
        QCOMPARE(listed("kitchen", kitchen), u"5 listed, 0 twice"_s);
        QCOMPARE(db().queryValue(told, {kitchen}).toInt(), 5); // x's 3 went with it into w
        // The two accounts opened above and no third: nothing was created for the alias passed to
        // apply.
        QCOMPARE(
            db().queryValue(u"SELECT COUNT(*) FROM accounts WHERE id_table = :t AND isOpen"_s, {int(m_table)}).toInt(),
            2);
    }

    // Another station changed either account after the split started:
    // nothing is stored, and the outcome says why.
    void changedElsewhereStoresNothing_data()
    {
        // :s and :d stand for the source's and the destination's ids. The test writes them into
        // the text, since a change names one account or the other and not both.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("kind");
        const int changed = int(Split::Outcome::Kind::AccountChanged);
        const int notOpen = int(Split::Outcome::Kind::NotOpen);
        QTest::newRow("an item added to the source")
            << u"INSERT INTO account_items (id_account, qty, id_article, price, amount) VALUES (:s, 1, 3, 10, 10)"_s
            << changed;
        QTest::newRow("a quantity changed in the source")
            << u"UPDATE account_items SET qty = 4, amount = 182 WHERE id_account = :s"_s << changed;
        // The id comes from the request without items that the test stores beforehand.
        QTest::newRow("the source's items sent")
            << u"UPDATE account_items SET id_kitchen = (SELECT MAX(id) FROM kitchen) WHERE id_account = :s"_s
            << changed;
        QTest::newRow("an item added to the destination")
            << u"INSERT INTO account_items (id_account, qty, id_article, price, amount) VALUES (:d, 1, 3, 10, 10)"_s
            << changed;
        // No item changes here: the account's table alone is enough to refuse the split.
        QTest::newRow("the destination moved to another table")
            << u"UPDATE accounts SET id_table = id_table + 1 WHERE id = :d"_s << changed;
        QTest::newRow("the destination charged")
            << u"UPDATE accounts SET isOpen = FALSE, dateClose = CURRENT_TIMESTAMP WHERE id = :d"_s << notOpen;
        // An account that no longer exists is reported like one that was closed.
        QTest::newRow("the source cancelled") << u"DELETE FROM accounts WHERE id = :s"_s << notOpen;
    }

    void changedElsewhereStoresNothing()
    {
        QFETCH(QString, change);
        QFETCH(int, kind);
        openDemo();
        const qint32 source = DemoRows::openAccount(db());
        const qint32 other = DemoRows::openAccount(db(), {.alias = u"cliente 2"_s});
        item(source, 1, "3", "45.5");
        item(other, 2, "1", "20");
        // A request with no links: it gives the "items sent" change an id to use without touching
        // an item.
        request("kitchen", other, {});
        Split::Moves split(source, Split::loadItems(db(), source), other, Split::loadItems(db(), other));
        QVERIFY(split.move(Split::Side::Source, 0, money(u"1"_s)));

        QString sql = change;
        sql.replace(u":s"_s, QString::number(source)).replace(u":d"_s, QString::number(other));
        // Runs after both sides were loaded and a move was made, so the split holds rows that are
        // out of date by the time it is applied.
        elsewhere(sql);
        // Taken after the other station's change, which has to survive; the comparison then shows
        // only what apply did.
        const QString before = everything();
        const Split::Outcome outcome = Split::apply(db(), split, u"cliente 3"_s, 3);
        QCOMPARE(int(outcome.kind), kind);
        QCOMPARE(everything(), before);
        if (kind == int(Split::Outcome::Kind::AccountChanged))
            QCOMPARE(Split::message(outcome),
                     u"La cuenta cambió en otro equipo mientras se dividía: no se guardó nada. Empiece la división "
                     u"de nuevo."_s);
        else
            QCOMPARE(Split::message(outcome), kAccountNotOpen);
        // A refused split is an expected outcome, told by its message, and no database error may
        // be reported.
        QVERIFY(m_fixture->messages().errors().isEmpty());
    }

    // A statement that fails halfway (a rule of the database refusing the
    // copy of a request link, or the delete of an item merged away) rolls
    // back the new account and every move before it.
    void failureHalfwayStoresNothing_data()
    {
        QTest::addColumn<QString>("trigger");
        // Reached through the part of b, whose new row needs a link of its own to the request.
        QTest::newRow("copying a request link")
            << u"CREATE TRIGGER t_refuse FOR kitchen_items ACTIVE BEFORE INSERT POSITION 9 AS BEGIN "
               u"EXCEPTION e_refused; END"_s;
        // Reached through a2, which is merged into a1, so that its own row has to be deleted.
        QTest::newRow("deleting an item merged away")
            << u"CREATE TRIGGER t_refuse FOR account_items ACTIVE BEFORE DELETE POSITION 9 AS BEGIN "
               u"EXCEPTION e_refused; END"_s;
    }

    void failureHalfwayStoresNothing()
    {
        QFETCH(QString, trigger);
        openDemo();
        const qint32 source = DemoRows::openAccount(db());
        const qint32 a1 = item(source, 1, "1", "45.5");
        const qint32 a2 = item(source, 1, "1", "45.5");
        const qint32 b = item(source, 2, "3", "20");
        // The links are inserted before the trigger exists, as it would refuse these inserts too.
        // The exception has to be created before the trigger that names it.
        request("kitchen", source, {a1, a2, b});
        QVERIFY(db().execSQL(u"CREATE EXCEPTION e_refused 'refused'"_s));
        QVERIFY(db().execSQL(trigger));

        Split::Moves split(source, Split::loadItems(db(), source), 0, {});
        QVERIFY(split.move(Split::Side::Source, 0, money(u"1"_s))); // a1 whole
        // a1's row has left, so a2 is row 0 now, and it joins a1 because article, price and
        // request match. b is then row 0 for the last move.
        QVERIFY(split.move(Split::Side::Source, 0, money(u"1"_s))); // a2 whole, into a1
        QVERIFY(split.move(Split::Side::Source, 0, money(u"1"_s))); // a part of b
        const QString before = everything();
        const Split::Outcome outcome = Split::apply(db(), split, u"cliente 2"_s, 3);
        QCOMPARE(int(outcome.kind), int(Split::Outcome::Kind::Failed));
        // Unlike a split refused because of another station, a failed statement has to be reported
        // as an error.
        QVERIFY(!m_fixture->messages().errors().isEmpty());
        QCOMPARE(everything(), before);
    }
};

// No widgets are used, so the tests run on a QCoreApplication and need no display.
QTEST_GUILESS_MAIN(TestSplit)
#include "TestSplit.moc"

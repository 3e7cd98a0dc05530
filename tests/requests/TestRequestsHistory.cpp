// The kitchen and bar requests history's core: the range and user filters,
// the status texts, sending again (headed "REENVIADO", or as first meant for
// a request the kitchen never got), cancelling (its items unsent again, the
// request still listing them, the "CANCELACION" ticket) and deleting.
#include "data/Audit.h"
#include "data/AccountLock.h"
#include "data/Database.h"
#include "data/RowValues.h"
#include "requests/ItemVoids.h"
#include "requests/RequestsHistory.h"
#include "requests/SendRequests.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"
#include "support/RecordingPrinting.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The administrator on no particular station, as the audit trail records who acted.
const Audit::Actor kBy{1, 0, {}};
using RequestsHistory::Outcome;

// Every test starts from a new demo database holding one station and one open account. A test adds
// items, lets SendRequests turn them into a request, acts on that request through RequestsHistory,
// and then checks three things: the Outcome, the rows left in the tables, and the documents
// RecordingPrinting collected. No test relies on rows left by another.
class TestRequestsHistory : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DatabaseFixture> m_fixture;
    quint16 m_station = 0;
    qint32 m_account = 0;

    // Valid between init and cleanup; outside them m_fixture is null.
    Database &db() { return m_fixture->db(); }
    // A NULL reads as 0, so MAX(id) over no rows gives 0, which the tests take as no request.
    // Booleans have to go through IIF(..., 1, 0) in the SQL first.
    int count(const QString &sql, const QVariantList &params) { return db().queryValue(sql, params).toInt(); }

    // The price is 10, so a test that changes qty by hand also sets amount to match: qty 3 goes
    // with amount 30, qty 1 with amount 10. isBar decides whether the item is sent to the bar or
    // to the kitchen.
    qint32 addItem(bool isBar, int article = 1)
    {
        return DemoRows::addItem(
            db(), {.idAccount = m_account, .idArticle = quint16(article), .price = Money::fromInt(10), .isBar = isBar});
    }

    // "Pedir" on the account: the kitchen request it made.
    qint32 send(RecordingPrinting &printing)
    {
        // User 2 is maria, as the User cell shows in cellsAsTheGridShowsThem. True means the
        // request was stored, not that its ticket came out: aVoidFollowsTheRequestItTakesFrom gets
        // its id from here although printing failed.
        if (!SendRequests(db(), printing, m_account, 2, m_station))
            return 0;
        // Ids grow with each request, so the highest one on the account is the one just stored.
        // This looks in kitchen alone; deleting, which sends a bar item, has to query bar itself.
        return count(u"SELECT MAX(id) FROM kitchen WHERE id_account = :a"_s, {m_account});
    }

    // A request as its station stored it before it stopped: never printed.
    qint32 unprintedRequest(const QString &claimedSecondsAgo)
    {
        // printingSince is the claim a station puts on a request while it prints it. The age is
        // subtracted from the database's clock, so "3600" gives a claim one hour old and "1" a
        // claim one second old. The CAST gives the bound parameter a type inside the expression.
        const qint32 id =
            db().queryValue(u"INSERT INTO kitchen (id_account, id_user, id_station, isPrinted, "
                            u"printingSince) VALUES (:a, 2, :s, FALSE, "
                            u"DATEADD(-CAST(:ago AS INTEGER) SECOND TO CURRENT_TIMESTAMP)) RETURNING id"_s,
                            {m_account, m_station, claimedSecondsAgo.toInt()})
                .toInt();
        const qint32 item = addItem(false);
        // An item is tied to its request twice. id_kitchen on the item says it has been sent and
        // by which request; the kitchen_items row is what lets the request go on listing it after
        // id_kitchen is cleared or moved to a later request.
        db().execSQL(u"UPDATE account_items SET id_kitchen = :k WHERE id = :i"_s, {id, item});
        db().execSQL(u"INSERT INTO kitchen_items (id_kitchen, id_accountItem) VALUES (:k, :i)"_s, {id, item});
        return id;
    }

    // IIF turns the boolean into the 1 or 0 that count can read.
    bool isPrinted(qint32 id) { return count(u"SELECT IIF(isPrinted, 1, 0) FROM kitchen WHERE id = :id"_s, {id}); }

private slots:
    // Qt Test runs this before each test function and cleanup after it, so ids, claims and printed
    // flags start afresh each time.
    void init()
    {
        m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Demo);
        m_station = DemoRows::addStation(db(), u"caja"_s, u"ABC"_s);
        // These names must match the printers handed to RecordingPrinting in the tests. A list
        // without "Cocina" is how sendingAgain plays a missing kitchen printer.
        db().execSQL(u"UPDATE stations SET kitchen = 'Cocina', bar = 'Barra' WHERE id = :id"_s, {m_station});
        // The three persons are what the Persons cell is compared with later.
        m_account = DemoRows::openAccount(db(), {.persons = 3});
    }

    void cleanup() { m_fixture.reset(); }

    void statusTexts()
    {
        QCOMPARE(RequestsHistory::countText(RequestsHistory::kKitchen, 1), u"1 pedido a COCINA"_s);
        // Only 1 takes the singular; 0 is plural like the higher counts.
        QCOMPARE(RequestsHistory::countText(RequestsHistory::kKitchen, 0), u"0 pedidos a COCINA"_s);
        QCOMPARE(RequestsHistory::countText(RequestsHistory::kBar, 3), u"3 pedidos al BAR"_s);
        // The count is grouped by thousands with a comma.
        QCOMPARE(RequestsHistory::countText(RequestsHistory::kBar, 1200), u"1,200 pedidos al BAR"_s);
        QCOMPARE(RequestsHistory::itemsText(2), u"2 artículos del pedido"_s);
        QCOMPARE(RequestsHistory::itemsText(1), u"1 artículo del pedido"_s);
    }

    // Whole days; a user's requests are those he sent; the pages follow one
    // another in order, also through requests made at the same instant.
    void rangeUserAndPages()
    {
        // Noon keeps all 230 requests well inside the day, so the two rows added at its edges are
        // the only ones that test the limits of the range.
        const QDateTime noon = QDate(2024, 3, 5).startOfDay().addSecs(12 * 3600);
        QList<qint32> maria;
        QList<qint32> all;
        for (int i = 0; i < 230; ++i) {
            // Every third request, starting with the first, goes to user 3: 77 of the 230. The
            // other 153 are maria's, user 2.
            const int user = i % 3 == 0 ? 3 : 2;
            // Integer division puts fifty requests in the same second: i = 0 to 49 at noon, 50 to
            // 99 one second later, and the last thirty, 200 to 229, at four seconds. With dates
            // this equal, paging by date alone would skip or repeat rows, so the id has to settle
            // the order.
            const qint32 id = db().queryValue(u"INSERT INTO kitchen (id_account, id_user, dateCreated) VALUES "
                                              u"(:a, :u, :d) RETURNING id"_s,
                                              {m_account, user, noon.addSecs(i / 50)})
                                  .toInt();
            // Dates and ids both rise with i, so insertion order is also the order expected from
            // the model.
            all.append(id);
            if (user == 2)
                maria.append(id);
        }
        // the days around it
        db().execSQL(u"INSERT INTO kitchen (id_account, id_user, dateCreated) VALUES (:a, 2, :d)"_s,
                     {m_account, noon.addDays(1).date().startOfDay()});
        // One millisecond before midnight belongs to the day before, and the row above sits
        // exactly on the next midnight. Both are user 2's, so a limit that is off by one would
        // show up with the user filter and without it.
        db().execSQL(u"INSERT INTO kitchen (id_account, id_user, dateCreated) VALUES (:a, 2, :d)"_s,
                     {m_account, noon.date().startOfDay().addMSecs(-1)});

        // User 0 means no user filter, so it expects all the requests of the day.
        for (const auto &[user, expected] : {std::pair{0, all}, std::pair{2, maria}}) {
            RequestsHistory::Model model(db(), RequestsHistory::kKitchen);
            const RequestsHistory::Filter filter{noon.date(), noon.date(), quint16(user)};
            model.load(filter);
            // The count covers the whole filter and does not depend on how many pages the model
            // has fetched; here it is taken before any further page is asked for.
            QCOMPARE(RequestsHistory::count(db(), RequestsHistory::kKitchen, filter), expected.size());
            // Asks for pages until the model says there are no more, whatever the page size is.
            while (model.canFetchMore({}))
                model.fetchMore({});
            QList<qint32> listed;
            for (const RequestsHistory::Request &r : model.requests())
                listed.append(r.request.id);
            // Comparing the full lists catches a row that is missing, repeated or out of order,
            // which comparing sizes would not.
            QCOMPARE(listed, expected);
        }
        // All the requests above went into kitchen, so the same day must be empty for the bar:
        // each kind reads its own table.
        RequestsHistory::Model bar(db(), RequestsHistory::kBar);
        bar.load({noon.date(), noon.date(), 0});
        QCOMPARE(bar.rowCount(), 0);
        QCOMPARE(RequestsHistory::count(db(), RequestsHistory::kBar, {noon.date(), noon.date(), 0}), 0);
    }

    void cellsAsTheGridShowsThem()
    {
        RecordingPrinting printing({u"Cocina"_s, u"Barra"_s});
        addItem(false);
        const qint32 id = send(printing);
        RequestsHistory::Model model(db(), RequestsHistory::kKitchen);
        model.load({QDate::currentDate(), QDate::currentDate(), 0});
        QCOMPARE(model.rowCount(), 1);
        using M = RequestsHistory::Model;
        // The cells are computed from a Request and a column, without the view, so one row taken
        // from the model is enough to check them.
        const RequestsHistory::Request request = model.request(0);
        QCOMPARE(request.request.id, id);
        QVERIFY(request.isPrinted);
        QCOMPARE(M::cellText(request, M::No), QString::number(id));
        QCOMPARE(M::cellText(request, M::Account), QString::number(m_account));
        QCOMPARE(M::cellText(request, M::Table), u"Mesa 1"_s);
        QCOMPARE(M::cellText(request, M::Persons), u"3"_s);
        QCOMPARE(M::cellText(request, M::User), u"maria"_s);
        QCOMPARE(M::cellText(request, M::Station), u"caja"_s);
        // A request that is not cancelled leaves the cell empty instead of saying no.
        QCOMPARE(M::cellText(request, M::IsCanceled), QString());
        // The mask drops any vertical flags, leaving the horizontal alignment to compare.
        QCOMPARE(M::alignment(M::Persons) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(model.headerData(M::IsCanceled, Qt::Horizontal, Qt::DisplayRole).toString(), u"Cancelado?"_s);
        QCOMPARE(RequestsHistory::loadItems(db(), RequestsHistory::kKitchen, id).size(), 1);
    }

    // A void stored with an act is printed once at once, listed with the
    // quantity it took off, printed again as the cancellation it is, and
    // never cancelled; the request it took from lists what is left.
    void voidsInTheHistory()
    {
        RecordingPrinting printing({u"Cocina"_s, u"Barra"_s});
        const qint32 item = addItem(false);
        // Quantity and amount are raised together, 3 at 10 each, before sending, so that the
        // request goes out with 3 and there is something to lower.
        QVERIFY(db().execSQL(u"UPDATE account_items SET qty = 3, amount = 30 WHERE id = :id"_s, {item}));
        const qint32 first = send(printing);
        QCOMPARE(printing.documents.size(), 1);

        // as lowering the item from 3 to 1 does it
        ItemVoids::Pending voids;
        // The account is locked, the item lowered and the void stored in one transaction, and &&
        // stops at the first step that fails. The void carries the difference, 3 - 1 = 2. Clearing
        // voids first means that if the lambda ran again, nothing from the earlier run would be
        // left to print.
        const Database::Work work = db().unitOfWork(u"no"_s, [&] {
            voids.clear();
            return lockAccount(db(), m_account) &&
                   db().execSQL(u"UPDATE account_items SET qty = 1, amount = 10 WHERE id = :id"_s, {item}) &&
                   voids.store(db(), {m_account, false, first, 1, Money::fromInt(2), u"bien cocido"_s},
                               {2, m_station, u"Producto agotado"_s});
        });
        QCOMPARE(work, Database::Work::Committed);
        // Printing comes after the commit, so the kitchen never gets a slip for a void that was
        // not stored.
        QVERIFY(voids.print(db(), printing, m_station));
        QCOMPARE(printing.documents.size(), 2);
        const QStringList slip = printing.documents.last()->allTexts();
        QVERIFY(slip.contains(u"CANCELACION"_s));
        QVERIFY(slip.contains(u"Del pedido # %1"_s.arg(first)));
        QVERIFY(slip.contains(u"Motivo: Producto agotado"_s));
        QVERIFY(slip.contains(u"(bien cocido)"_s));

        RequestsHistory::Model model(db(), RequestsHistory::kKitchen);
        model.load({QDate::currentDate(), QDate::currentDate(), 0});
        // The void is a request row of its own, with a later id than the request it takes from, so
        // it is listed second.
        QCOMPARE(model.requests().size(), 2);
        const RequestsHistory::Request listed = model.request(1);
        QVERIFY(listed.isVoid && listed.isPrinted);
        QCOMPARE(listed.idVoided, first);
        QVERIFY(!model.request(0).isVoid);
        QCOMPARE(model.data(model.index(1, 0), Qt::ToolTipRole).toString(),
                 u"Cancelación de artículos del pedido %1."_s.arg(first));
        // Gives the quantities a request lists, as text, in the order loadItems returns them.
        const auto quantities = [&](qint32 id) {
            QStringList out;
            for (const TRequestItem &line : RequestsHistory::loadItems(db(), RequestsHistory::kKitchen, id))
                out.append(line.qty.toPlainString());
            return out;
        };
        // The request follows the item as it is now, 1 left of 3, while the void keeps the 2 it
        // took off. Together they still make the 3 first sent.
        QCOMPARE(quantities(first), QStringList{u"1"_s});
        QCOMPARE(quantities(listed.request.id), QStringList{u"2"_s});

        // Sending a void again adds one document, from two to three, and does not change what the
        // void is; the cancel that follows is refused and leaves the count at three.
        QCOMPARE(RequestsHistory::resend(db(), printing, RequestsHistory::kKitchen, listed.request.id, m_station),
                 Outcome::Done);
        QCOMPARE(printing.documents.size(), 3);
        QVERIFY(printing.documents.last()->allTexts().contains(u"CANCELACION"_s));
        QCOMPARE(RequestsHistory::cancel(db(), printing, RequestsHistory::kKitchen, listed.request.id, m_station, false,
                                         kBy),
                 Outcome::IsVoid);
        QVERIFY(!RequestsHistory::message(Outcome::IsVoid).isEmpty());
        QCOMPARE(printing.documents.size(), 3);

        // the item removed: the request no longer lists it, the void still does
        QVERIFY(db().execSQL(u"DELETE FROM account_items WHERE id = :id"_s, {item}));
        // The request's lines depend on the account item still existing, so they go with it. The
        // void's line holds its own quantity and survives the deletion.
        QCOMPARE(quantities(first), QStringList());
        QCOMPARE(quantities(listed.request.id), QStringList{u"2"_s});
    }

    // A request whose ticket did not go out, then lowered: the kitchen gets
    // the request first, as it was sent, and then the void.
    void aVoidFollowsTheRequestItTakesFrom()
    {
        RecordingPrinting printing({u"Cocina"_s, u"Barra"_s});
        const qint32 item = addItem(false);
        QVERIFY(db().execSQL(u"UPDATE account_items SET qty = 3, amount = 30 WHERE id = :id"_s, {item}));
        // One failure only: the next document cannot begin, so the request is stored but stays
        // unprinted, and later documents print normally.
        printing.failNextBegin = true;
        const qint32 first = send(printing);
        QVERIFY(!isPrinted(first));
        m_fixture->messages().clear();

        ItemVoids::Pending voids;
        QCOMPARE(db().unitOfWork(u"no"_s,
                                 [&] {
                                     voids.clear();
                                     return lockAccount(db(), m_account) &&
                                            db().execSQL(u"UPDATE account_items SET qty = 1, amount = 10 "
                                                         u"WHERE id = :id"_s,
                                                         {item}) &&
                                            voids.store(db(), {m_account, false, first, 1, Money::fromInt(2), {}},
                                                        {2, m_station, {}});
                                 }),
                 Database::Work::Committed);
        // Printing the void first brings out the request it refers to, which is still unprinted,
        // and marks that one printed. Otherwise the kitchen would be told to take 2 off something
        // it never heard of.
        QVERIFY(voids.print(db(), printing, m_station));
        QVERIFY(isPrinted(first));
        const QString article = db().queryValue(u"SELECT description FROM articles WHERE id = 1"_s).toString();
        // Describes a document by its article line: all the texts at the same height as the
        // article's name, joined by spaces, with "-" in front for a cancellation and "+" for a
        // request. A void of two gives "-2 " and the article's name.
        const auto lineOf = [&](qsizetype document) -> QString {
            const RecordingPrinting::Document &doc = *printing.documents.at(document);
            QStringList texts;
            for (const RecordingPrinting::Text &text : doc.line(doc.find(article).y))
                texts.append(text.text);
            return (doc.allTexts().contains(u"CANCELACION"_s) ? u"-"_s : u"+"_s) + texts.join(u' ');
        };
        QCOMPARE(printing.documents.size(), 2);
        // The item's row already says 1, but the late ticket still says 3, the quantity sent; the
        // void then takes off 2, which leaves the kitchen with the right 1.
        QCOMPARE(lineOf(0), u"+3 "_s + article);
        QCOMPARE(lineOf(1), u"-2 "_s + article);
    }

    // Cancelled: flagged, its items unsent again and sent by the next
    // "Pedir" in a new request, while the cancelled one still lists them.
    void cancelThenSendAgain()
    {
        RecordingPrinting printing({u"Cocina"_s, u"Barra"_s});
        const qint32 a = addItem(false);
        // A different article, so the request has two separate items to release.
        const qint32 b = addItem(false, 2);
        const qint32 first = send(printing);
        QCOMPARE(RequestsHistory::cancel(db(), printing, RequestsHistory::kKitchen, first, m_station, false, kBy),
                 Outcome::Done);
        QVERIFY(printing.documents.last()->allTexts().contains(u"CANCELACION"_s));
        QCOMPARE(count(u"SELECT IIF(isCanceled, 1, 0) FROM kitchen WHERE id = :id"_s, {first}), 1);
        // A NULL id_kitchen is what makes an item unsent, and so what lets the next send pick it
        // up.
        QCOMPARE(count(u"SELECT COUNT(*) FROM account_items WHERE id IN (:a, :b) AND id_kitchen IS NULL"_s, {a, b}), 2);
        QCOMPARE(RequestsHistory::loadItems(db(), RequestsHistory::kKitchen, first).size(), 2);

        const qint32 second = send(printing);
        QVERIFY(second > first);
        // Both items now point to the new request, yet the first one must go on listing them: its
        // list comes from its own links, not from id_kitchen.
        QCOMPARE(
            count(u"SELECT COUNT(*) FROM account_items WHERE id IN (:a, :b) AND id_kitchen = :k"_s, {a, b, second}), 2);
        QCOMPARE(RequestsHistory::loadItems(db(), RequestsHistory::kKitchen, first).size(), 2);
        QCOMPARE(RequestsHistory::loadItems(db(), RequestsHistory::kKitchen, second).size(), 2);

        // a cancelled request is not sent again
        const auto printed = printing.documents.size();
        // The document count is compared before and after, as the outcome alone would not show a
        // ticket printed by mistake.
        QCOMPARE(RequestsHistory::resend(db(), printing, RequestsHistory::kKitchen, first, m_station),
                 Outcome::Canceled);
        QCOMPARE(printing.documents.size(), printed);
    }

    // Cancelled elsewhere since it was listed: told, nothing printed, its
    // items (sent again meanwhile) left alone. Listed cancelled already: the
    // cashier asks for the cancellation ticket again.
    void cancelledElsewhere()
    {
        RecordingPrinting printing({u"Cocina"_s, u"Barra"_s});
        addItem(false);
        const qint32 id = send(printing);
        QCOMPARE(RequestsHistory::cancel(db(), printing, RequestsHistory::kKitchen, id, m_station, false, kBy),
                 Outcome::Done);
        const qint32 again = send(printing);
        // Three documents so far: the request, its cancellation and the second request.
        const auto printed = printing.documents.size();
        // The false says that the caller's list showed the request as not cancelled. The database
        // says otherwise, so the call reports Canceled and stops before touching any item;
        // releasing them now would take them from the second request.
        QCOMPARE(RequestsHistory::cancel(db(), printing, RequestsHistory::kKitchen, id, m_station, false, kBy),
                 Outcome::Canceled);
        QCOMPARE(printing.documents.size(), printed);
        QCOMPARE(count(u"SELECT COUNT(*) FROM account_items WHERE id_kitchen = :k"_s, {again}), 1);
        QVERIFY(!RequestsHistory::message(Outcome::Canceled).isEmpty());

        // With true the caller already knew it was cancelled, so the call just prints the ticket
        // again, the fourth document, and the item stays with the second request.
        QCOMPARE(RequestsHistory::cancel(db(), printing, RequestsHistory::kKitchen, id, m_station, true, kBy),
                 Outcome::Done);
        QCOMPARE(printing.documents.size(), printed + 1);
        QVERIFY(printing.documents.last()->allTexts().contains(u"CANCELACION"_s));
        QCOMPARE(count(u"SELECT COUNT(*) FROM account_items WHERE id_kitchen = :k"_s, {again}), 1);
    }

    // Sending again: "REENVIADO" for a request the kitchen got; one it never
    // got goes as first meant and counts as printed; one another station is
    // printing right now is left to it; a printer that is missing leaves an
    // unprinted request unprinted.
    void sendingAgain()
    {
        RecordingPrinting printing({u"Cocina"_s, u"Barra"_s});
        addItem(false);
        const qint32 printedOne = send(printing);
        QCOMPARE(RequestsHistory::resend(db(), printing, RequestsHistory::kKitchen, printedOne, m_station),
                 Outcome::Done);
        QVERIFY(printing.documents.last()->allTexts().contains(u"REENVIADO"_s));

        // A claim one hour old counts as abandoned, so the request may be taken over and printed
        // by this station.
        const qint32 abandoned = unprintedRequest(u"3600"_s);
        QCOMPARE(RequestsHistory::resend(db(), printing, RequestsHistory::kKitchen, abandoned, m_station),
                 Outcome::Done);
        QVERIFY(!printing.documents.last()->allTexts().contains(u"REENVIADO"_s));
        QVERIFY(isPrinted(abandoned));
        // Once printed, the claim is cleared along with setting isPrinted, so the row does not
        // look as if it were still printing.
        QVERIFY(db().queryValue(u"SELECT printingSince FROM kitchen WHERE id = :id"_s, {abandoned}).isNull());

        // One second old, the claim is still in force. The limit lies somewhere between this and
        // the hour used above.
        const qint32 beingPrinted = unprintedRequest(u"1"_s);
        const auto printed = printing.documents.size();
        QCOMPARE(RequestsHistory::resend(db(), printing, RequestsHistory::kKitchen, beingPrinted, m_station),
                 Outcome::BeingPrinted);
        QCOMPARE(printing.documents.size(), printed);

        const qint32 stillUnprinted = unprintedRequest(u"3600"_s);
        // The station prints its kitchen requests on "Cocina", which this list lacks.
        RecordingPrinting noKitchen({u"Barra"_s});
        QCOMPARE(RequestsHistory::resend(db(), noKitchen, RequestsHistory::kKitchen, stillUnprinted, m_station),
                 Outcome::NotPrinted);
        QVERIFY(!isPrinted(stillUnprinted));
        // The claim is given back after the failure too; if it stayed, the next try would be
        // answered with BeingPrinted until it grew old.
        QVERIFY(db().queryValue(u"SELECT printingSince FROM kitchen WHERE id = :id"_s, {stillUnprinted}).isNull());
    }

    // Deleting: the row goes with its links, its items are unsent again.
    void deleting()
    {
        RecordingPrinting printing({u"Cocina"_s, u"Barra"_s});
        const qint32 item = addItem(true);
        // Called directly, because the send helper returns the id of a kitchen request and this
        // item goes to the bar.
        SendRequests(db(), printing, m_account, 2, m_station);
        const qint32 id = count(u"SELECT MAX(id) FROM bar WHERE id_account = :a"_s, {m_account});
        QCOMPARE(RequestsHistory::remove(db(), RequestsHistory::kBar, id, kBy), Outcome::Done);
        QCOMPARE(count(u"SELECT COUNT(*) FROM bar_items WHERE id_bar = :b"_s, {id}), 0);
        // The item itself stays on the account; only its link to the request is cleared, so it can
        // be sent again.
        QCOMPARE(count(u"SELECT COUNT(*) FROM account_items WHERE id = :i AND id_bar IS NULL"_s, {item}), 1);
        // With the row deleted, removing, sending again and cancelling all answer Gone rather than
        // Failed.
        QCOMPARE(RequestsHistory::remove(db(), RequestsHistory::kBar, id, kBy), Outcome::Gone);
        QCOMPARE(RequestsHistory::resend(db(), printing, RequestsHistory::kBar, id, m_station), Outcome::Gone);
        QCOMPARE(RequestsHistory::cancel(db(), printing, RequestsHistory::kBar, id, m_station, false, kBy),
                 Outcome::Gone);
    }

    // A cancellation that fails half-way changes nothing and prints nothing.
    void interruptedCancelChangesNothing()
    {
        RecordingPrinting printing({u"Cocina"_s, u"Barra"_s});
        const qint32 item = addItem(false);
        const qint32 id = send(printing);
        QVERIFY(db().execSQL(u"CREATE EXCEPTION e_test_refused 'refused'"_s));
        // Refuses just the step of a cancellation that releases the items, where id_kitchen goes
        // from a value to NULL. It is created after the send, and the cancel must then undo
        // whatever it had already written.
        QVERIFY(db().execSQL(u"CREATE TRIGGER t_test_refuse FOR account_items BEFORE UPDATE AS BEGIN "
                             u"IF (NEW.id_kitchen IS NULL AND OLD.id_kitchen IS NOT NULL) THEN "
                             u"EXCEPTION e_test_refused; END"_s));
        const auto printed = printing.documents.size();
        QCOMPARE(RequestsHistory::cancel(db(), printing, RequestsHistory::kKitchen, id, m_station, false, kBy),
                 Outcome::Failed);
        QCOMPARE(printing.documents.size(), printed);
        // The flag and the item's link must both be as before, which holds only if they are
        // written in the same transaction and the ticket waits for its commit.
        QCOMPARE(count(u"SELECT IIF(isCanceled, 1, 0) FROM kitchen WHERE id = :id"_s, {id}), 0);
        QCOMPARE(count(u"SELECT COUNT(*) FROM account_items WHERE id = :i AND id_kitchen = :k"_s, {item, id}), 1);
    }
};

// Supplies main and runs the private slots. The class is declared in a .cpp file, so its moc
// output has to be included below for Q_OBJECT to link.
QTEST_MAIN(TestRequestsHistory)
#include "TestRequestsHistory.moc"

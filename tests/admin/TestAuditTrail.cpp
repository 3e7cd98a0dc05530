// "Bitácora": the audit trail's core against the demo database, its rows
// written with SQL as the stations write them, and the window. Demo users:
// admin 1, maria 2, jose 3; pedro is added deleted, since a user deleted
// since may have acted.
#include "admin/AuditTrail.h"
#include "admin/UnAuditTrail.h"
#include "data/Audit.h"
#include "data/Database.h"
#include "data/Formats.h"
#include "InstallationDefaults.h"
#include "shell/UnMain.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"
#include "support/StationUnderTest.h"
#include "support/WindowParts.h"
#include "widgets/DaysUserFilter.h"
#include "widgets/PagedGrid.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QDate kDay(2024, 3, 5);

// The parsed value is dereferenced without a check, so pass only text that is known to parse.
Money money(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

} // namespace

// Each test, and each data row of filters(), runs between its own init() and cleanup(), so acts
// and users added by one are not there for the next.
class TestAuditTrail : public QObject
{
    Q_OBJECT

private:
    // Set only between init() and cleanup(), and db() dereferences it. QtTest calls filters_data()
    // before init(), so that function must not touch the database.
    std::unique_ptr<DatabaseFixture> m_fixture;
    Database &db() { return m_fixture->db(); }

    // A bare act of a kind by a user at a moment, on account 1.
    qint32 act(const QDateTime &at, Audit::Kind kind, int user)
    {
        // RETURNING hands back the new row's id, which the tests use to recognise the act. The
        // values are listed in the order of the placeholders.
        const qint32 id = db().queryValue(u"INSERT INTO audit_trail (dateCreated, kind, id_user, id_account) "
                                          u"VALUES (:d, :k, :u, 1) RETURNING id"_s,
                                          {at, int(kind), user})
                              .toInt();
        Q_ASSERT(id > 0);
        return id;
    }

    // Keeps the order of the entries, so comparing the result checks the sorting as well as which
    // acts were found.
    static QList<qint32> ids(const QList<AuditTrail::Entry> &entries)
    {
        QList<qint32> list;
        for (const AuditTrail::Entry &e : entries)
            list.append(e.id);
        return list;
    }

private slots:
    void init() { m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Demo); }
    void cleanup() { m_fixture.reset(); }

    // Whole days, first and last included; a user's acts; a kind's; both.
    void filters_data()
    {
        QTest::addColumn<int>("firstOffset"); // days from kDay
        QTest::addColumn<int>("lastOffset");
        // 0 as user or as kind means no filter on it.
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("expected"); // indexes of the acts below

        // The column is declared as int, and QFETCH needs exactly that type, hence the cast.
        const int removed = int(Audit::Kind::SentItemRemoved);
        // Acts 0 and 4 lie just outside the day, one millisecond before its midnight and exactly
        // on the next one, so a bound wrong at either end changes this result.
        QTest::newRow("the day, everybody, every kind") << 0 << 0 << 0 << 0 << QList<int>{1, 2, 3};
        QTest::newRow("the day before and the day") << -1 << 0 << 0 << 0 << QList<int>{0, 1, 2, 3};
        QTest::newRow("three days") << -1 << 1 << 0 << 0 << QList<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("maria's day") << 0 << 0 << 2 << 0 << QList<int>{1, 3};
        QTest::newRow("the day's removed items") << 0 << 0 << 0 << removed << QList<int>{2};
        // Both filters must hold at once: maria also has acts 1 and 3, but of other kinds, which
        // leaves act 0.
        QTest::newRow("maria's removed items, three days") << -1 << 1 << 2 << removed << QList<int>{0};
        QTest::newRow("jose's removed items, three days") << -1 << 1 << 3 << removed << QList<int>{2, 4};
        QTest::newRow("pedro, deleted since") << -1 << 1 << 4 << 0 << QList<int>{5};
        QTest::newRow("nobody's: admin") << -1 << 1 << 1 << 0 << QList<int>{};
        QTest::newRow("a kind nobody did") << -1 << 1 << 0 << int(Audit::Kind::RequestDeleted) << QList<int>{};
        // The range runs from 6 March back to 5 March; it must give an empty list and a count of
        // 0, without an error message.
        QTest::newRow("last before first") << 1 << 0 << 0 << 0 << QList<int>{};
    }

    void filters()
    {
        QFETCH(int, firstOffset);
        QFETCH(int, lastOffset);
        QFETCH(int, user);
        QFETCH(int, kind);
        QFETCH(QList<int>, expected);

        const qint32 pedro =
            db().queryValue(u"INSERT INTO users (username, isDeleted) VALUES ('pedro', TRUE) RETURNING id"_s).toInt();
        // The data rows name pedro by the literal id 4, so the test stops here if the demo users
        // ever change.
        QCOMPARE(pedro, 4);
        const QDateTime midnight = kDay.startOfDay();
        // The expected indexes point into this list. Braced initialisers run from left to right,
        // so the acts are also inserted in this order.
        const QList<qint32> made = {
            act(midnight.addMSecs(-1), Audit::Kind::SentItemRemoved, 2),           // 0: the day before's last moment
            act(midnight, Audit::Kind::AccountCancelled, 2),                       // 1
            act(midnight.addSecs(12 * 3600), Audit::Kind::SentItemRemoved, 3),     // 2
            act(midnight.addSecs(13 * 3600), Audit::Kind::PriceChanged, 2),        // 3
            act(midnight.addDays(1), Audit::Kind::SentItemRemoved, 3),             // 4: the day after's first moment
            act(midnight.addDays(1).addSecs(60), Audit::Kind::AccountReopened, 4), // 5
        };
        QList<qint32> want;
        for (int i : expected)
            want.append(made.at(i));

        // Offsets -1 and 1, for example, give 4 to 6 March 2024, both days included.
        const AuditTrail::Filter filter{kDay.addDays(firstOffset), kDay.addDays(lastOffset), user, kind};
        // The empty position starts at the first act, and a page of 100 holds the six acts with
        // room to spare.
        QCOMPARE(ids(AuditTrail::loadPage(db(), filter, {}, 100)), want);
        QCOMPARE(AuditTrail::count(db(), filter), want.size());
        // A query that failed could look like an empty result, which several rows expect, so the
        // messages are checked too.
        QVERIFY(m_fixture->messages().errors().isEmpty());
    }

    // 450 acts on one day, many at the very same moment: the pages follow
    // one another in order without a gap or a repeat, and the view gets them
    // as it scrolls to them; the count is the whole range's from the start.
    void pagesFollowOneAnother()
    {
        const QDateTime noon = kDay.startOfDay().addSecs(12 * 3600);
        QList<qint32> made;
        // one unit of work: a commit per row would take seconds
        db().unitOfWork(u"no"_s, [&] {
            // i / 100 gives the second: 100 acts at each of the first four moments and 50 at the
            // fifth. Act 250, for example, is at two seconds past noon, a removed item by maria.
            for (int i = 0; i < 450; ++i) // five moments, up to 100 acts each
                made.append(act(noon.addSecs(i / 100),
                                i % 3 == 0 ? Audit::Kind::PriceChanged : Audit::Kind::SentItemRemoved,
                                i % 2 == 0 ? 2 : 3));
            // Its id is not put in made, so it would show up as an extra if the range let it in.
            act(noon.addDays(1), Audit::Kind::PriceChanged, 2); // out of the range
            return true;
        });
        QCOMPARE(made.size(), 450);

        AuditTrail::Model model(db());
        model.load({kDay, kDay, 0, 0});
        QCOMPARE(AuditTrail::count(db(), {kDay, kDay, 0, 0}), 450);
        // load() brings in the first page only; the rest waits until it is asked for.
        QCOMPARE(model.rowCount(), AuditTrail::Model::kPageSize);
        QVERIFY(model.canFetchMore({}));
        // Does what a scrolling view does: asks whether there is more and fetches it, until the
        // model says no.
        while (model.canFetchMore({}))
            model.fetchMore({});
        // Many acts share a moment, so this holds only if acts of equal time are kept in the order
        // of their ids.
        QCOMPARE(ids(model.allRows()), made);

        // maria's price changes: every sixth act, across the pages
        QList<qint32> marias;
        // Price changes are the multiples of 3 and maria's acts the even ones, so both together
        // are the multiples of 6: 75 acts, from 0 to 444.
        for (int i = 0; i < made.size(); ++i)
            if (i % 6 == 0)
                marias.append(made.at(i));
        const AuditTrail::Filter filter{kDay, kDay, 2, int(Audit::Kind::PriceChanged)};
        QList<AuditTrail::Entry> read;
        AuditTrail::Position after;
        for (;;) {
            // Pages of 20 split the 75 acts into 20, 20, 20 and 15. The first ends at act 114, in
            // the middle of the second moment, where the time alone could not say where to go on.
            const QList<AuditTrail::Entry> page = AuditTrail::loadPage(db(), filter, after, 20);
            read.append(page);
            // A short page is the last one. Leaving here also keeps last() away from an empty
            // page, which would come up if the total were a multiple of 20.
            if (page.size() < 20)
                break;
            // The next page starts after this time and id together; with the time alone, acts of
            // the same moment would be skipped or repeated.
            after = {page.last().dateCreated, page.last().id};
        }
        QCOMPARE(ids(read), marias);
        model.load(filter);
        QCOMPARE(AuditTrail::count(db(), filter), marias.size());

        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }

    // Every column as the list shows it: the names the row points at, the
    // values before and after in the program's formats, the reason copied.
    void cellsAsTheListShowsThem()
    {
        const qint32 station = db().queryValue(u"INSERT INTO stations (name, code) VALUES ('Caja', 'c1') "
                                               u"RETURNING id"_s)
                                   .toInt();
        const quint16 table = DemoRows::tableId(db(), u"Terraza 1"_s);
        const quint16 article = DemoRows::articleId(db(), u"Queso fundido"_s);
        // 15:07:09, which the list must show as 03:07:09 p. m.
        const QDateTime at = kDay.startOfDay().addSecs(15 * 3600 + 7 * 60 + 9);
        Audit::Act reduced;
        reduced.kind = Audit::Kind::SentItemReduced;
        reduced.by.idUser = 2;
        reduced.by.idStation = quint16(station);
        reduced.idAccount = 1234;
        reduced.idTable = table;
        reduced.aliasName = u"Familia Núñez"_s;
        reduced.idItem = 77;
        reduced.idArticle = article;
        // The figures agree with each other: 3 × 428.5 is 1285.5 and 1.5 × 428.5 is 642.75. The
        // price stays the same, yet its cell must still show both values.
        reduced.qtyBefore = money("3");
        reduced.qtyAfter = money("1.5");
        reduced.priceBefore = money("428.5");
        reduced.priceAfter = money("428.5");
        reduced.amountBefore = money("1285.5");
        reduced.amountAfter = money("642.75");
        reduced.by.reason = u"El cliente cambió de opinión"_s;
        QVERIFY(Audit::record(db(), reduced));
        // Only the account and the amount before are filled in, so this act shows how absent
        // values look.
        Audit::Act cancelled;
        cancelled.kind = Audit::Kind::AccountCancelled;
        cancelled.by.idUser = 3;
        cancelled.idAccount = 1235;
        cancelled.amountBefore = money("-0.5");
        QVERIFY(Audit::record(db(), cancelled));
        // The acts were recorded without a date of the test's choosing, so it is set afterwards.
        // The second update puts the cancellation one second later, which makes it row 1.
        db().execSQL(u"UPDATE audit_trail SET dateCreated = :d"_s, {at});
        db().execSQL(u"UPDATE audit_trail SET dateCreated = :d WHERE kind = 4"_s, {at.addSecs(1)});

        using M = AuditTrail::Model;
        M model(db());
        model.load({kDay, kDay, 0, 0});
        QCOMPARE(model.rowCount(), 2);
        // Reads the cells through data() with the display role, the way a view does, rather than
        // through cellText().
        const QStringList first = [&] {
            QStringList cells;
            for (int c = 0; c < M::ColumnCount; ++c)
                cells << model.data(model.index(0, c), Qt::DisplayRole).toString();
            return cells;
        }();
        // The space inside "p. m." is a non-breaking one. Quantities drop needless zeros (3, 1.5),
        // while prices and amounts keep two decimals.
        QCOMPARE(first, (QStringList{u"05/03/2024 03:07:09 p.\u00A0m."_s, u"Artículo enviado reducido"_s, u"maria"_s,
                                     u"Caja"_s, u"1,234"_s, u"Terraza 1"_s, u"Familia Núñez"_s, u"Queso fundido"_s,
                                     u"3 → 1.5"_s, u"428.50 → 428.50"_s, u"1,285.50 → 642.75"_s,
                                     u"El cliente cambió de opinión"_s}));
        const AuditTrail::Entry second = model.row(1);
        QCOMPARE(M::cellText(second, M::Kind), u"Cuenta cancelada"_s);
        QCOMPARE(M::cellText(second, M::Station), QString()); // not known
        QCOMPARE(M::cellText(second, M::Table), QString());
        QCOMPARE(M::cellText(second, M::Article), QString());
        QCOMPARE(M::cellText(second, M::Qty), QString());
        QCOMPARE(M::cellText(second, M::Amount), u"-0.50"_s); // the total before, alone
        QCOMPARE(model.data(model.index(1, M::Amount), Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(model.headerData(M::Reason, Qt::Horizontal, Qt::DisplayRole).toString(), u"Motivo"_s);

        // a station deleted since: the row stays, without its name
        db().execSQL(u"DELETE FROM stations WHERE id = :id"_s, {station});
        model.load({kDay, kDay, 0, 0});
        QCOMPARE(M::cellText(model.row(0), M::Station), QString());
        QCOMPARE(M::cellText(model.row(0), M::User), u"maria"_s);

        // With no value before, the arrow still leads, so "→ 2" can't be taken for a value before;
        // with neither value the cell is empty.
        QCOMPARE(AuditTrail::change(std::nullopt, money("2"), &Formats::quantity), u"→ 2"_s);
        QCOMPARE(AuditTrail::change(std::nullopt, std::nullopt, &Formats::quantity), QString());
    }

    // The window opens on today, everybody and every kind; its filters reload
    // the list and its count; the users offered include the deleted ones;
    // nothing in it edits.
    void window()
    {
        db().execSQL(u"INSERT INTO users (username, isDeleted) VALUES ('pedro', TRUE)"_s);
        // Uses today instead of kDay, because the window opens on the current date.
        const QDateTime noon = QDate::currentDate().startOfDay().addSecs(12 * 3600);
        const qint32 today1 = act(noon, Audit::Kind::SentItemRemoved, 3);
        const qint32 today2 = act(noon.addSecs(60), Audit::Kind::AccountCancelled, 2);
        // Pedro's act, outside the range the window opens with; 4 is the id he gets after the
        // three demo users.
        const qint32 yesterday = act(noon.addDays(-1), Audit::Kind::SentItemRemoved, 4);

        TFrAuditTrail window(db());
        window.show();
        QCOMPARE(window.windowTitle(), u"Bitácora"_s);
        QCOMPARE(window.Filter->DtFirst->date(), QDate::currentDate());
        QCOMPARE(window.Filter->DtLast->date(), QDate::currentDate());
        QVERIFY(window.Filter->CbUsers->isVisible());
        QStringList users;
        for (int i = 0; i < window.Filter->CbUsers->count(); ++i)
            users << window.Filter->CbUsers->itemText(i);
        QCOMPARE(users, (QStringList{u"Todos"_s, u"admin"_s, u"jose"_s, u"maria"_s, u"pedro"_s}));
        QCOMPARE(window.CbKinds->count(), 12);
        QCOMPARE(window.CbKinds->itemText(0), u"Todos"_s);
        QCOMPARE(window.CbKinds->itemText(8), u"Pedido eliminado"_s);
        QCOMPARE(window.CbKinds->itemText(10), u"Efectivo retirado"_s);
        QCOMPARE(window.CbKinds->itemText(11), u"Cajón abierto"_s);
        QCOMPARE(ids(window.model().allRows()), (QList<qint32>{today1, today2}));
        // The rows are compared at once, but the count's text is waited for: QTRY_COMPARE keeps
        // running the event loop until it matches or time runs out.
        QTRY_COMPARE(window.SbAuditTrail->text(), u"2 registros"_s);
        QCOMPARE(window.SgAuditTrail->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!(window.model().flags(window.model().index(0, 0)) & Qt::ItemIsEditable));

        window.CbKinds->setCurrentIndex(window.CbKinds->findText(u"Artículo enviado quitado"_s));
        QCOMPARE(ids(window.model().allRows()), QList<qint32>{today1});
        QTRY_COMPARE(window.SbAuditTrail->text(), u"1 registro"_s);
        // The kind chosen above still applies, so yesterday's removed item joins the list while
        // today's cancelled account stays out.
        window.Filter->DtFirst->setDate(QDate::currentDate().addDays(-1));
        QCOMPARE(ids(window.model().allRows()), (QList<qint32>{yesterday, today1}));
        window.Filter->CbUsers->setCurrentIndex(window.Filter->CbUsers->findText(u"pedro"_s));
        QCOMPARE(ids(window.model().allRows()), QList<qint32>{yesterday});
        // Maria's one act is the cancelled account, which the kind filter leaves out, so the list
        // is empty.
        window.Filter->CbUsers->setCurrentIndex(window.Filter->CbUsers->findText(u"maria"_s));
        QCOMPARE(window.model().rowCount(), 0);
        QTRY_COMPARE(window.SbAuditTrail->text(), u"0 registros"_s);

        // closed, it lets its rows go; shown again, it starts over from today
        window.reject();
        QCOMPARE(window.model().rowCount(), 0);
        window.show();
        QCOMPARE(window.Filter->DtFirst->date(), QDate::currentDate());
        QCOMPARE(window.CbKinds->currentIndex(), 0);
        QCOMPARE(window.Filter->CbUsers->currentIndex(), 0);
        // Both of today's acts are back, which needs the dates, the kind and the user to have been
        // reset together.
        QCOMPARE(window.model().rowCount(), 2);
        QVERIFY(m_fixture->messages().errors().isEmpty());
    }

    // "Configuración | Bitácora" of the main window's menu opens the window.
    void fromTheMainMenu()
    {
        // Declared before the station that is given it, so it is destroyed after it.
        RecordingMessages stationMessages;
        StationUnderTest station(stationMessages);
        QVERIFY(station.start());
        QVERIFY(station.logIn(u"admin"_s, QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD)));
        auto *item = part<QAction>(&station.window(), u"MiAuditTrail"_s);
        QCOMPARE(item->text(), u"Bitácora"_s);
        QVERIFY(item->isEnabled());
        QString title;
        // Must be set up before trigger(), since the callback is what closes the window. If the
        // window did not appear, title would stay empty and the last comparison would fail.
        whenShown<TFrAuditTrail>(u"FrAuditTrail"_s, [&](TFrAuditTrail *trail) {
            title = trail->windowTitle();
            trail->reject();
        });
        item->trigger();
        QCOMPARE(title, u"Bitácora"_s);
    }
};

// Supplies main() with a QApplication, which the windows need.
QTEST_MAIN(TestAuditTrail)
#include "TestAuditTrail.moc"

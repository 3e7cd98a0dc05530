// The floor: which tables it draws and how, rearranging it, and saving the
// positions as one unit of work, against the demo database.
#include "floor/FloorPage.h"
#include "floor/FloorPlan.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The tests change the demo tables, accounts or settings, then call FloorPlan::load to get a
// Floor: the tables, one story per table, and whether assigned users are shown. Some check that
// data directly; others pass it to FloorPage::build or refresh, which turn it into TablePanel
// widgets, and then read the panels. A changed row reaches the page only through a new load, and a
// moved panel reaches the database only through savePositions. Each test has its own database, so
// constraints and settings changed in one do not reach the next.
class TestFloorPlan : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DatabaseFixture> m_fixture;

    Database &db() { return m_fixture->db(); }
    RecordingMessages &messages() { return m_fixture->messages(); }

    // Reads the row afresh, so it shows what the database kept rather than what a panel or an
    // earlier Floor holds.
    QPoint storedPosition(int id)
    {
        const TArrayOfVariant row = db().queryRow(u"SELECT x, y FROM tables WHERE id = :id"_s, {id});
        return {row.value(0).toInt(), row.value(1).toInt()};
    }

private slots:
    void init() { m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Demo); }

    // Recorded errors are not checked here, since positionsAreSavedTogetherOrNotAtAll ends with
    // one on purpose.
    void cleanup() { m_fixture.reset(); }

    void drawsAvailableTablesInIdOrder()
    {
        // Tables 2 and 3 are hidden for different reasons, unavailable and deleted, and each
        // reason alone must be enough to leave a table out.
        db().execSQL(u"UPDATE tables SET isAvailable = false WHERE id = 2"_s);
        db().execSQL(u"UPDATE tables SET isDeleted = true WHERE id = 3"_s);
        QStringList lines;
        // The connection ends with this object. It is declared after lines and so destroyed before
        // it, which means that no late log line can reach a list already gone.
        QObject listening;
        // Connected before the load, because log lines are caught as they are emitted and cannot
        // be asked for afterwards.
        connect(&m_fixture->log(), &Log::lineAppended, &listening, [&](const QString &l) { lines.append(l); });
        const FloorPlan::Floor floor = FloorPlan::load(db());
        QList<quint16> ids;
        for (const TTable &t : floor.tables)
            ids.append(t.id);
        QVERIFY(!ids.contains(2) && !ids.contains(3));
        QVERIFY(std::is_sorted(ids.cbegin(), ids.cend()));
        // The count takes in hidden tables too, so the two hidden above are subtracted; the other
        // demo tables must all be available for this to hold.
        QCOMPARE(ids.size(), db().queryValue(u"SELECT COUNT(*) FROM tables"_s).toInt() - 2);
        // Loading logs one line per table drawn, so a hidden table must not leave a line either.
        QCOMPARE(
            std::count_if(lines.cbegin(), lines.cend(), [](const QString &l) { return l.startsWith(u"TTable: "_s); }),
            ids.size());
        // Only 1 takes the singular; 0 reads as a plural.
        QCOMPARE(FloorPlan::countText(ids.size()), QString::number(ids.size()) + u" mesas"_s);
        QCOMPARE(FloorPlan::countText(1), u"1 mesa"_s);
        QCOMPARE(FloorPlan::countText(0), u"0 mesas"_s);
    }

    // Each table's open accounts, as one statement tells them: Mesa 1 has two
    // (maria's with an unsent item, jose's with its item sent), Mesa 2 one
    // without items, Mesa 3 a charged one only, and Mesa 4 none.
    void storiesOfTheOpenAccounts()
    {
        const quint16 article = DemoRows::articleId(db(), u"Tostada de tinga"_s);
        const qint32 maria = DemoRows::openAccount(db(), {.table = u"Mesa 1"_s, .idUser = 2});
        const qint32 jose = DemoRows::openAccount(db(), {.table = u"Mesa 1"_s, .alias = u"cliente 2"_s, .idUser = 3});
        DemoRows::openAccount(db(), {.table = u"Mesa 2"_s, .idUser = 3});
        const qint32 charged = DemoRows::openAccount(db(), {.table = u"Mesa 3"_s, .idUser = 2});
        // No kitchen request is given, which makes this item unsent. It adds 2 × 45 = 90.00 to the
        // table's total.
        DemoRows::addItem(db(), {.idAccount = maria, .idArticle = article, .qty = Money::fromInt(2),
                                 .price = Money::fromInt(45)});
        // The id is fixed at 900 so that items can point to the request; the row must exist before
        // they do.
        db().execSQL(u"INSERT INTO kitchen(id, id_account, id_user) VALUES(900, :a, 3)"_s, {jose});
        // Money counts ten-thousandths, so 305000 units are 30.50.
        DemoRows::addItem(db(), {.idAccount = jose, .idArticle = article, .price = Money::fromUnits(305000),
                                 .idKitchen = 900});
        DemoRows::addItem(db(), {.idAccount = charged, .idArticle = article, .price = Money::fromInt(45)});
        // Closed after its item is added, so Mesa 3 has an amount on record but no open account to
        // tell of.
        db().execSQL(u"UPDATE accounts SET isOpen = false WHERE id = :a"_s, {charged});
        // maria's account was opened 75 minutes ago, jose's just now
        db().execSQL(u"UPDATE accounts SET dateOpen = DATEADD(-75 MINUTE TO CURRENT_TIMESTAMP) WHERE id = :a"_s,
                     {maria});

        const FloorPlan::Floor floor = FloorPlan::load(db());
        // stories and tables run in parallel: the story at an index belongs to the table at the
        // same index. The lookup below relies on it.
        QCOMPARE(floor.stories.size(), floor.tables.size());
        const auto story = [&](const QString &description) {
            for (qsizetype i = 0; i < floor.tables.size(); ++i)
                if (floor.tables.at(i).description == description)
                    return floor.stories.at(i);
            return FloorPlan::TableStory{};
        };
        const FloorPlan::TableStory one = story(u"Mesa 1"_s);
        QCOMPARE(one.accounts, 2);
        QCOMPARE(one.total, Money::fromUnits(1205000)); // 90.00 + 30.50
        // The longest open account sets the time: maria's 75 minutes count, not jose's fresh one.
        // The extra minute allows for the clock moving on between the update and the load.
        QVERIFY2(one.minutesOpen >= 75 && one.minutesOpen <= 76, qPrintable(QString::number(one.minutesOpen)));
        // With two waiters at the table, one is named and the other is counted as +1.
        QCOMPARE(FloorPlan::waiterText(one), u"jose +1"_s);
        // One unsent item is enough to mark the table, although jose's item has been sent.
        QVERIFY(one.isUnsent);
        QCOMPARE(FloorPlan::storyLines(one).first(), u"$120.50"_s);
        QCOMPARE(FloorPlan::storyLines(one).last(), u"sin enviar"_s);
        const FloorPlan::TableStory two = story(u"Mesa 2"_s);
        QCOMPARE(two.accounts, 1);
        QCOMPARE(two.total, Money());
        QVERIFY(!two.isUnsent);
        // An open account without items still has a story, with a zero total and the waiter's
        // name, but nothing is waiting to be sent, so that line is missing.
        QCOMPARE(FloorPlan::storyLines(two), (QStringList{u"$0.00"_s, u"0 min · jose"_s}));
        // Charged accounts leave no trace: the story equals that of a table nobody sits at.
        QCOMPARE(story(u"Mesa 3"_s), FloorPlan::TableStory{});
        QVERIFY(FloorPlan::storyLines(story(u"Mesa 4"_s)).isEmpty());
        QCOMPARE(FloorPlan::elapsedText(59), u"59 min"_s);
        // From one hour on, the minutes are padded to two digits: 65 minutes are 1 hour and 05.
        QCOMPARE(FloorPlan::elapsedText(65), u"1 h 05"_s);

        // the panels tell it, and take a newer story in place
        FloorPage page;
        page.resize(1200, 800);
        page.build(floor, false);
        // The QPointer turns null when its panel is destroyed, which is how the checks below tell
        // a panel updated in place from a floor built again.
        const QPointer<TablePanel> panel = page.panel(floor.tables.first().id);
        QCOMPARE(panel->storyLines(), FloorPlan::storyLines(one));
        QVERIFY(panel->toolTip().endsWith(u"sin enviar"_s));
        // Giving maria's item a request makes it sent, so the table has nothing unsent left.
        db().execSQL(u"UPDATE account_items SET id_kitchen = 900 WHERE id_account = :a"_s, {maria});
        page.refresh(FloorPlan::load(db()), false);
        // Objects released with deleteLater wait for an event loop, which does not run here.
        // Delivering those events now makes sure that a replaced panel is really gone before the
        // pointer is tested.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(panel); // the same panel
        QVERIFY(!panel->storyLines().contains(u"sin enviar"_s));
        // a table added: the floor is built again
        db().execSQL(u"INSERT INTO tables(description) VALUES('Nueva A')"_s);
        // The set of tables no longer matches the panels, so refresh cannot update them in place
        // and replaces the old ones.
        page.refresh(FloorPlan::load(db()), false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!panel);
    }

    void captionsShowAssignedUsersUnderTheThirdOption()
    {
        TTable assigned(4, u"Mesa 4"_s, true, true, false, 0, 0, 7, u"ana"_s);
        TTable unassigned(5, u"Mesa 5"_s, true, true, false, 0, 0, 0, QString());
        // The user goes on a second line in brackets, and only if the option is on and the table
        // has one; Mesa 5 has no user and keeps its plain name even with the option on.
        QCOMPARE(FloorPlan::caption(assigned, true), u"Mesa 4\n\r[ana]"_s);
        QCOMPARE(FloorPlan::caption(assigned, false), u"Mesa 4"_s);
        QCOMPARE(FloorPlan::caption(unassigned, true), u"Mesa 5"_s);

        // The options count from 0, so the value 2 is the third one.
        db().execSQL(u"UPDATE config SET optionOpeningAccount = 2"_s);
        QVERIFY(FloorPlan::load(db()).showAssignedUsers);
        db().execSQL(u"UPDATE config SET optionOpeningAccount = 1"_s);
        QVERIFY(!FloorPlan::load(db()).showAssignedUsers);
    }

    void panelsCarryTheirTablesColoursAndPlaces()
    {
        // an open account makes Mesa 1 occupied; new tables stack at 0, 0
        DemoRows::openAccount(db(), {.table = u"Mesa 1"_s, .idUser = 1, .persons = 2});
        db().execSQL(u"INSERT INTO tables(description) VALUES('Nueva A')"_s);
        db().execSQL(u"INSERT INTO tables(description) VALUES('Nueva B')"_s);
        FloorPage page;
        page.resize(1200, 800);
        page.build(FloorPlan::load(db()), false);
        // Panels are named PnTable followed by the table's id, which is how one is found among the
        // page's children.
        const auto *busy = page.findChild<TablePanel *>(u"PnTable1"_s);
        QVERIFY(busy);
        QCOMPARE(busy->tag(), quint16(1));
        QCOMPARE(busy->size(), QSize(80, 80));
        QCOMPARE(busy->pos(), storedPosition(1));
        QCOMPARE(busy->palette().color(QPalette::Window), QColor(0xFA, 0x80, 0x72));
        const auto *free = page.findChild<TablePanel *>(u"PnTable2"_s);
        QCOMPARE(free->palette().color(QPalette::Window), QColor(0x90, 0xEE, 0x90));

        // Panels follow the order of the ids, so the two tables just added are the last two.
        const TablePanel *a = page.panels().at(page.panels().size() - 2);
        const TablePanel *b = page.panels().last();
        QCOMPARE(a->pos(), QPoint(0, 0));
        QCOMPARE(b->pos(), QPoint(0, 0));
        // the later one lies above
        QCOMPARE(page.childAt(10, 10), b);

        // isHidden is asked instead of isVisible because the page itself was never shown, and
        // isVisible would be false for its children in any case.
        QVERIFY(page.PnButtonsTablesFisical->isHidden()); // not an administrator
        QVERIFY(page.LbNotExistsTables->isHidden());
        page.build(FloorPlan::load(db()), true);
        QVERIFY(!page.PnButtonsTablesFisical->isHidden());
    }

    void noTableShowsTheLabel()
    {
        db().execSQL(u"UPDATE tables SET isAvailable = false"_s);
        FloorPage page;
        page.build(FloorPlan::load(db()), true);
        QVERIFY(page.panels().isEmpty());
        QVERIFY(!page.LbNotExistsTables->isHidden());
        QCOMPARE(page.LbNotExistsTables->text(), u"No existen mesas"_s);
        // The toolbar stays hidden even for an administrator, as there is no table to rearrange.
        QVERIFY(page.PnButtonsTablesFisical->isHidden());
    }

    void rearrangingMovesPanelsOnlyOnTheFreeArea()
    {
        FloorPage page;
        page.resize(1200, 800);
        page.build(FloorPlan::load(db()), true);
        page.show();
        QSignalSpy clicks(&page, &FloorPage::tableClicked);
        TablePanel *panel = page.panels().first();

        // Outside rearranging, a click on a panel reaches the page's tableClicked signal with the
        // id of its table.
        QTest::mouseClick(panel, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(clicks.first().first().value<quint16>(), panel->tag());

        page.showToolbarFor(EditAction::Modify);
        QVERIFY(page.isPositioning());
        QCOMPARE(page.LbButtonsCaption->text(), u"     Modificando ubicación"_s);
        QCOMPARE(page.PnButtonsTablesFisical->width(), 300);
        // The toolbar stays against the right edge when it widens: on a page 1200 wide it starts
        // at 900, and 900 + 300 = 1200.
        QCOMPARE(page.PnButtonsTablesFisical->x() + 300, page.width());
        // The edit button gives way to save and cancel, so rearranging cannot be started twice.
        QVERIFY(page.BtnEditTablesFisical->isHidden());
        QVERIFY(!page.BtnSaveTablesFisical->isHidden() && !page.BtnCancelTablesFisical->isHidden());
        QVERIFY(panel->isAutomaticDrag());
        QCOMPARE(panel->cursor().shape(), Qt::SizeAllCursor);
        QVERIFY(panel->palette().color(QPalette::Window) != QColor(0x90, 0xEE, 0x90));

        // a click while rearranging takes no table
        QTest::mouseClick(panel, Qt::LeftButton);
        // Still the one click from before: the panel is now there to be dragged, so clicking must
        // not open its table.
        QCOMPARE(clicks.count(), 1);

        // the panel's top-left corner goes where the pointer is dropped
        QVERIFY(page.TabTablesFisicalDragDrop(panel, QPoint(300, 120)));
        QCOMPARE(panel->pos(), QPoint(300, 120));
        QVERIFY(!page.TabTablesFisicalDragDrop(&page, QPoint(10, 10))); // not a table
        // positions() reports where the panels are now. Nothing has been written yet; these values
        // are what savePositions would take.
        QCOMPARE(page.positions().first(), (FloorPlan::Position{panel->tag(), 300, 120}));

        // Cancelling folds the toolbar to the width of its edit button's strip and clears the
        // caption, and clicks may take tables again.
        page.showToolbarFor(EditAction::Cancel);
        QVERIFY(!page.isPositioning());
        QCOMPARE(page.PnButtonsTablesFisical->width(), 46);
        QVERIFY(page.LbButtonsCaption->text().isEmpty());
        QVERIFY(!page.BtnEditTablesFisical->isHidden());
    }

    // Drops as the toolkit delivers them to the page while a table is dragged:
    // only the free area takes it; a table never lands on or under another
    // table, on itself, on the toolbar or off the page.
    void dropsLandOnlyOnTheFreeArea_data()
    {
        // Names a point rather than giving it, because the coordinates depend on the page built in
        // the test, such as the place of the toolbar.
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("free area") << u"free"_s << true;
        QTest::newRow("on another table") << u"other"_s << false;
        QTest::newRow("partly under another table") << u"overlapping"_s << false;
        QTest::newRow("on itself") << u"itself"_s << false;
        QTest::newRow("on the toolbar") << u"toolbar"_s << false;
        QTest::newRow("off the page") << u"outside"_s << false;
    }

    void dropsLandOnlyOnTheFreeArea()
    {
        QFETCH(QString, where);
        QFETCH(bool, accepted);
        FloorPage page;
        page.resize(1200, 800);
        page.build(FloorPlan::load(db()), true);
        page.show();
        page.showToolbarFor(EditAction::Modify);
        TablePanel *table = page.panels().at(0);
        TablePanel *other = page.panels().at(1);
        // Moved to fixed places so that the points below do not depend on the demo layout: the
        // first panel covers x 20 to 99, the other x 400 to 479, both from y 300.
        table->move(20, 300);
        other->move(400, 300);
        const QPoint before = table->pos();
        // The "overlapping" point is 360, 260. The pointer is over free floor there, but an 80 by
        // 80 panel would reach 440, 340 and cover a corner of the other table. The "outside" point
        // starts at x 1190, so the panel would run to 1270 on a page 1200 wide. The whole panel
        // has to fit, not just the pointer.
        const QMap<QString, QPoint> points = {
            {u"free"_s, QPoint(700, 500)},
            {u"other"_s, other->geometry().center()},
            {u"overlapping"_s, other->pos() - QPoint(40, 40)},
            {u"itself"_s, table->geometry().center()},
            {u"toolbar"_s, page.PnButtonsTablesFisical->geometry().center()},
            {u"outside"_s, QPoint(page.width() - 10, 100 + page.PnButtonsTablesFisical->height())},
        };
        const QPoint at = points.value(where);

        QMimeData mime;
        // The drag carries the table's tag as decimal text, from which the page finds the panel to
        // move.
        mime.setData(u"application/x-velarmo-table"_s, QByteArray::number(table->tag()));
        // Enter, move and drop are sent in the order of a real drag. The events only point to the
        // mime data, so it has to outlive them.
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&page, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&page, &move);
        // The move already gives the answer, so the user sees a refusal before letting go.
        QCOMPARE(move.isAccepted(), accepted);
        QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&page, &drop);
        // The drop is checked on its own, because here it is delivered even after a refused move.
        QCOMPARE(drop.isAccepted(), accepted);
        // An accepted drop puts the panel's top-left corner at the point; a refused one leaves the
        // panel where it was.
        QCOMPARE(table->pos(), accepted ? at : before);
    }

    void positionsAreSavedTogetherOrNotAtAll()
    {
        const FloorPlan::Floor floor = FloorPlan::load(db());
        const quint16 first = floor.tables.at(0).id;
        const quint16 second = floor.tables.at(1).id;
        QVERIFY(FloorPlan::savePositions(db(), {{first, 300, 120}, {second, 410, 20}}));
        QCOMPARE(storedPosition(first), QPoint(300, 120));
        QCOMPARE(storedPosition(second), QPoint(410, 20));

        // one update the database refuses: none is kept
        db().execSQL(u"ALTER TABLE tables ADD CONSTRAINT ck_test_x CHECK (x < 5000)"_s);
        // Cleared so that the count at the end covers only the save that fails.
        messages().clear();
        // The first position is valid and the second breaks the limit with x = 6000. A save that
        // kept each update separately would leave the first table at 10, 10.
        QVERIFY(!FloorPlan::savePositions(db(), {{first, 10, 10}, {second, 6000, 10}}));
        QCOMPARE(storedPosition(first), QPoint(300, 120));
        QCOMPARE(storedPosition(second), QPoint(410, 20));
        // One message for the whole save, not one per table.
        QCOMPARE(messages().errors().size(), 1);
    }
};

// The panels and the page are widgets, so the tests need the QApplication this macro sets up.
QTEST_MAIN(TestFloorPlan)
#include "TestFloorPlan.moc"

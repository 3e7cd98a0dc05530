// The floor and the accounts of a table through the main window: taking a
// table under each opening rule, rearranging the floor, opening, cancelling
// and moving accounts. Demo database: Mesa 1-5 assigned to maria, 6-10 to jose.
#include "floor/FloorPage.h"
#include "floor/FloorSection.h"
#include "floor/ServiceModel.h"
#include "floor/UnInsertUpdateAccount.h"
#include "InstallationDefaults.h"
#include "ordering/AccountOpenPage.h"
#include "shell/LoginPage.h"
#include "shell/UnMain.h"
#include "support/DemoRows.h"
#include "support/RecordingMessages.h"
#include "support/StationUnderTest.h"
#include "support/WindowParts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// User ids as the demo database numbers them. openAccount() takes the id, while logIn() takes the
// name, so both forms have to point at the same person.
constexpr quint16 kMaria = 2;
constexpr quint16 kJose = 3;

} // namespace

// Drives a whole station the way a waiter does. Widgets are found by object name and clicked, then
// the result is read from three sides: the page shown, the ServiceModel, and the database. init()
// builds a new station for each test and each data row, so no test depends on rows or answers left
// by another.
class TestFloorSection : public QObject
{
    Q_OBJECT

private:
    // Collects the messages the window shows and supplies the answers to its yes/no questions. The
    // station works on this same object, so it is declared before m_station and therefore outlives
    // it.
    RecordingMessages m_messages;
    std::unique_ptr<StationUnderTest> m_station;

    // Needs a running station, so it may only be used between init() and cleanup().
    TFrMain &window() { return m_station->window(); }

    // Returns void because QVERIFY leaves the enclosing function with a plain return. The same
    // holds for clickTable().
    void logIn(const QString &user, const QString &password) { QVERIFY(m_station->logIn(user, password)); }

    int idOfTable(const QString &description) { return DemoRows::tableId(window().db(), description); }

    // Writes the account straight into the database without passing through the window, so a test
    // can prepare accounts of a user who is not the one logged in.
    int openAccount(const QString &table, const QString &alias, quint16 idUser)
    {
        return DemoRows::openAccount(window().db(), {.table = table, .alias = alias, .idUser = idUser});
    }

    // There is no WHERE, so the option is written to whatever rows config has.
    void setOption(int option) { window().db().execSQL(u"UPDATE config SET optionOpeningAccount = :o"_s, {option}); }

    // Clicks a table of the floor (the floor is rebuilt first, as on entering it).
    void clickTable(const QString &description)
    {
        // BtnTables is clicked only when another page is showing. On the floor itself that click
        // would end a pending change of table, and movingAnAccountToAnotherTable() relies on this
        // helper to finish one.
        if (int(window().currentPage()) != TFrMain::TabTablesFisical)
            part<QToolButton>(&window(), u"BtnTables"_s)->click();
        // The panel is looked up again on each call, because panels are thrown away when the floor
        // is left and built anew on return. A pointer kept from an earlier visit would dangle.
        const auto *panel = part<FloorPage>(&window(), u"TabTablesFisical"_s)->panel(quint16(idOfTable(description)));
        QVERIFY(panel);
        // panel() hands out a const pointer while mouseClick() needs a widget it can send events
        // to, hence the cast.
        QTest::mouseClick(const_cast<TablePanel *>(panel), Qt::LeftButton);
    }

    // Aliases in the order the selector lists them, so a comparison with this list checks the
    // order as well as the content.
    QStringList aliases()
    {
        QStringList list;
        const QComboBox *box = part<AccountOpenPage>(&window(), u"TabAccountOpen"_s)->CbAccountsOfTable;
        for (int i = 0; i < box->count(); ++i)
            list.append(box->itemText(i));
        return list;
    }

    // Asks the database and not the panel, whose state dates from the last time the floor was
    // built.
    bool isFree(const QString &table)
    {
        return window().db().queryValue(u"SELECT isFree FROM tables WHERE description = :d"_s, {table}).toBool();
    }

private slots:
    void init()
    {
        // Drops the messages and any unused answers of the previous test. It comes before the
        // station is created, so whatever is shown during start-up is already recorded in the
        // fresh object.
        m_messages = RecordingMessages();
        m_station = std::make_unique<StationUnderTest>(m_messages);
        // When init() fails, Qt Test skips the test function, so no test runs against a station
        // that did not start.
        QVERIFY(m_station->start());
    }

    void cleanup() { m_station.reset(); }

    void openingRules_data()
    {
        // The values in each row below must follow this order of columns, and openingRules()
        // fetches them by these names and types.
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("taken");
        // Mesa 2 carries an open account of jose; Mesa 3 is free; Mesa 7 is jose's
        QTest::newRow("0: anybody, anywhere") << 0 << u"maria"_s << u"1234"_s << u"Mesa 2"_s << true;
        QTest::newRow("1: a free table") << 1 << u"maria"_s << u"1234"_s << u"Mesa 3"_s << true;
        // Mesa 2 is assigned to maria, yet she is refused: under option 1 what counts is whose
        // account is open there.
        QTest::newRow("1: another's account") << 1 << u"maria"_s << u"1234"_s << u"Mesa 2"_s << false;
        // The reverse case: jose gets in through his own open account although the table is
        // assigned to maria.
        QTest::newRow("1: own account") << 1 << u"jose"_s << u"5678"_s << u"Mesa 2"_s << true;
        QTest::newRow("1: administrator")
            << 1 << u"admin"_s << QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD) << u"Mesa 2"_s << true;
        QTest::newRow("2: assigned table") << 2 << u"maria"_s << u"1234"_s << u"Mesa 3"_s << true;
        // Mesa 7 is free, which would be enough under option 1. Option 2 looks at the assigned
        // user, so maria is still refused.
        QTest::newRow("2: another's table") << 2 << u"maria"_s << u"1234"_s << u"Mesa 7"_s << false;
        // A table with no assigned user matches no waiter, so under option 2 only the
        // administrator of the next row can take it.
        QTest::newRow("2: unassigned, waiter") << 2 << u"jose"_s << u"5678"_s << u"Barra"_s << false;
        QTest::newRow("2: unassigned, administrator")
            << 2 << u"admin"_s << QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD) << u"Barra"_s << true;
    }

    void openingRules()
    {
        QFETCH(int, option);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, table);
        QFETCH(bool, taken);
        // The option and jose's account are in place before the login and the click, so the floor
        // is built with Mesa 2 already occupied.
        setOption(option);
        openAccount(u"Mesa 2"_s, u"cliente 1"_s, kJose);
        logIn(user, password);
        clickTable(table);
        if (taken) {
            QCOMPARE(int(window().currentPage()), int(TFrMain::TabAccountOpen));
            QCOMPARE(window().service().idTable(), quint16(idOfTable(table)));
            QCOMPARE(part<AccountOpenPage>(&window(), u"TabAccountOpen"_s)->BtnTableSelected->text(), table);
            // Also proves that logging in showed no message of its own, which the count of exactly
            // one in the other branch depends on.
            QVERIFY(m_messages.shown.isEmpty());
        } else {
            // A refusal leaves the user on the floor with a single message.
            QCOMPARE(int(window().currentPage()), int(TFrMain::TabTablesFisical));
            QCOMPARE(m_messages.shown.size(), 1);
            QCOMPARE(m_messages.shown.first().caption, u"Abrir mesa"_s);
            QCOMPARE(m_messages.shown.first().message, u"La mesa no es atendida por tu usuario"_s);
        }
    }

    void floorShowsCountAndAssignedUsers()
    {
        setOption(2);
        logIn(u"maria"_s, u"1234"_s);
        // The same condition a table must meet to appear on the floor: available and not deleted.
        const int tables =
            window().db().queryValue(u"SELECT COUNT(*) FROM tables WHERE isAvailable AND NOT isDeleted"_s).toInt();
        // Nothing is clicked before this, since the floor is the page shown after logging in.
        QCOMPARE(window().statusPanel(2), QString::number(tables) + u" mesas"_s);
        const auto *mesa1 = part<FloorPage>(&window(), u"TabTablesFisical"_s)->panel(quint16(idOfTable(u"Mesa 1"_s)));
        QCOMPARE(mesa1->text(), u"Mesa 1\n\r[maria]"_s);
        QVERIFY(part<FloorPage>(&window(), u"TabTablesFisical"_s)
                    ->PnButtonsTablesFisical->isHidden()); // not an administrator
    }

    // Four stages on one station, each starting from the place the previous one left: cancel,
    // refuse to leave, save, leave without saving. Reordering them changes the expected positions.
    void rearrangingTheFloor()
    {
        logIn(u"admin"_s, QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD));
        FloorPage *floor = part<FloorPage>(&window(), u"TabTablesFisical"_s);
        QVERIFY(!floor->PnButtonsTablesFisical->isHidden());
        const quint16 id = quint16(idOfTable(u"Mesa 1"_s));
        // Read before anything is moved, to have a reference for the cancelled move.
        const QVariant storedX = window().db().queryValue(u"SELECT x FROM tables WHERE id = :id"_s, {id});

        // moved, then cancelled: the stored place comes back
        floor->BtnEditTablesFisical->click();
        // Calls the drop handler directly instead of imitating a drag with the mouse. The result
        // tells whether the drop was accepted.
        QVERIFY(floor->TabTablesFisicalDragDrop(floor->panel(id), QPoint(300, 120)));
        floor->BtnCancelTablesFisical->click();
        QVERIFY(!floor->isPositioning());
        QCOMPARE(floor->panel(id)->x(), storedX.toInt());

        // moved, then leaving: "No" keeps the floor and the move
        floor->BtnEditTablesFisical->click();
        floor->TabTablesFisicalDragDrop(floor->panel(id), QPoint(300, 120));
        // The answer has to be queued before the click, because the question is asked while the
        // click is being handled.
        m_messages.yesNoAnswers = {false};
        part<QToolButton>(&window(), u"BtnMenu"_s)->click();
        QCOMPARE(m_messages.shown.last().caption, u"Salir sin guardar"_s);
        QCOMPARE(m_messages.shown.last().message, u"¿Estás segur@ de salir sin guardar?"_s);
        QCOMPARE(int(window().currentPage()), int(TFrMain::TabTablesFisical));
        QCOMPARE(floor->panel(id)->pos(), QPoint(300, 120));

        // saved
        floor->BtnSaveTablesFisical->click();
        QVERIFY(!floor->isPositioning());
        const TArrayOfVariant row = window().db().queryRow(u"SELECT x, y FROM tables WHERE id = :id"_s, {id});
        QCOMPARE(row.value(0).toInt(), 300);
        QCOMPARE(row.value(1).toInt(), 120);
        QCOMPARE(floor->panel(id)->pos(), QPoint(300, 120));

        // leaving after "Sí" discards the moves; the panels go once the switch is over
        floor->BtnEditTablesFisical->click();
        // (500, 500) differs from the saved place on purpose, so that finding (300, 120) at the
        // end proves this move was dropped.
        floor->TabTablesFisicalDragDrop(floor->panel(id), QPoint(500, 500));
        m_messages.yesNoAnswers = {true};
        part<QToolButton>(&window(), u"BtnMenu"_s)->click();
        QCOMPARE(int(window().currentPage()), int(TFrMain::TabAccountOpen));
        // The panels are removed from the event loop after the page switch, so the check must wait
        // and let events run.
        QTRY_VERIFY(floor->panels().isEmpty());
        QVERIFY(logText(&window()).contains(u"after cleanTablesFisical"_s));
        part<QToolButton>(&window(), u"BtnTables"_s)->click();
        // These panels are new ones built from the stored coordinates.
        QCOMPARE(floor->panel(id)->pos(), QPoint(300, 120));
    }

    void noTableSelectedShowsTheLabel()
    {
        logIn(u"maria"_s, u"1234"_s);
        // BtnMenu leads to the account page without a table having been taken, which clicking on
        // the floor cannot do.
        part<QToolButton>(&window(), u"BtnMenu"_s)->click();
        AccountOpenPage *page = part<AccountOpenPage>(&window(), u"TabAccountOpen"_s);
        // isHidden() reports the widget's own state. isVisible() would also be false just because
        // a parent is not on screen, and would prove less.
        QVERIFY(page->GbAccountOpen->isHidden());
        QVERIFY(page->PnMenu->isHidden());
        QCOMPARE(page->LbAnyAccount->text(), u"Ninguna mesa seleccionada"_s);
    }

    void accountsOfATable()
    {
        // "cliente 2" is left out so that the new account further down has a gap to fill.
        const int first = openAccount(u"Mesa 1"_s, u"cliente 1"_s, kMaria);
        const int third = openAccount(u"Mesa 1"_s, u"cliente 3"_s, kMaria);
        logIn(u"maria"_s, u"1234"_s);
        clickTable(u"Mesa 1"_s);
        AccountOpenPage *page = part<AccountOpenPage>(&window(), u"TabAccountOpen"_s);
        QCOMPARE(aliases(), (QStringList{u"cliente 1"_s, u"cliente 3"_s}));
        // Taking a table shows its first account without any choice by the user.
        QCOMPARE(window().service().idAccount(), first);
        QCOMPARE(window().service().account().id, first);
        QCOMPARE(page->BtnTableSelected->palette().color(QPalette::Button), QColor(0xFA, 0x80, 0x72));

        // picking the other alias shows that account
        page->CbAccountsOfTable->setCurrentIndex(1);
        emit page->CbAccountsOfTable->activated(1);
        QCOMPARE(window().service().idAccount(), third);

        // "Nueva" proposes the first free alias and the general settings'
        // service (the demo's "Comedor", not the first by name); accepting
        // opens and shows it
        QString proposed;
        // Filled inside the callback and compared after it. A QCOMPARE in the lambda would only
        // leave the lambda and let the test go on.
        QString service;
        // Registered before the click on BtnAddAccount, because the dialog opens during that click
        // and something must press BtnOk in it.
        whenShown<TFrInsertUpdateAccount>(u"FrInsertUpdateAccount"_s, [&](TFrInsertUpdateAccount *dialog) {
            proposed = dialog->EdAlias->text();
            service = dialog->CbServices->currentText();
            dialog->BtnOk->click();
        });
        page->BtnAddAccount->click();
        QCOMPARE(proposed, u"cliente 2"_s);
        QCOMPARE(service, u"Comedor"_s);
        // The new account stands last although its alias would sort in the middle: the selector
        // follows the order of opening.
        QCOMPARE(aliases(), (QStringList{u"cliente 1"_s, u"cliente 3"_s, u"cliente 2"_s}));
        QCOMPARE(page->CbAccountsOfTable->currentText(), u"cliente 2"_s);
        const int second = window().service().idAccount();
        QVERIFY(second > third);

        // "Cancelar" asks, deletes and shows the first remaining account
        m_messages.yesNoAnswers = {true};
        page->BtnDelAccountOpen->click();
        QCOMPARE(m_messages.shown.last().caption, u"Eliminar cuenta"_s);
        QCOMPARE(m_messages.shown.last().message, u"¿Estás segur@ de elimnar la cuenta seleccionada?"_s);
        QCOMPARE(aliases(), (QStringList{u"cliente 1"_s, u"cliente 3"_s}));
        // "cliente 2" was last in the list, and its neighbour was "cliente 3". The page goes back
        // to the first entry, not to the nearest one.
        QCOMPARE(window().service().idAccount(), first);

        // the last ones cancelled: only the selector row is left
        m_messages.yesNoAnswers = {true, true};
        // One answer is used per click. The first deletes "cliente 1", which brings up "cliente
        // 3", and the second deletes that.
        page->BtnDelAccountOpen->click();
        page->BtnDelAccountOpen->click();
        QVERIFY(aliases().isEmpty());
        // Unlike the page with no table selected, the group stays shown here, as it holds the row
        // from which a new account is opened.
        QVERIFY(!page->GbAccountOpen->isHidden());
        QVERIFY(page->PnAccountHeader->isHidden());
        QVERIFY(page->PnMenu->isHidden());
        // Zero stands for no account selected.
        QCOMPARE(window().service().idAccount(), 0);
        QVERIFY(isFree(u"Mesa 1"_s));
    }

    void movingAnAccountToAnotherTable()
    {
        openAccount(u"Mesa 1"_s, u"cliente 1"_s, kMaria);
        const int moving = openAccount(u"Mesa 1"_s, u"cliente 2"_s, kMaria);
        logIn(u"maria"_s, u"1234"_s);
        clickTable(u"Mesa 1"_s);
        AccountOpenPage *page = part<AccountOpenPage>(&window(), u"TabAccountOpen"_s);
        // The second account is picked so that the test can tell moving the account shown from
        // moving the first of the table.
        page->CbAccountsOfTable->setCurrentIndex(1);
        emit page->CbAccountsOfTable->activated(1);

        m_messages.yesNoAnswers = {true};
        page->BtnTableSelected->click();
        QCOMPARE(m_messages.shown.last().caption, u"Cambiar de mesa"_s);
        QCOMPARE(m_messages.shown.last().message, u"¿Estás segur@ que deseas cambiar de mesa al cliente?"_s);
        QCOMPARE(m_messages.shown.last().kind, u"ask yes"_s); // the move is the default answer
        QCOMPARE(int(window().currentPage()), int(TFrMain::TabTablesFisical));
        QVERIFY(window().service().isChangingTable());
        // the floor says what to do next
        FloorPage *floor = part<FloorPage>(&window(), u"TabTablesFisical"_s);
        QVERIFY(floor->PnChangingTable->isVisible());
        QCOMPARE(floor->LbChangingTable->text(), u"Toca la mesa de destino"_s);
        // The floor is already showing, so this is a bare click on the panel, and it completes the
        // move instead of merely taking Mesa 4.
        clickTable(u"Mesa 4"_s);
        QVERIFY(floor->PnChangingTable->isHidden());

        QCOMPARE(int(window().currentPage()), int(TFrMain::TabAccountOpen));
        QVERIFY(!window().service().isChangingTable());
        QCOMPARE(page->BtnTableSelected->text(), u"Mesa 4"_s);
        // The id is unchanged: the account itself was moved, not copied and deleted.
        QCOMPARE(window().service().idAccount(), moving);
        QCOMPARE(aliases(), QStringList{u"cliente 2"_s});
        QVERIFY(!isFree(u"Mesa 4"_s));
        QVERIFY(!isFree(u"Mesa 1"_s)); // cliente 1 is still there

        // "Cancelar" on the floor: the account stays and shows again
        m_messages.yesNoAnswers = {true};
        page->BtnTableSelected->click();
        QVERIFY(floor->PnChangingTable->isVisible());
        floor->BtnCancelChangingTable->click();
        QCOMPARE(int(window().currentPage()), int(TFrMain::TabAccountOpen));
        QVERIFY(!window().service().isChangingTable());
        QCOMPARE(page->BtnTableSelected->text(), u"Mesa 4"_s);
        QCOMPARE(window().service().idAccount(), moving);

        // choosing the floor again ends the move: a table taken then moves nothing
        m_messages.yesNoAnswers = {true};
        page->BtnTableSelected->click();
        // The floor is already the current page, so this click changes no page and only ends the
        // move.
        part<QToolButton>(&window(), u"BtnTables"_s)->click();
        QVERIFY(!window().service().isChangingTable());
        clickTable(u"Mesa 5"_s);
        // Had the move still been pending, the click on Mesa 5 would have carried the account
        // there and occupied it.
        QVERIFY(isFree(u"Mesa 5"_s));
        QVERIFY(!isFree(u"Mesa 4"_s));
    }

    // A table without accounts shows only its selector row, at the top of the
    // page, where the waiter looks for "Nueva".
    void aFreeTableShowsItsSelectorRowAtTheTop()
    {
        logIn(u"maria"_s, u"1234"_s);
        clickTable(u"Mesa 3"_s);
        auto *page = part<AccountOpenPage>(&window(), u"TabAccountOpen"_s);
        // Visibility depends on the whole chain of parents, so the test waits for the page switch
        // and the layout to settle.
        QTRY_VERIFY(page->PnTableSelected->isVisible());
        QVERIFY(!page->PnItemsOpen->isVisible());
        // mapTo() gives the position relative to the page, however deeply the row is nested.
        const int top = page->PnTableSelected->mapTo(page, QPoint(0, 0)).y();
        // The limit leaves room for margins, and the measured value is printed when the check
        // fails.
        QVERIFY2(top < 80, qPrintable(QString::number(top)));
    }

    void movingNeedsAnAccount()
    {
        logIn(u"maria"_s, u"1234"_s);
        clickTable(u"Mesa 1"_s);
        // Nothing was opened on Mesa 1 in this fresh database, so no account is selected. No
        // answer is queued, since a notice is expected and not a question.
        part<AccountOpenPage>(&window(), u"TabAccountOpen"_s)->BtnTableSelected->click();
        QCOMPARE(m_messages.shown.last().caption, u"Cambiar de mesa"_s);
        QCOMPARE(m_messages.shown.last().message, u"No se ha seleccionado una cuenta para cambiarla de mesa"_s);
        QCOMPARE(int(window().currentPage()), int(TFrMain::TabAccountOpen));
    }
};

// Creates a QApplication, which the widgets need. The .moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestFloorSection)
#include "TestFloorSection.moc"

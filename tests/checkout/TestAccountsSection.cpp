// "Cuentas" through the main window: the filters each user has, the grid's
// rows and colours, the selected account's panels, and the buttons per
// permission. Demo users: admin (administrator), maria 1234 (may cancel
// accounts and charge), jose 5678 (charges only).
#include "checkout/AccountsPage.h"
#include "checkout/AccountsSection.h"
#include "data/Database.h"
#include "data/Messages.h"
#include "data/RowValues.h"
#include "floor/ServiceModel.h"
#include "InstallationDefaults.h"
#include "shell/UnMain.h"
#include "support/DemoRows.h"
#include "support/RecordingMessages.h"
#include "support/RecordingPrinting.h"
#include "support/StationUnderTest.h"
#include "support/WindowParts.h"
#include "widgets/Grid.h"
#include "widgets/PagedGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The text must be one that Money::parse accepts, because the optional it returns is dereferenced
// without a check.
Money money(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

} // namespace

// Each case gets a new station and the same three accounts from init(), logs in through enter(),
// then acts on the page or its section and compares the grid, the status panels, the recorded
// messages and the database with what that user should get.
class TestAccountsSection : public QObject
{
    Q_OBJECT

private:
    // The station reports into this object: the cases read the questions from it and put the
    // answers into it. It is declared before m_station, so it is destroyed after the station that
    // uses it.
    RecordingMessages m_messages;
    std::unique_ptr<StationUnderTest> m_station;
    // today: maria's open account, then jose's charged by jose, then maria's
    // charged by jose
    qint32 m_open = 0;
    qint32 m_jose = 0;
    qint32 m_mariaCharged = 0;

    // The helpers below reach the database and the page through the station's window, so none of
    // them can be used before init() has started the station.
    TFrMain &window() { return m_station->window(); }
    Database &db() { return window().db(); }
    AccountsPage &page() { return *part<AccountsPage>(&window(), u"TabAccounts"_s); }
    AccountsSection &section() { return *part<AccountsSection>(&window(), u"AccountsSection"_s); }

    // Adds an account on table 2 with one article, opened secondsAgo by the user. A cashier of 0
    // leaves it open; any other id closes it as paid with 50 by way of pay 1, so prices above 50
    // would give a negative change. Returns the new id.
    qint32 account(int user, int secondsAgo, const char *price, int cashier)
    {
        const qint32 id = db().queryValue(u"INSERT INTO accounts (id_table, aliasName, id_user, dateOpen) VALUES "
                                          u"(2, 'cliente 1', :u, DATEADD(:s SECOND TO CURRENT_TIMESTAMP)) "
                                          u"RETURNING id"_s,
                                          {user, -secondsAgo})
                              .toInt();
        // The item goes in before the update below, which works out the change and the charged
        // amount from the account's total: with a price of 20, the change is 50 - 20 = 30.
        DemoRows::addItem(db(), {.idAccount = id, .idArticle = 1, .price = money(price)});
        if (cashier != 0) {
            db().execSQL(u"INSERT INTO account_waysPay (id_account, id_wayPay, amount) VALUES (:a, 1, 50)"_s, {id});
            db().execSQL(u"UPDATE accounts SET isOpen = FALSE, dateClose = CURRENT_TIMESTAMP, totalWaysPay = 50, "
                         u"change = 50 - total, charged = total, id_userCashed = :c WHERE id = :a"_s,
                         {cashier, id});
        }
        return id;
    }

    // Leaves the window on the accounts page, where each case starts. What a case changes directly
    // in the database before this call is already in the list when the page opens, as
    // waiterSeesHisOwn() needs.
    void enter(const QString &user, const QString &password)
    {
        QVERIFY(m_station->logIn(user, password));
        part<QToolButton>(&window(), u"BtnAccounts"_s)->click();
        QCOMPARE(int(window().currentPage()), int(TFrMain::TabAccounts));
    }

    // Ids in the order of the grid's rows, so that comparing two lists checks the order as well as
    // the contents.
    QList<qint32> listed()
    {
        QList<qint32> ids;
        for (const TAccount &a : section().model()->accounts())
            ids.append(a.id);
        return ids;
    }

    // The id must be among the rows listed under the present filters, since its row is looked up
    // in the section's model. Making the row current moves the selection as a click would.
    void select(qint32 id)
    {
        page().SgAccounts->setCurrentIndex(section().model()->index(section().model()->rowOf(id), 0));
    }

    // The colour of a cell away from its text and mark.
    QColor cellColour(int row, int column)
    {
        QTableView *grid = page().SgAccounts;
        const QRect cell = grid->visualRect(section().model()->index(row, column));
        // visualRect() is in the viewport's coordinates, so the viewport is grabbed and not the
        // whole table, whose header would shift the pixel. The cell has to be in the visible part
        // of the grid.
        return grid->viewport()->grab().toImage().pixelColor(cell.left() + 2, cell.top() + 2);
    }

private slots:
    void init()
    {
        m_messages = RecordingMessages();
        // The recorder is emptied before the new station gets it, so neither messages nor unused
        // answers of the previous case carry over.
        m_station = std::make_unique<StationUnderTest>(m_messages);
        QVERIFY(m_station->start());
        // Opened 30, 20 and 10 seconds ago, so the order by opening time is the order of creation.
        // The prices 10, 20 and 30 give a different sum for each combination the filters produce.
        m_open = account(2, 30, "10", 0);
        m_jose = account(3, 20, "20", 3);
        m_mariaCharged = account(2, 10, "30", 3);
    }

    void cleanup() { m_station.reset(); }

    // The rows show at once and the count and sum when their read in the
    // background returns ("Contando…" meanwhile); a new filter counts again,
    // and a section left stops counting and writes nothing more.
    void countedInTheBackground()
    {
        enter(u"admin"_s, QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD));
        QCOMPARE(listed(), (QList<qint32>{m_open, m_jose, m_mariaCharged}));
        // Read straight after entering, without waiting: the rows must be there while the count is
        // still under way. QTRY_COMPARE below then runs the event loop until the result arrives.
        QVERIFY(section().isCounting());
        QCOMPARE(window().statusPanel(2), u"Contando…"_s);
        QCOMPARE(window().statusPanel(3), QString());
        QTRY_COMPARE(window().statusPanel(2), u"3 cuentas"_s);

        page().CbUsersAccounts->setCurrentIndex(page().CbUsersAccounts->findText(u"jose"_s));
        QCOMPARE(window().statusPanel(2), u"Contando…"_s);
        // Jose's own 20 and maria's 30 that he charged make 50. Only the sum is waited for; the
        // count is compared at once after it, so both have to be written together.
        QTRY_COMPARE(window().statusPanel(3), u"Suma: $50.00"_s);
        QCOMPARE(window().statusPanel(2), u"2 cuentas"_s);

        // Choosing everybody again starts another count, which is still running when the floor
        // page is opened; that is the moment this part needs.
        page().CbUsersAccounts->setCurrentIndex(0);
        QVERIFY(section().isCounting());
        part<QToolButton>(&window(), u"BtnTables"_s)->click();
        QVERIFY(!section().isCounting());
        const QString floorStatus = window().statusPanel(2);
        // Gives a count that was not stopped time to come back and overwrite the floor's status
        // text; the text must still be the one read before the wait.
        QTest::qWait(300);
        QCOMPARE(window().statusPanel(2), floorStatus);
        QVERIFY(!section().summary());
        QVERIFY(m_messages.errors().isEmpty());
    }

    void administratorSeesEverybody()
    {
        RecordingPrinting printing({u"Tickets"_s});
        window().setPrinting(&printing);
        // The same name as in the list given to RecordingPrinting, so that the ticket printed
        // further down ends up in printing.documents.
        db().execSQL(u"UPDATE stations SET ticket = 'Tickets'"_s);
        enter(u"admin"_s, QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD));
        QCOMPARE(page().DtFirstAccounts->date(), QDate::currentDate());
        QCOMPARE(page().DtLastAccounts->date(), QDate::currentDate());
        QVERIFY(!page().CbUsersAccounts->isHidden());
        QVERIFY(!page().LbUsersAccounts->isHidden());
        QStringList users;
        for (int i = 0; i < page().CbUsersAccounts->count(); ++i)
            users << page().CbUsersAccounts->itemText(i);
        // Everybody comes first, then the users by name. The indexes 2 (jose) and 3 (maria) chosen
        // further down depend on this order.
        QCOMPARE(users, (QStringList{u"Todos"_s, u"admin"_s, u"jose"_s, u"maria"_s}));
        QCOMPARE(page().CbUsersAccounts->currentIndex(), 0);
        QCOMPARE(listed(), (QList<qint32>{m_open, m_jose, m_mariaCharged}));
        QTRY_COMPARE(window().statusPanel(2), u"3 cuentas"_s);
        QCOMPARE(window().statusPanel(3), u"Suma: $60.00"_s);
        const QHeaderView *header = page().SgAccounts->horizontalHeader();
        QCOMPARE(header->count(), 11);

        // the first row is selected: maria's open account
        QCOMPARE(section().selectedAccount().id, m_open);
        QVERIFY(!page().PnItemsAndPays->isHidden());
        QVERIFY(!page().BtnShowAccount->isHidden());
        QVERIFY(page().BtnReopenAccount->isHidden());
        QVERIFY(page().GbPays->isHidden());
        // The totals panel takes the salmon of the selected open row, and loses it once a charged
        // account is selected below.
        QCOMPARE(page().PnTotals->palette().color(QPalette::Window), QColor(0xFA, 0x80, 0x72));
        QCOMPARE(page().SgItems->rowCount(), 1);
        QCOMPARE(page().LbTotalClosed->text(), u"10.00"_s);
        // Selection and state together decide the colour, so both rows are read now and again
        // after the selection moves, which covers the four combinations.
        QCOMPARE(cellColour(0, 1), QColor(0xFA, 0x80, 0x72)); // open, selected: salmon
        QCOMPARE(cellColour(1, 1), QColor(0xF0, 0xFF, 0xF0)); // closed: honeydew

        select(m_jose);
        QVERIFY(page().BtnShowAccount->isHidden());
        QVERIFY(!page().BtnReopenAccount->isHidden());
        QVERIFY(!page().GbPays->isHidden());
        QCOMPARE(page().SgPays->rowCount(), 1);
        QCOMPARE(page().SgPays->item(0, 0)->text(), u"Efectivo"_s);
        // The figures come from account(): 50 paid for a price of 20, so 30 of change.
        QCOMPARE(page().SbPays[0]->text(), u"Suma 50.00"_s);
        QCOMPARE(page().SbPays[1]->text(), u"Cambio 30.00"_s);
        QVERIFY(page().PnTotals->palette().color(QPalette::Window) != QColor(0xFA, 0x80, 0x72));
        QCOMPARE(cellColour(0, 1), QColor(0xFF, 0xF0, 0xF5)); // open: lavender blush
        QCOMPARE(cellColour(1, 1), QColor(0x90, 0xEE, 0x90)); // closed, selected: light green

        page().BtnPrintAccount->click();
        QCOMPARE(printing.documents.size(), 1);
        // The printed document has to name the way of pay, which shows that it was made from the
        // charged account now selected.
        QVERIFY(printing.documents.last()->allTexts().contains(u"Efectivo"_s));

        // maria: what she opened or charged
        page().CbUsersAccounts->setCurrentIndex(3);
        // Maria opened both, though jose charged the second. That same account is in his list
        // below too, so the filter matches either the opener or the cashier.
        QCOMPARE(listed(), (QList<qint32>{m_open, m_mariaCharged}));
        QTRY_COMPARE(window().statusPanel(2), u"2 cuentas"_s);
        // jose charged maria's second account
        page().CbUsersAccounts->setCurrentIndex(2);
        QCOMPARE(listed(), (QList<qint32>{m_jose, m_mariaCharged}));

        // days with nothing
        page().DtFirstAccounts->setDate(QDate(2001, 1, 1));
        // The list is compared only after both dates are set: with the first alone, the range
        // would still run up to today and hold accounts.
        page().DtLastAccounts->setDate(QDate(2001, 1, 31));
        QCOMPARE(listed(), QList<qint32>{});
        QTRY_COMPARE(window().statusPanel(2), u"0 cuentas"_s);
        QCOMPARE(window().statusPanel(3), u"Suma: $0.00"_s);
        // With no row there is no selected account, so its panels and its buttons must all go, and
        // not keep showing the last account.
        QVERIFY(page().PnItemsAndPays->isHidden());
        QVERIFY(page().PnBtnsPrintDelAccount->isHidden());
        QVERIFY(page().BtnShowAccount->isHidden());
        QVERIFY(page().BtnReopenAccount->isHidden());
        // The window keeps a pointer to a local of this case and lives on until cleanup(), so the
        // pointer is taken back before the local is destroyed.
        window().setPrinting(nullptr);
    }

    // A waiter has no user filter to choose: he sees what he opened or
    // charged, "1 cuenta" when it is one.
    void waiterSeesHisOwn()
    {
        // Without this account jose has only his own left, which gives the singular "1 cuenta" and
        // a sum of 20.
        db().execSQL(u"DELETE FROM accounts WHERE id = :a"_s, {m_mariaCharged});
        enter(u"jose"_s, u"5678"_s);
        QVERIFY(page().CbUsersAccounts->isHidden());
        QVERIFY(page().LbUsersAccounts->isHidden());
        QCOMPARE(page().CbUsersAccounts->currentText(), u"jose"_s);
        QCOMPARE(listed(), QList<qint32>{m_jose});
        QTRY_COMPARE(window().statusPanel(2), u"1 cuenta"_s);
        QCOMPARE(window().statusPanel(3), u"Suma: $20.00"_s);
        // not an administrator: no reopening, and a charged account stays
        QVERIFY(page().BtnReopenAccount->isHidden());
        QVERIFY(page().BtnDelAccount->isHidden());
        QVERIFY(!page().BtnPrintAccount->isHidden());
        // The buttons are hidden, so the handlers are called directly: the section itself has to
        // refuse. No message may be recorded either, which means it refuses before asking.
        section().BtnReopenAccountClick();
        section().BtnDelAccountClick();
        QCOMPARE(db().queryValue(u"SELECT isOpen FROM accounts WHERE id = :a"_s, {m_jose}).toBool(), false);
        QVERIFY(m_messages.shown.isEmpty());
    }

    // "Eliminar": asked first (the account is feminine); maria may delete an
    // open account, not a charged one.
    void deletingAsksFirst()
    {
        enter(u"maria"_s, u"1234"_s);
        QCOMPARE(section().selectedAccount().id, m_open);
        QVERIFY(!page().BtnDelAccount->isHidden());
        // Answers are used in order: the first click is refused and must leave both accounts
        // listed, the second is accepted and deletes.
        m_messages.yesNoAnswers = {false, true};
        page().BtnDelAccount->click();
        QCOMPARE(m_messages.shown.last().kind, u"ask"_s);
        QCOMPARE(m_messages.shown.last().caption, u"Eliminar cuenta"_s);
        QCOMPARE(m_messages.shown.last().message, u"¿Estás segur@ de elimnar la cuenta seleccionada?"_s);
        QCOMPARE(listed(), (QList<qint32>{m_open, m_mariaCharged}));
        page().BtnDelAccount->click();
        // Maria's account charged by jose moves up and becomes the selected one, which is why the
        // button is hidden afterwards.
        QCOMPARE(listed(), QList<qint32>{m_mariaCharged});
        QCOMPARE(db().queryValue(u"SELECT COUNT(*) FROM accounts WHERE id = :a"_s, {m_open}).toInt(), 0);
        QVERIFY(page().BtnDelAccount->isHidden()); // charged: administrators only
    }

    // "Mostrar" an open account and "Reabrir" a charged one land in
    // "Cuenta y menú" with it shown.
    void showAndReopen()
    {
        enter(u"admin"_s, QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD));
        page().BtnShowAccount->click();
        QCOMPARE(int(window().currentPage()), int(TFrMain::TabAccountOpen));
        QCOMPARE(window().service().idAccount(), m_open);

        part<QToolButton>(&window(), u"BtnAccounts"_s)->click();
        select(m_jose);
        // No, then yes: after the first click the account must still be closed, and only the
        // second reopens it.
        m_messages.yesNoAnswers = {false, true};
        page().BtnReopenAccount->click();
        QCOMPARE(m_messages.shown.last().caption, u"Reabrir cuenta"_s);
        QCOMPARE(
            m_messages.shown.last().message,
            u"¿Estás segur@ de reabrir la cuenta?\r\n(Se eliminarán los pagos recibidos y el usuario que cobró)"_s);
        QCOMPARE(db().queryValue(u"SELECT isOpen FROM accounts WHERE id = :a"_s, {m_jose}).toBool(), false);
        page().BtnReopenAccount->click();
        QCOMPARE(db().queryValue(u"SELECT isOpen FROM accounts WHERE id = :a"_s, {m_jose}).toBool(), true);
        // Reopening also deletes the payments, as the question warns; the account had one before.
        QCOMPARE(db().queryValue(u"SELECT COUNT(*) FROM account_waysPay WHERE id_account = :a"_s, {m_jose}).toInt(), 0);
        QCOMPARE(int(window().currentPage()), int(TFrMain::TabAccountOpen));
        QCOMPARE(window().service().idAccount(), m_jose);
        // account() puts all three on table 2, but maria's second is charged and so is not among
        // the table's open accounts.
        QCOMPARE(window().service().accounts().size(), 2); // with maria's open one on the same table
    }
};

// QTEST_MAIN creates a QApplication, which the widgets and the grab in cellColour() need. The moc
// file is included after it because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestAccountsSection)
#include "TestAccountsSection.moc"

// "Cocina" and "Bar" through the main window: one section over each table,
// the filters each user has, the status texts, the enabling of "Volver a
// pedir", cancelling and deleting with their confirmations, and a request
// the kitchen never got. Demo users: admin (administrator), maria 1234, jose 5678.
#include "data/Database.h"
#include "InstallationDefaults.h"
#include "requests/RequestsPage.h"
#include "requests/RequestsSection.h"
#include "shell/UnMain.h"
#include "support/DemoRows.h"
#include "support/RecordingMessages.h"
#include "support/RecordingPrinting.h"
#include "support/StationUnderTest.h"
#include "support/WindowParts.h"
#include "widgets/DaysUserFilter.h"
#include "widgets/Grid.h"
#include "widgets/PagedGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// Each test gets a new station with its main window and the same six requests, written straight
// into the tables: three for the kitchen and three for the bar. A test logs a user in, opens a
// section with its button, and works the real widgets, found by object name. Results are read from
// the section's model, the status panels, the recorded messages and printing, and the database.
class TestRequestsSection : public QObject
{
    Q_OBJECT

private:
    // Declared before m_station, which is built on it, so that it is destroyed after it. The tests
    // put the answers to coming questions here and read back what was shown.
    RecordingMessages m_messages;
    std::unique_ptr<StationUnderTest> m_station;
    qint32 m_account = 0;
    // kitchen: maria's with two items, jose's, maria's cancelled
    qint32 m_maria = 0;
    qint32 m_jose = 0;
    qint32 m_canceled = 0;

    TFrMain &window() { return m_station->window(); }
    Database &db() { return window().db(); }
    RequestsPage &kitchen() { return *part<RequestsPage>(&window(), u"TabKitchen"_s); }
    RequestsSection &kitchenSection() { return *part<RequestsSection>(&window(), u"KitchenSection"_s); }
    int count(const QString &sql, const QVariantList &params) { return db().queryValue(sql, params).toInt(); }

    // Stores a request with its items directly, already marked as printed, without going through
    // SendRequests. The table name is placed into the SQL text, since a name cannot be bound as a
    // parameter; with "bar" it yields bar, id_bar and bar_items.
    qint32 request(const QString &table, int user, int items, bool canceled)
    {
        const qint32 id =
            db().queryValue(u"INSERT INTO %1 (id_account, id_user, isCanceled, isPrinted) VALUES (:a, :u, :c, TRUE) "
                            u"RETURNING id"_s.arg(table),
                            {m_account, user, canceled})
                .toInt();
        for (int i = 0; i < items; ++i) {
            // Articles are numbered from 1, so a request of two items holds articles 1 and 2.
            const qint32 item = DemoRows::addItem(db(), {.idAccount = m_account,
                                                         .idArticle = quint16(1 + i),
                                                         .price = Money::fromInt(10),
                                                         .isBar = table == u"bar"_s});
            db().execSQL(u"UPDATE account_items SET id_%1 = :r WHERE id = :i"_s.arg(table), {id, item});
            db().execSQL(u"INSERT INTO %1_items (id_%1, id_accountItem) VALUES (:r, :i)"_s.arg(table), {id, item});
        }
        return id;
    }

    // Logging in comes before the click, because what the section lists and which buttons it
    // offers depend on the user.
    void enter(const QString &user, const QString &password, const QString &button)
    {
        QVERIFY(m_station->logIn(user, password));
        part<QToolButton>(&window(), button)->click();
    }

    // The ids in the order of the model's rows, so a comparison checks the order as well as the
    // content.
    QList<qint32> listed(const RequestsSection &section)
    {
        QList<qint32> ids;
        for (const RequestsHistory::Request &r : section.model()->requests())
            ids.append(r.request.id);
        return ids;
    }

    // Changes the current row as a click on it would, which refreshes the items, the status text
    // and the buttons. The id must be among the rows listed.
    void select(qint32 id)
    {
        kitchen().SgRequests->setCurrentIndex(kitchenSection().model()->index(kitchenSection().model()->rowOf(id), 0));
    }

private slots:
    void init()
    {
        // Starts with no messages shown and no answers waiting from the test before.
        m_messages = RecordingMessages();
        m_station = std::make_unique<StationUnderTest>(m_messages);
        QVERIFY(m_station->start());
        m_account = DemoRows::openAccount(db(), {.persons = 2});
        // Stored in this order, so the ids rise and the administrator's list reads maria's,
        // jose's, cancelled.
        m_maria = request(u"kitchen"_s, 2, 2, false);
        m_jose = request(u"kitchen"_s, 3, 1, false);
        m_canceled = request(u"kitchen"_s, 2, 1, true);
        for (int i = 0; i < 3; ++i)
            request(u"bar"_s, 3, 1, false);
    }

    void cleanup() { m_station.reset(); }

    void administratorSeesEverybody()
    {
        RecordingPrinting printing({u"Cocina"_s, u"Barra"_s});
        // The window keeps a pointer to this local object, so the test hands back nullptr at its
        // end, before the object goes out of scope.
        window().setPrinting(&printing);
        db().execSQL(u"UPDATE stations SET kitchen = 'Cocina', bar = 'Barra'"_s);
        enter(u"admin"_s, QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD), u"BtnKitchen"_s);
        QCOMPARE(int(window().currentPage()), int(TFrMain::TabKitchen));
        QVERIFY(!kitchen().Filter->CbUsers->isHidden());
        QCOMPARE(kitchen().Filter->CbUsers->objectName(), u"CbUsersKitchen"_s);
        QCOMPARE(kitchen().Filter->DtFirst->date(), QDate::currentDate());
        QCOMPARE(listed(kitchenSection()), (QList<qint32>{m_maria, m_jose, m_canceled}));
        // The status text may arrive after the list, so this waits for it while events are
        // processed.
        QTRY_COMPARE(window().statusPanel(2), u"3 pedidos a COCINA"_s);
        // The first row is selected on opening: maria's request, with its two items.
        QCOMPARE(window().statusPanel(3), u"2 artículos del pedido"_s);
        QCOMPARE(kitchen().SgItems->rowCount(), 2);
        QVERIFY(!kitchen().BtnDel->isHidden());
        QVERIFY(kitchen().BtnPrint->isEnabled());
        QVERIFY(logText(&window()).contains(u"_loadRequestKitchen()"_s));

        select(m_canceled);
        // A cancelled request cannot be sent again, so the button is disabled, though not hidden
        // as it is when the list is empty.
        QVERIFY(!kitchen().BtnPrint->isEnabled());
        QCOMPARE(window().statusPanel(3), u"1 artículo del pedido"_s);
        select(m_jose);
        QVERIFY(kitchen().BtnPrint->isEnabled());

        kitchen().BtnPrint->click();
        QCOMPARE(printing.documents.size(), 1);
        QVERIFY(printing.documents.last()->allTexts().contains(u"REENVIADO"_s));

        // cancelling asks first
        m_messages.yesNoAnswers = {false, true};
        // The answers are used in order. This click gets the no and must leave the request as it
        // was; the next one gets the yes and cancels it.
        kitchen().BtnCancel->click();
        QCOMPARE(m_messages.shown.last().caption, u"Cancelar pedido"_s);
        QCOMPARE(m_messages.shown.last().message, u"¿Estás segur@ de enviar la cancelación del pedido?"_s);
        QCOMPARE(count(u"SELECT IIF(isCanceled, 1, 0) FROM kitchen WHERE id = :id"_s, {m_jose}), 0);
        kitchen().BtnCancel->click();
        QCOMPARE(count(u"SELECT IIF(isCanceled, 1, 0) FROM kitchen WHERE id = :id"_s, {m_jose}), 1);
        QVERIFY(printing.documents.last()->allTexts().contains(u"CANCELACION"_s));
        // The selection stays on the cancelled request, which is why the delete below acts on
        // jose's without selecting it again.
        QCOMPARE(kitchenSection().selectedRequest().request.id, m_jose);
        QVERIFY(!kitchen().BtnPrint->isEnabled());

        // deleting asks first (the request is masculine)
        m_messages.yesNoAnswers = {true};
        kitchen().BtnDel->click();
        QCOMPARE(m_messages.shown.last().message, u"¿Estás segur@ de elimnar el pedido seleccionado?"_s);
        QCOMPARE(listed(kitchenSection()), (QList<qint32>{m_maria, m_canceled}));

        // one user's, then days with nothing
        kitchen().Filter->CbUsers->setCurrentIndex(kitchen().Filter->CbUsers->findText(u"jose"_s));
        // Jose's only kitchen request has just been deleted, so filtering by him leaves nothing.
        // With no request to act on, the three buttons are hidden and the items and their status
        // text are emptied.
        QCOMPARE(listed(kitchenSection()), QList<qint32>{});
        QTRY_COMPARE(window().statusPanel(2), u"0 pedidos a COCINA"_s);
        QCOMPARE(window().statusPanel(3), QString());
        QVERIFY(kitchen().BtnPrint->isHidden());
        QVERIFY(kitchen().BtnCancel->isHidden());
        QVERIFY(kitchen().BtnDel->isHidden());
        QCOMPARE(kitchen().SgItems->rowCount(), 0);

        part<QToolButton>(&window(), u"BtnBar"_s)->click();
        QCOMPARE(int(window().currentPage()), int(TFrMain::TabBar));
        // The bar counts its own table: the three requests from init, untouched by what was done
        // in the kitchen.
        QTRY_COMPARE(window().statusPanel(2), u"3 pedidos al BAR"_s);
        window().setPrinting(nullptr);
    }

    // A waiter sees only the requests he sent, and cannot delete them.
    void waiterSeesHisOwn()
    {
        enter(u"maria"_s, u"1234"_s, u"BtnKitchen"_s);
        QVERIFY(kitchen().Filter->CbUsers->isHidden());
        QVERIFY(kitchen().Filter->LbUsers->isHidden());
        // Jose's request is left out without any filter being chosen, since the waiter has no user
        // list to choose from.
        QCOMPARE(listed(kitchenSection()), (QList<qint32>{m_maria, m_canceled}));
        QTRY_COMPARE(window().statusPanel(2), u"2 pedidos a COCINA"_s);
        QVERIFY(kitchen().BtnDel->isHidden());
        QVERIFY(!kitchen().BtnCancel->isHidden());
        // The button is hidden, so its handler is called directly: the refusal must be in the
        // handler as well, and the row must still be there.
        kitchenSection().BtnDelClick();
        QCOMPARE(count(u"SELECT COUNT(*) FROM kitchen WHERE id = :id"_s, {m_maria}), 1);
    }

    // A request its station stored and never printed stands out, and "Volver
    // a pedir" sends it as it was meant to go the first time.
    void unprintedRequest()
    {
        RecordingPrinting printing({u"Cocina"_s, u"Barra"_s});
        window().setPrinting(&printing);
        db().execSQL(u"UPDATE stations SET kitchen = 'Cocina', bar = 'Barra'"_s);
        // Changed before logging in, so the section finds the request unprinted when it first
        // loads.
        db().execSQL(u"UPDATE kitchen SET isPrinted = FALSE WHERE id = :id"_s, {m_maria});
        enter(u"maria"_s, u"1234"_s, u"BtnKitchen"_s);
        const QModelIndex first = kitchenSection().model()->index(0, 0);
        QCOMPARE(first.data(RequestsHistory::Model::IsPrintedRole).toBool(), false);
        QVERIFY(!first.data(Qt::ToolTipRole).toString().isEmpty());
        // The second row is the cancelled request, which was printed and keeps the plain white;
        // the unprinted one above must differ from it.
        QCOMPARE(kitchen().SgRequests->rowColour(kitchenSection().model()->index(1, 0), false), QColor(Qt::white));
        QVERIFY(kitchen().SgRequests->rowColour(first, false) != QColor(Qt::white));
        kitchen().BtnPrint->click();
        QCOMPARE(printing.documents.size(), 1);
        QVERIFY(!printing.documents.last()->allTexts().contains(u"REENVIADO"_s));
        // The index is asked for again, because a QModelIndex is not meant to be kept across
        // changes to its model and sending updates the list.
        QCOMPARE(kitchenSection().model()->index(0, 0).data(RequestsHistory::Model::IsPrintedRole).toBool(), true);
        window().setPrinting(nullptr);
    }
};

QTEST_MAIN(TestRequestsSection)
#include "TestRequestsSection.moc"

// The clients: the core and the clients window against the demo database
// (Publico and four clients): the search by name or phone, the name check,
// deletion kept for administrators and never of Publico, and attaching a
// client to an open account from the account's "Buscar".
#include "admin/Clients.h"
#include "admin/UnClients.h"
#include "data/AccountLock.h"
#include "data/Database.h"
#include "data/Session.h"
#include "floor/ServiceModel.h"
#include "ordering/AccountOpenPage.h"
#include "ordering/AccountSection.h"
#include "shell/UnMain.h"
#include "support/DemoRows.h"
#include "support/EditorFixture.h"
#include "support/StationUnderTest.h"
#include "support/WindowParts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestClients : public QObject, private EditorFixture<TFrClients>
{
    Q_OBJECT

public:
    TestClients() : EditorFixture([this] { return std::make_unique<TFrClients>(db(), messages(), m_session); }) {}

private:
    TSession m_session;

    // The window, shown from the menu unless open() showed it otherwise (its
    // own, and so its own select(): the mode is set before every show).
    TFrClients &window()
    {
        if (!madeWindow().isVisible())
            open(TFrClients::Mode::Menu);
        return madeWindow();
    }
    void open(TFrClients::Mode mode, qint32 idAccount = 0)
    {
        madeWindow().setMode(mode, idAccount);
        madeWindow().show();
    }
    QStringList listed()
    {
        QStringList names;
        for (int row = 0; row < window().SgList->rowCount(); ++row)
            names.append(window().SgList->item(row, 0)->text());
        return names;
    }
    void search(const QString &text)
    {
        window().EdSearch->setText(text);
        window().EdSearchChange();
        if (window().TmLoadList->isActive())
            window().TmLoadListTimer();
    }
    void select(const QString &name) { QVERIFY(selectRow(window().SgList, name)); }
    qint32 idOf(const QString &name)
    {
        return db().queryValue(u"SELECT id FROM clients WHERE clientName = :n AND NOT isDeleted"_s, {name}).toInt();
    }
    qint32 clientOfAccount(qint32 idAccount)
    {
        return db().queryValue(u"SELECT id_client FROM accounts WHERE id = :id"_s, {idAccount}).toInt();
    }

private slots:
    void init()
    {
        startEditor();
        m_session = TSession();
        m_session.idUser = 1;
        m_session.isAdmin = true;
    }
    void cleanup() { endEditor(); }

    // The list by name with the phone, the count caption, and the search over
    // name and phone: letter case ignored, blanks around the text dropped.
    void listAndSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("everyone") << QString()
                                  << QStringList{u"Familia Hernández"_s, u"Lucía Ibáñez"_s, u"Oficinas Jalisco SA"_s,
                                                 u"Publico"_s, u"Ricardo Muñoz"_s};
        QTest::newRow("part of a name, any case") << u"jalisco"_s << QStringList{u"Oficinas Jalisco SA"_s};
        QTest::newRow("part of a phone") << u"3630"_s << QStringList{u"Oficinas Jalisco SA"_s};
        QTest::newRow("blanks around") << u"  3630 "_s << QStringList{u"Oficinas Jalisco SA"_s};
        QTest::newRow("in two names") << u"EZ"_s << QStringList{u"Familia Hernández"_s, u"Lucía Ibáñez"_s};
        QTest::newRow("nobody") << u"zzz"_s << QStringList{};
    }
    void listAndSearch()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        window();
        QCOMPARE(window().windowTitle(), u"Clientes"_s);
        search(text);
        QCOMPARE(listed(), names);
        QCOMPARE(window().SbList->text(),
                 u"%1 cliente%2"_s.arg(names.size()).arg(names.size() == 1 ? QString() : u"s"_s));
        QCOMPARE(window().BtnEdit->isVisible(), !names.isEmpty());
        if (!names.isEmpty()) {
            QCOMPARE(window().EdClientName->text(), names.first());
            QCOMPARE(window().SgList->item(0, 1)->text(), window().EdPhone->text());
        }
        QVERIFY(!window().PnBtnExport->isVisible()); // never from the menu
    }

    // The name check: trimmed and written back, empty refused, a listed
    // client's name refused, a deleted client's name free again; the
    // refusal over the window with the focus in the name.
    void nameCheck_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << true << QString() << u"Nombre vacío."_s;
        QTest::newRow("blanks") << true << u"   "_s << u"Nombre vacío."_s;
        QTest::newRow("a listed client's") << true << u"Lucía Ibáñez"_s << u"El cliente ya existe."_s;
        QTest::newRow("a listed client's, blanks around") << true << u" Lucía Ibáñez  "_s << u"El cliente ya existe."_s;
        QTest::newRow("a deleted client's") << true << u"Ricardo Muñoz"_s << QString();
        QTest::newRow("new") << true << u"  Taller Gómez "_s << QString();
        QTest::newRow("its own, modifying") << false << u"Familia Hernández"_s << QString();
        QTest::newRow("another's, modifying") << false << u"Publico"_s << u"El cliente ya existe."_s;
    }
    void nameCheck()
    {
        QFETCH(bool, adding);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        db().execSQL(u"UPDATE clients SET isDeleted = true WHERE clientName = 'Ricardo Muñoz'"_s);
        window();
        select(u"Familia Hernández"_s);
        (adding ? window().BtnAdd : window().BtnEdit)->click();
        QCOMPARE(window().SbFields->text(), adding ? u"Agregando cliente."_s : u"Modificando cliente."_s);
        QCOMPARE(window().focusWidget(), window().EdClientName);
        window().EdClientName->setText(typed);
        window().EdPhone->setText(u"33 1111 2222"_s);
        window().EdPhone->setFocus();
        window().BtnSave->click();
        if (message.isEmpty()) {
            QVERIFY(messages().popups().isEmpty());
            QVERIFY(!window().state().isEditing());
            const qint32 id = idOf(typed.trimmed());
            QVERIFY(id > 0);
            QCOMPARE(db().queryValue(u"SELECT phone FROM clients WHERE id = :id"_s, {id}).toString(),
                     u"33 1111 2222"_s);
            QCOMPARE(window().EdClientName->text(), typed.trimmed()); // the saved client stays shown
            QCOMPARE(window().SbFields->text(), u"Observando cliente."_s);
            QCOMPARE(window().focusWidget(), window().EdSearch);
        } else {
            QCOMPARE(messages().popups(), QStringList{message});
            QCOMPARE(window().EdClientName->text(), typed.trimmed());
            QCOMPARE(window().focusWidget(), window().EdClientName);
            QVERIFY(window().state().isEditing());
        }
        QCOMPARE(db().queryValue(u"SELECT COUNT(*) FROM clients WHERE NOT isDeleted"_s).toInt(),
                 message.isEmpty() && adding ? 5 : 4);
    }

    // Every column is stored and read back; Cancel shows what is stored.
    void addAndModify()
    {
        window();
        window().BtnAdd->click();
        window().EdClientName->setText(u"Taller Gómez"_s);
        window().EdStreetAndNumber->setText(u"Av. Vallarta 3300"_s);
        window().EdCross1->setText(u"Niños Héroes"_s);
        window().EdCross2->setText(u"Unión"_s);
        window().EdSuburb->setText(u"Vallarta Poniente"_s);
        window().EdPhone->setText(u"33 3121 0000"_s);
        window().BtnSave->click();
        const qint32 id = idOf(u"Taller Gómez"_s);
        QCOMPARE(Clients::load(db(), u"Gómez"_s).value(0).toString(),
                 u"TClient: {\"id\": %1, \"clientName\": \"Taller Gómez\", \"streetAndNumber\": \"Av. Vallarta "
                 u"3300\", \"cross1\": \"Niños Héroes\", \"cross2\": \"Unión\", \"suburb\": \"Vallarta Poniente\", "
                 u"\"phone\": \"33 3121 0000\", \"isDeleted\": False}"_s.arg(id));
        QCOMPARE(window().SbList->text(), u"6 clientes"_s);

        window().BtnEdit->click();
        window().EdSuburb->setText(u"Providencia"_s);
        window().BtnCancel->click();
        QCOMPARE(window().EdSuburb->text(), u"Vallarta Poniente"_s);
        window().BtnEdit->click();
        window().EdSuburb->setText(u"Providencia"_s);
        window().BtnSave->click();
        QCOMPARE(Clients::load(db(), u"Gómez"_s).value(0).suburb, u"Providencia"_s);
        QCOMPARE(window().EdClientName->text(), u"Taller Gómez"_s);
    }

    // A search typed just before "Modificar" or "Agregar" (its second not
    // over yet) does not reload the list under the edit: the fields keep
    // what is typed, the save goes to the client chosen (or adds one), and
    // the search is shown once the edit ends.
    void searchTypedJustBeforeAnEdit_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<bool>("saving");
        QTest::newRow("modify, save") << false << true;
        QTest::newRow("modify, cancel") << false << false;
        QTest::newRow("add, save") << true << true;
        QTest::newRow("add, cancel") << true << false;
    }
    void searchTypedJustBeforeAnEdit()
    {
        QFETCH(bool, adding);
        QFETCH(bool, saving);
        window();
        select(u"Lucía Ibáñez"_s);
        const qint32 lucia = idOf(u"Lucía Ibáñez"_s);
        QTest::keyClicks(window().EdSearch, u"Oficinas"_s);
        QVERIFY(window().TmLoadList->isActive());
        (adding ? window().BtnAdd : window().BtnEdit)->click();
        QCOMPARE(window().EdClientName->text(), adding ? QString() : u"Lucía Ibáñez"_s);
        window().EdClientName->setText(adding ? u"Taller Gómez"_s : u"Lucía Ibáñez Rul"_s);
        window().EdPhone->setText(u"33 1111 2222"_s);
        QTest::qWait(1300); // the search's second passes during the edit
        QCOMPARE(window().EdClientName->text(), adding ? u"Taller Gómez"_s : u"Lucía Ibáñez Rul"_s);
        QCOMPARE(window().EdPhone->text(), u"33 1111 2222"_s);
        QVERIFY(window().state().isEditing());
        QCOMPARE(window().state().idCurrent, adding ? 0 : lucia);
        (saving ? window().BtnSave : window().BtnCancel)->click();
        QVERIFY(messages().shown.isEmpty());
        QVERIFY(!window().TmLoadList->isActive());
        QCOMPARE(db().queryValue(u"SELECT phone FROM clients WHERE id = :id"_s,
                                 {idOf(u"Oficinas Jalisco SA"_s)}).toString(),
                 u"33 3630 1200"_s);
        if (adding)
            QCOMPARE(idOf(u"Taller Gómez"_s) > 0, saving);
        else
            QCOMPARE(db().queryValue(u"SELECT clientName FROM clients WHERE id = :id"_s, {lucia}).toString(),
                     saving ? u"Lucía Ibáñez Rul"_s : u"Lucía Ibáñez"_s);
        QCOMPARE(db().queryValue(u"SELECT COUNT(*) FROM clients"_s).toInt(), adding && saving ? 6 : 5);
        // the search typed is what is listed now; the client edited is not
        // in it, so nothing is selected rather than another client
        QCOMPARE(listed(), QStringList{u"Oficinas Jalisco SA"_s});
        if (adding && !saving)
            QCOMPARE(window().EdClientName->text(), u"Oficinas Jalisco SA"_s); // a search's first row
        else
            QCOMPARE(window().selectedRow(), -1);
    }

    // Enter in the search box searches at once, and presses nothing: opened
    // from an account, the window stays and the account keeps its client.
    void enterInTheSearch()
    {
        const qint32 account = DemoRows::openAccount(db());
        open(TFrClients::Mode::Account, account);
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        QTest::keyClicks(window().EdSearch, u"Ricardo"_s);
        QTest::keyClick(window().EdSearch, Qt::Key_Return);
        QVERIFY(window().isVisible());
        QCOMPARE(clientOfAccount(account), Clients::kPublic);
        QCOMPARE(listed(), QStringList{u"Ricardo Muñoz"_s});
        QVERIFY(!window().TmLoadList->isActive());
        QTest::keyClick(window().EdSearch, Qt::Key_Enter);
        QVERIFY(window().isVisible());
        QCOMPARE(clientOfAccount(account), Clients::kPublic);
        window().BtnExport->click();
        QCOMPARE(clientOfAccount(account), idOf(u"Ricardo Muñoz"_s));
    }

    // The list's look: rows 25 pixels high, the name column as wide as its
    // widest name and 8 pixels; the window centred, 50 pixels up; choosing a
    // row is logged with its number.
    void look()
    {
        window();
        QCOMPARE(window().SgList->rowHeight(0), 25);
        const QFontMetrics metrics(window().SgList->font());
        int widest = metrics.horizontalAdvance(window().SgList->horizontalHeaderItem(0)->text());
        for (int row = 0; row < window().SgList->rowCount(); ++row)
            widest = std::max(widest, metrics.horizontalAdvance(window().SgList->item(row, 0)->text()));
        QVERIFY(std::abs(window().SgList->columnWidth(0) - (widest + 8)) <= 12); // the header's own margins
        const QRect screen = window().screen()->availableGeometry();
        const QRect frame = window().frameGeometry();
        QCOMPARE(frame.center().x(), screen.center().x());
        QCOMPARE(frame.center().y(), std::max(screen.center().y() - 50, screen.top() + frame.height() / 2));
        QSignalSpy logged(&log(), &Log::lineAppended);
        select(u"Lucía Ibáñez"_s);
        QVERIFY(logged.size() >= 1);
        QCOMPARE(logged.first().first().toString(), u"SgListSelection(Row: %1)"_s.arg(window().selectedRow() + 1));
    }

    // A phone takes digits, blanks and + - ( ), and at least seven digits.
    void phones_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("saved");
        QTest::newRow("none") << QString() << true;
        QTest::newRow("local") << u"3613 2045"_s << true;
        QTest::newRow("with the country") << u"+52 (33) 3613-2045"_s << true;
        QTest::newRow("letters") << u"33 36 ABCD"_s << false;
        QTest::newRow("a word") << u"no tiene"_s << false;
        QTest::newRow("too few digits") << u"12 34"_s << false;
    }
    void phones()
    {
        QFETCH(QString, phone);
        QFETCH(bool, saved);
        window();
        select(u"Lucía Ibáñez"_s);
        window().BtnEdit->click();
        window().EdPhone->setText(phone);
        window().BtnSave->click();
        QCOMPARE(db().queryValue(u"SELECT phone FROM clients WHERE id = :id"_s, {idOf(u"Lucía Ibáñez"_s)}).toString(),
                 saved ? phone : u"33 1987 6543"_s);
        QCOMPARE(messages().popups().size(), saved ? 0 : 1);
        if (!saved)
            QCOMPARE(window().focusWidget(), window().EdPhone);
    }

    // Deleting: only administrators see the button (and only they get
    // anywhere through its handler); Publico is refused; another client is
    // marked deleted, its row kept.
    void deleting()
    {
        m_session.isAdmin = false;
        window();
        QVERIFY(window().BtnEdit->isVisible());
        QVERIFY(!window().BtnDel->isVisible());
        select(u"Lucía Ibáñez"_s);
        window().BtnDelClick();
        QVERIFY(messages().shown.isEmpty());
        QVERIFY(idOf(u"Lucía Ibáñez"_s) > 0);
        window().reject();

        m_session.isAdmin = true;
        window();
        QVERIFY(window().BtnDel->isVisible());
        select(u"Publico"_s);
        window().BtnDel->click();
        QCOMPARE(messages().errors(), QStringList{u"El cliente seleccionado no puede ser eliminado (Publico)"_s});
        QCOMPARE(idOf(u"Publico"_s), Clients::kPublic);

        select(u"Lucía Ibáñez"_s);
        const qint32 lucia = idOf(u"Lucía Ibáñez"_s);
        messages().yesNoAnswers = {true};
        window().BtnDel->click();
        QCOMPARE(messages().shown.last().message, u"¿Estás segur@ de elimnar el cliente seleccionado?"_s);
        QCOMPARE(idOf(u"Lucía Ibáñez"_s), 0);
        QVERIFY(db().queryValue(u"SELECT isDeleted FROM clients WHERE id = :id"_s, {lucia}).toBool());
        QVERIFY(!listed().contains(u"Lucía Ibáñez"_s));
        QCOMPARE(window().SbList->text(), u"4 clientes"_s);
    }

    // Opened for an account: "Anotarlo en la cuenta" shows while observing
    // with clients listed, and stores the chosen client on the account.
    void attachingToAnAccount()
    {
        const qint32 account = DemoRows::openAccount(db());
        open(TFrClients::Mode::Account, account);
        QVERIFY(window().PnBtnExport->isVisible());
        window().BtnEdit->click();
        QVERIFY(!window().PnBtnExport->isVisible());
        window().BtnCancel->click();
        QVERIFY(window().PnBtnExport->isVisible());
        search(u"zzz"_s);
        QVERIFY(!window().PnBtnExport->isVisible()); // nobody to choose
        search(u"Oficinas"_s);
        QVERIFY(window().PnBtnExport->isVisible());

        QSignalSpy changed(&window(), &TFrClients::accountChanged);
        window().BtnExport->click();
        QCOMPARE(clientOfAccount(account), idOf(u"Oficinas Jalisco SA"_s));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toInt(), account);
        QVERIFY(!madeWindow().isVisible());

        // opened from the menu afterwards: no button
        open(TFrClients::Mode::Menu);
        QVERIFY(!window().PnBtnExport->isVisible());
    }

    // The account was charged or cancelled on another station while the
    // window was open: nothing is written, the waiter is told, and the
    // account behind is read again.
    void accountClosedMeanwhile_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("charged") << false;
        QTest::newRow("cancelled") << true;
    }
    void accountClosedMeanwhile()
    {
        QFETCH(bool, deleted);
        const qint32 account = DemoRows::openAccount(db());
        open(TFrClients::Mode::Account, account);
        select(u"Lucía Ibáñez"_s);
        db().execSQL(deleted ? u"DELETE FROM accounts WHERE id = :id"_s
                             : u"UPDATE accounts SET isOpen = false, dateClose = CURRENT_TIMESTAMP WHERE id = :id"_s,
                     {account});
        QSignalSpy changed(&window(), &TFrClients::accountChanged);
        window().BtnExport->click();
        QCOMPARE(messages().shown.last().message, kAccountNotOpen);
        QCOMPARE(changed.size(), 1);
        QVERIFY(!madeWindow().isVisible());
        if (!deleted)
            QCOMPARE(clientOfAccount(account), Clients::kPublic);
    }

    // From the main window: "Buscar" on the shown account's client tab opens
    // the window for that account, and the chosen client shows at once.
    void findClientFromTheAccount()
    {
        RecordingMessages stationMessages;
        StationUnderTest station(stationMessages);
        QVERIFY(station.start());
        QVERIFY(station.logIn(u"maria"_s, u"1234"_s));
        const qint32 account = DemoRows::openAccount(station.window().db());
        QVERIFY(station.openTable(u"Mesa 1"_s));
        AccountOpenPage *page = station.window().findChild<AccountSection *>()->accountPage();
        QCOMPARE(page->LbClientOpen->text(), u"Publico"_s);
        QVERIFY(workModal<TFrClients>(page->BtnFindClient, u"FrClients"_s, [](TFrClients *clients) {
            QVERIFY(clients->PnBtnExport->isVisible());
            QVERIFY(!clients->BtnDel->isVisible()); // maria is no administrator
            QVERIFY(selectRow(clients->SgList, u"Familia Hernández"_s));
            clients->BtnExport->click();
        }));
        QCOMPARE(page->LbClientOpen->text(), u"Familia Hernández"_s);
        QCOMPARE(page->LbClient->text(), u"Familia Hernández"_s);
        QCOMPARE(station.window()
                     .db()
                     .queryValue(u"SELECT c.clientName FROM accounts a JOIN clients c ON c.id = a.id_client "
                                 u"WHERE a.id = :id"_s,
                                 {account})
                     .toString(),
                 u"Familia Hernández"_s);
        QVERIFY(stationMessages.errors().isEmpty());
    }
};

QTEST_MAIN(TestClients)
#include "TestClients.moc"

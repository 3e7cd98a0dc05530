// "Caja" through its window: a cashier's session opened, fed, emptied and
// counted by denominations with the buttons and boxes, its close printed on
// the station's ticket printer (or told when it cannot be); whose sessions
// each user sees and may act on; a session another station closed
// meanwhile; and a cashier opening the window from the main menu. Demo
// users: admin 1, maria 2, jose 3.
#include "checkout/Charge.h"
#include "checkout/UnDrawer.h"
#include "data/Database.h"
#include "data/Formats.h"
#include "data/RowValues.h"
#include "data/Session.h"
#include "shell/UnMain.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"
#include "support/RecordingPrinting.h"
#include "support/StationUnderTest.h"
#include "support/WindowParts.h"
#include "widgets/DaysUserFilter.h"
#include "widgets/Grid.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

Money money(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

} // namespace

class TestDrawerWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DatabaseFixture> m_fixture;
    RecordingPrinting m_printing{{u"Caja"_s}};
    TSession m_session;

    Database &db() { return m_fixture->db(); }
    RecordingMessages &messages() { return m_fixture->messages(); }

    void logIn(quint16 idUser, const QString &name, bool isAdmin)
    {
        m_session.idUser = idUser;
        m_session.userName = name;
        m_session.isAdmin = isAdmin;
        m_session.isCashier = !isAdmin;
    }

    std::unique_ptr<TFrDrawer> window()
    {
        auto w = std::make_unique<TFrDrawer>(db(), m_session, messages(), m_printing);
        w->show();
        return w;
    }

    // An account charged in cash on this station by the charge itself,
    // which puts it in the station's open session.
    void chargedInCash(const char *total, const char *paid)
    {
        const qint32 id = DemoRows::openAccount(db());
        DemoRows::addItem(db(), {.idAccount = id,
                                 .idArticle = DemoRows::articleId(db(), u"Gringa"_s),
                                 .qty = Money::fromInt(1),
                                 .price = money(total)});
        Charge::Payment payment(id, money(total));
        QCOMPARE(payment.add(QString::fromLatin1(paid), Charge::loadWaysPay(db()).value(0)),
                 Charge::Payment::Added::Added);
        QCOMPARE(Charge::chargeAccount(db(), payment, m_session.idPc, 2).kind, Charge::Outcome::Kind::Charged);
    }

    // Types the amount (and reason) of the entry shown and accepts it.
    void enter(TFrDrawer *w, const QString &amount, const QString &reason = {})
    {
        w->EdAmount->clear();
        QTest::keyClicks(w->EdAmount, amount);
        // QTest types only ASCII: the reason, with its accents, is set
        if (w->EdReason->isVisible())
            w->EdReason->setText(reason);
        w->BtnAccept->click();
    }

    QString rowOf(const Grid *grid, int row)
    {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells.append(grid->item(row, c) ? grid->item(row, c)->text() : QString());
        return cells.join(u'|');
    }

    qint32 openedBy(quint16 idUser, const char *openingFloat)
    {
        const Permissions p = Permissions::fromFlags(idUser == 1 ? u"10000" : u"00001");
        return Drawer::open(db(), {idUser, m_session.idPc, p}, QString::fromLatin1(openingFloat)).session.id;
    }

private slots:
    void init()
    {
        m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Demo);
        m_printing.documents.clear();
        m_session = TSession{};
        m_session.idPc = DemoRows::addStation(db(), u"Caja principal"_s, u"CAJA-1"_s);
        db().execSQL(u"UPDATE stations SET ticket = 'Caja', fontTicket = 'DejaVu Sans' WHERE id = :id"_s,
                     {m_session.idPc});
        logIn(2, u"maria"_s, false);
        QVERIFY(messages().errors().isEmpty());
    }

    void cleanup() { m_fixture.reset(); }

    // Maria's day at the drawer: opened with $500, a sale in cash of $100
    // with $20 change, $30 taken out once she says why, and counted by
    // denominations $1.50 over; the close printed and listed.
    void aCashiersSession()
    {
        auto w = window();
        QCOMPARE(w->LbState->text(), u"No hay una caja abierta en este equipo."_s);
        QVERIFY(w->BtnOpen->isEnabled());
        for (QPushButton *b : {w->BtnPutIn, w->BtnTakeOut, w->BtnCloseDrawer})
            QVERIFY(!b->isEnabled());
        QVERIFY(!w->BtnAccept->isVisible());

        w->BtnOpen->click();
        QCOMPARE(w->PcEntry->currentWidget(), w->TsAmount);
        QCOMPARE(w->LbAmount->text(), u"Fondo inicial"_s);
        QVERIFY(!w->EdReason->isVisible());
        enter(w.get(), u"500"_s);
        QVERIFY2(w->LbState->text().startsWith(u"Abierta por maria el "_s), qPrintable(w->LbState->text()));
        QCOMPARE(w->LbFloat->text(), u"$500.00"_s);
        QVERIFY(!w->BtnOpen->isEnabled());
        QVERIFY(w->BtnTakeOut->isEnabled());
        QVERIFY(w->current());
        const qint32 id = w->current()->id;

        chargedInCash("80", "100");
        QCOMPARE(RowValues::toInt(db().queryValue(u"SELECT id_drawer FROM accounts WHERE NOT isOpen"_s)), id);
        w->BtnTakeOut->click();
        QCOMPARE(w->LbReason->text(), u"Motivo (obligatorio)"_s);
        enter(w.get(), u"30"_s, QString());
        QCOMPARE(messages().popups(), QStringList{Drawer::kReasonRequired});
        QCOMPARE(RowValues::toInt(db().queryValue(u"SELECT COUNT(*) FROM drawer_moves"_s)), 0);
        enter(w.get(), u"30"_s, u"Depósito al banco"_s);
        QCOMPARE(w->PcEntry->currentWidget(), w->TsNone);
        QCOMPARE(w->LbCashSales->text(), u"$100.00"_s);
        QCOMPARE(w->LbChange->text(), u"$20.00"_s);
        QCOMPARE(w->LbTakenOut->text(), u"$30.00"_s);
        QCOMPARE(w->LbExpected->text(), u"$550.00"_s);

        // the total as typed; a piece that is no number says so
        w->BtnCloseDrawer->click();
        QCOMPARE(w->PcEntry->currentWidget(), w->TsCount);
        QVERIFY(w->RbPieces->isChecked());
        QTest::keyClicks(part<QLineEdit>(w.get(), u"EdBill500"_s), u"1"_s);
        QTest::keyClicks(part<QLineEdit>(w.get(), u"EdBill50"_s), u"1"_s);
        QTest::keyClicks(part<QLineEdit>(w.get(), u"EdCoin050"_s), u"3"_s);
        QCOMPARE(w->LbCountTotal->text(), u"Total contado: $551.50"_s);
        QTest::keyClicks(part<QLineEdit>(w.get(), u"EdCoin1"_s), u"x"_s);
        QCOMPARE(w->LbCountTotal->text(), Drawer::kInvalidPieces);
        part<QLineEdit>(w.get(), u"EdCoin1"_s)->clear();
        QCOMPARE(w->LbCountTotal->text(), u"Total contado: $551.50"_s);
        messages().yesNoAnswers << true;
        w->BtnAccept->click();

        QCOMPARE(w->LbState->text(), u"No hay una caja abierta en este equipo."_s);
        QVERIFY(w->BtnOpen->isEnabled());
        const TArrayOfVariant row = db().queryRow(
            u"SELECT expected, counted, countDetail, openStation FROM drawer_sessions WHERE id = :id"_s, {id});
        QCOMPARE(RowValues::toMoney(row, 0), money("550"));
        QCOMPARE(RowValues::toMoney(row, 1), money("551.5"));
        QCOMPARE(RowValues::toText(row, 2), u"500x1 50x1 0.5x3"_s);
        QVERIFY(row.value(3).isNull());

        // the ticket: the figures, the difference and the pieces
        QCOMPARE(m_printing.documents.size(), 1);
        const RecordingPrinting::Document &doc = *m_printing.documents.first();
        QVERIFY(doc.ended);
        QCOMPARE(doc.name, u"Cierre de caja"_s);
        const QStringList texts = doc.allTexts();
        for (const QString &expected :
             {u"CIERRE DE CAJA"_s, u"Caja principal"_s, u"Cajero: maria"_s, u"Efectivo esperado"_s, u"$550.00"_s,
              u"$551.50"_s, u"Sobrante"_s, u"$1.50"_s, u"Billete de $500"_s, u"Moneda de $0.50"_s})
            QVERIFY2(texts.contains(expected), qPrintable(expected + u"\n"_s + texts.join(u'|')));
        QCOMPARE(doc.line(doc.find(u"Moneda de $0.50"_s).y).last().text, u"$1.50"_s);
        QCOMPARE(doc.line(doc.find(u"Sobrante"_s).y).last().text, u"$1.50"_s);

        QCOMPARE(w->SgSessions->rowCount(), 1);
        const QString listed = rowOf(w->SgSessions, 0);
        QVERIFY2(listed.startsWith(u"Caja principal|maria|"_s), qPrintable(listed));
        QVERIFY2(listed.endsWith(u"|$500.00|$550.00|$551.50|Sobrante $1.50"_s), qPrintable(listed));
        QVERIFY(!listed.contains(u"abierta"_s));
        QVERIFY(messages().errors().isEmpty());
    }

    // Without the ticket printer the close is told it did not print, and
    // the session stays closed.
    void closedWhenTheTicketDoesNotPrint()
    {
        db().execSQL(u"UPDATE stations SET ticket = '' WHERE id = :id"_s, {m_session.idPc});
        const qint32 id = openedBy(2, "100");
        auto w = window();
        w->BtnCloseDrawer->click();
        w->RbTotal->click();
        QVERIFY(!part<QLineEdit>(w.get(), u"EdBill500"_s)->isEnabled());
        QTest::keyClicks(w->EdCounted, u"98.5"_s);
        QCOMPARE(w->LbCountTotal->text(), u"Total contado: $98.50"_s);
        messages().yesNoAnswers << true;
        w->BtnAccept->click();
        QCOMPARE(messages().errors().size(), 1);
        QVERIFY(messages().errors().first().startsWith(u"La impresora de las cuentas no está configurada"_s));
        QVERIFY(m_printing.documents.isEmpty());
        QVERIFY(!w->current());
        QVERIFY(db().queryValue(u"SELECT openStation FROM drawer_sessions WHERE id = :id"_s, {id}).isNull());
        QVERIFY(rowOf(w->SgSessions, 0).endsWith(u"|Faltante $1.50"_s));
    }

    // An administrator lists every session and may act on the station's;
    // a cashier lists only his own and may not touch another's.
    void whoseSessions_data()
    {
        QTest::addColumn<int>("idUser");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isAdmin");
        QTest::addColumn<bool>("listShown");
        QTest::addColumn<QStringList>("cashiers"); // of the sessions listed
        QTest::addColumn<bool>("mayAct");          // on maria's open session
        QTest::newRow("administrator") << 1 << u"admin"_s << true << true << QStringList{u"jose"_s, u"maria"_s} << true;
        QTest::newRow("maria") << 2 << u"maria"_s << false << false << QStringList{u"maria"_s} << true;
        QTest::newRow("jose") << 3 << u"jose"_s << false << false << QStringList{u"jose"_s} << false;
    }

    void whoseSessions()
    {
        QFETCH(int, idUser);
        QFETCH(QString, name);
        QFETCH(bool, isAdmin);
        QFETCH(bool, listShown);
        QFETCH(QStringList, cashiers);
        QFETCH(bool, mayAct);
        // jose's session of this morning, closed; maria's open now
        const qint32 jose = openedBy(3, "100");
        Drawer::Count count;
        Drawer::countTotal(u"100"_s, &count);
        QCOMPARE(Drawer::close(db(), {3, m_session.idPc, Permissions::fromFlags(u"00001")}, jose, count).result,
                 Drawer::Result::Done);
        openedBy(2, "200");
        logIn(quint16(idUser), name, isAdmin);
        auto w = window();
        QCOMPARE(w->Filter->CbUsers->isVisible(), listShown);
        QStringList listed;
        for (int row = 0; row < w->SgSessions->rowCount(); ++row)
            listed.append(w->SgSessions->item(row, 1)->text());
        QCOMPARE(listed, cashiers);
        QVERIFY(!w->BtnOpen->isEnabled());
        for (QPushButton *b : {w->BtnPutIn, w->BtnTakeOut, w->BtnCloseDrawer})
            QCOMPARE(b->isEnabled(), mayAct);
        QVERIFY(messages().errors().isEmpty());
    }

    // The window shows the session as it was read: a move after another
    // station closed it is refused, and the window shows the drawer closed.
    void closedOnAnotherStationMeanwhile()
    {
        const qint32 id = openedBy(2, "100");
        auto w = window();
        QVERIFY(w->BtnPutIn->isEnabled());
        Drawer::Count count;
        Drawer::countTotal(u"100"_s, &count);
        const quint16 other = DemoRows::addStation(db(), u"Barra"_s, u"CAJA-2"_s);
        QCOMPARE(Drawer::close(db(), {1, other, Permissions::fromFlags(u"10000")}, id, count).result,
                 Drawer::Result::Done);
        w->BtnPutIn->click();
        enter(w.get(), u"50"_s);
        QCOMPARE(messages().shown.last().kind, u"warning"_s);
        QCOMPARE(messages().shown.last().message, Drawer::kNotOpen);
        QCOMPARE(RowValues::toInt(db().queryValue(u"SELECT COUNT(*) FROM drawer_moves"_s)), 0);
        QCOMPARE(w->LbState->text(), u"No hay una caja abierta en este equipo."_s);
        QVERIFY(w->BtnOpen->isEnabled());
        QVERIFY(messages().errors().isEmpty());
    }

    // Through the main window: "Reportes | Caja" is a cashier's, next to
    // the close, and shows only his sessions.
    // "Abrir cajón" on a station whose ticket printer is ESC/POS: the pulse
    // of the station's settings goes to that printer and the act into the
    // audit trail, with the open session; on a printer left to its driver
    // the cashier is told why nothing opens and nothing is recorded; a user
    // who does not charge has the button disabled.
    void theDrawerOpenedByHand()
    {
        const auto openings = [this] {
            return db().queryValue(u"SELECT COUNT(*) || ' ' || COALESCE(MAX(id_drawer), 0) FROM audit_trail "
                                   u"WHERE kind = 11 AND id_user = 2 AND id_station = :id"_s,
                                   {m_session.idPc})
                .toString();
        };
        m_printing.drawerPulses.clear();
        auto w = window();
        QVERIFY(w->BtnOpenCashDrawer->isEnabled());
        w->BtnOpenCashDrawer->click();
        QCOMPARE(messages().shown.last().message,
                 u"El cajón se abre por la impresora de las cuentas cuando es \"ESC/POS directo\" (Configuración | "
                 u"Éste equipo); la de este equipo no lo es."_s);
        QCOMPARE(openings(), u"0 0"_s);

        const qint32 session = openedBy(2, "100");
        QVERIFY(db().execSQL(u"UPDATE stations SET kindTicket = 1, drawerPin = 5, drawerOnMs = 80 WHERE id = :id"_s,
                             {m_session.idPc}));
        w->BtnOpenCashDrawer->click();
        QCOMPARE(messages().popups().last(), u"Cajón abierto."_s);
        QCOMPARE(m_printing.drawerPulses.size(), 1);
        QCOMPARE(m_printing.drawerPulses.first().first, u"Caja"_s);
        QCOMPARE(m_printing.drawerPulses.first().second, (DrawerPulse{5, 80, 500}));
        QCOMPARE(openings(), u"1 %1"_s.arg(session));

        m_printing.failDrawer = true;
        w->BtnOpenCashDrawer->click();
        m_printing.failDrawer = false;
        QCOMPARE(messages().shown.last().message, u"No se pudo abrir el cajón: revise la impresora de las cuentas."_s);

        m_session.isCashier = false;
        QVERIFY(!window()->BtnOpenCashDrawer->isEnabled());
    }

    void aCashierOpensItFromTheMenu()
    {
        RecordingMessages stationMessages;
        StationUnderTest station(stationMessages);
        QVERIFY(station.start());
        QVERIFY(station.logIn(u"jose"_s, u"5678"_s));
        QAction *item = part<QAction>(&station.window(), u"MiDrawer"_s);
        QVERIFY(item->isVisible());
        QCOMPARE(item->text(), u"Caja"_s);
        QVERIFY(part<QMenu>(&station.window(), u"MiReports"_s)->actions().contains(item));

        bool shown = false;
        bool listShown = true;
        bool mayOpen = false;
        whenShown<TFrDrawer>(u"FrDrawer"_s, [&](TFrDrawer *w) {
            shown = true;
            listShown = w->Filter->CbUsers->isVisible();
            mayOpen = w->BtnOpen->isEnabled();
            w->BtnExit->click();
        });
        item->trigger();
        QVERIFY(shown);
        QVERIFY(!listShown);
        QVERIFY(mayOpen);
        QVERIFY(stationMessages.errors().isEmpty());
    }
};

QTEST_MAIN(TestDrawerWindow)
#include "TestDrawerWindow.moc"

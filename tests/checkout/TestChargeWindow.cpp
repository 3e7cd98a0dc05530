// "Cobrar" through the main window: the charge window's pages, boxes, popups
// and close rules. Demo database: maria 1234 is an administrator, Mesa 1 is
// hers; the ways of pay are Efectivo and Vales de despensa (they give
// change), Tarjeta de crédito, Tarjeta de débito and Transferencia (they do
// not).
#include "checkout/UnChargeAccount.h"
#include "data/Database.h"
#include "data/RowValues.h"
#include "floor/FloorSection.h"
#include "floor/ServiceModel.h"
#include "ordering/AccountOpenPage.h"
#include "shell/UnMain.h"
#include "support/DemoRows.h"
#include "support/RecordingMessages.h"
#include "support/RecordingPrinting.h"
#include "support/StationUnderTest.h"
#include "support/WindowParts.h"
#include "widgets/Grid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

Money money(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Types an amount, chooses a way of pay and presses "Agregar" with Enter.
void addPay(TFrChargeAccount *w, const QString &way, const QString &amount)
{
    w->CbWaysPay->setCurrentIndex(w->CbWaysPay->findText(way));
    w->EdAmount->setText(amount);
    QTest::keyClick(w->EdAmount, Qt::Key_Return);
}

QStringList gridRow(const Grid *grid, int row)
{
    return {grid->item(row, 0)->text(), grid->item(row, 1)->text()};
}

} // namespace

class TestChargeWindow : public QObject
{
    Q_OBJECT

private:
    RecordingMessages m_messages;
    std::unique_ptr<StationUnderTest> m_station;
    qint32 m_account = 0;

    TFrMain &window() { return m_station->window(); }
    Database &db() { return window().db(); }
    AccountOpenPage &page() { return *part<AccountOpenPage>(&window(), u"TabAccountOpen"_s); }
    ServiceModel &service() { return window().service(); }

    TArrayOfVariant stored()
    {
        return db().queryRow(u"SELECT isOpen, totalWaysPay, change, id_userCashed, id_station FROM accounts "
                             u"WHERE id = :id"_s,
                             {m_account});
    }
    int payments()
    {
        return db().queryValue(u"SELECT COUNT(*) FROM account_waysPay WHERE id_account = :id"_s, {m_account}).toInt();
    }

    void openTable()
    {
        QVERIFY(m_station->logIn(u"maria"_s, u"1234"_s));
        QVERIFY(m_station->openTable(u"Mesa 1"_s));
        QVERIFY(!page().BtnChargeAccount->isHidden());
    }

    // Presses "Cobrar" and works the window with answer; true when it showed.
    bool charge(std::function<void(TFrChargeAccount *)> answer)
    {
        return workModal<TFrChargeAccount>(page().BtnChargeAccount, u"FrChargeAccount"_s, answer);
    }

private slots:
    void init()
    {
        m_messages = RecordingMessages();
        m_station = std::make_unique<StationUnderTest>(m_messages);
        QVERIFY(m_station->start());
        m_account = DemoRows::openAccount(db());
        DemoRows::addItem(db(), {.idAccount = m_account, .idArticle = 1, .price = money("60")});
        DemoRows::addItem(db(), {.idAccount = m_account, .idArticle = 2, .qty = money("2"), .price = money("20")});
    }

    void cleanup() { m_station.reset(); }

    // 150 in cash on 100: the lines, the popups on the way, 50 of change,
    // the ticket printed twice, and the table shown without the account.
    void chargingWithChange()
    {
        RecordingPrinting printing({u"Tickets"_s});
        window().setPrinting(&printing);
        db().execSQL(u"UPDATE stations SET ticket = 'Tickets' WHERE id = :id"_s, {window().session().idPc});
        openTable();
        QVERIFY(charge([&](TFrChargeAccount *w) {
            QCOMPARE(w->windowTitle(), u"Cobrar cuenta"_s);
            QCOMPARE(w->PnTotal->text(), u"Total $100.00"_s);
            QCOMPARE(w->CbWaysPay->currentText(), u"Efectivo"_s); // first in alphabetical order
            QCOMPARE(w->CbWaysPay->count(), 5);
            QCOMPARE(w->EdAmount->text(), u"100"_s);
            QCOMPARE(w->SbPays->text(), u"Pagado $0.00"_s);
            QVERIFY(!w->BtnOk->isEnabled());
            QVERIFY(w->BtnDelPay->isHidden());
            QVERIFY(w->LbNoWaysPay->isHidden());

            for (const QString &bad : {u"0"_s, u"-5"_s, u"abc"_s}) {
                m_messages.clear();
                addPay(w, u"Efectivo"_s, bad);
                QCOMPARE(m_messages.popups(), QStringList{u"Importe no válido"_s});
            }
            w->EdAmount->setText(u"  "_s);
            QVERIFY(!w->BtnAddPay->isEnabled());

            addPay(w, u"Tarjeta de crédito"_s, u"40.5"_s);
            QCOMPARE(w->EdAmount->text(), u"59.5"_s); // what remains, in plain form
            QVERIFY(!w->BtnOk->isEnabled());
            addPay(w, u"Efectivo"_s, u"1109.5"_s); // more than remains: the excess is change
            QCOMPARE(w->SgPays->rowCount(), 2);
            QCOMPARE(gridRow(w->SgPays, 0), (QStringList{u"Tarjeta de crédito"_s, u"40.50"_s}));
            QCOMPARE(gridRow(w->SgPays, 1), (QStringList{u"Efectivo"_s, u"1,109.50"_s}));
            QCOMPARE(w->SgPays->currentRow(), 1); // the line just added
            QCOMPARE(w->SbPays->text(), u"Pagado $1,150.00"_s);
            QCOMPARE(w->EdAmount->text(), u"0"_s);
            QVERIFY(w->BtnOk->isEnabled());
            QVERIFY(!w->BtnDelPay->isHidden());

            m_messages.clear();
            addPay(w, u"Efectivo"_s, u"10"_s);
            QCOMPARE(m_messages.popups(), QStringList{u"El total ya ha sido cubierto."_s});
            QCOMPARE(w->SgPays->rowCount(), 2);

            // deleting lines: the remainder comes back and "Cobrar" goes
            w->SgPays->selectRow(1);
            w->BtnDelPay->click();
            QCOMPARE(w->EdAmount->text(), u"59.5"_s);
            QVERIFY(!w->BtnOk->isEnabled());
            w->SgPays->selectRow(0);
            w->BtnDelPay->click();
            QCOMPARE(w->SgPays->rowCount(), 0);
            QVERIFY(w->BtnDelPay->isHidden());

            addPay(w, u"Efectivo"_s, u"150"_s);
            w->BtnOk->click();
            w->BtnOk->click(); // a second press charges nothing more
            QCOMPARE(w->PcChargeAccount->currentWidget(), w->TsChange);
            QCOMPARE(w->LbTotal->text(), u"100.00"_s);
            QCOMPARE(w->LbTotalPays->text(), u"150.00"_s);
            QCOMPARE(w->LbChange->text(), u"50.00"_s);
            w->BtnPrint->click();
            w->BtnPrint->click();
            QCOMPARE(printing.documents.size(), 2);
            QVERIFY(printing.documents.last()->allTexts().contains(u"Efectivo"_s));
            w->BtnExit->click();
        }));
        const TArrayOfVariant row = stored();
        QCOMPARE(row.at(0).toBool(), false);
        QCOMPARE(RowValues::toMoney(row.at(1)), money("150"));
        QCOMPARE(RowValues::toMoney(row.at(2)), money("50"));
        QCOMPARE(row.at(3).toInt(), int(window().session().idUser));
        QCOMPARE(row.at(4).toInt(), int(window().session().idPc));
        QCOMPARE(payments(), 1);
        QCOMPARE(service().idAccount(), 0); // the table is shown without it
        QVERIFY(service().accounts().isEmpty());
        QVERIFY(logText(&window()).contains(u"_loadPays()"_s));
        window().setPrinting(nullptr);
    }

    // A tip of 15 % by card on top of the 100, and one typed in cash: the
    // lines show them, they cover nothing, and each is stored with its
    // payment; an amount with fractions of a cent is refused.
    void tipsOnTheirPayments()
    {
        openTable();
        QVERIFY(charge([&](TFrChargeAccount *w) {
            m_messages.clear();
            addPay(w, u"Efectivo"_s, u"99.999"_s);
            QCOMPARE(m_messages.popups(), QStringList{u"El importe no puede tener más de dos decimales."_s});
            QCOMPARE(w->SgPays->rowCount(), 0);
            w->CbWaysPay->setCurrentIndex(w->CbWaysPay->findText(u"Tarjeta de crédito"_s));
            w->EdAmount->setText(u"60"_s);
            w->findChild<QToolButton *>(u"BtnTip15"_s)->click();
            QCOMPARE(w->EdTip->text(), u"15"_s); // of the total, not of the line
            QTest::keyClick(w->EdTip, Qt::Key_Return);
            QCOMPARE(w->SgPays->item(0, 2)->text(), u"15.00"_s);
            QCOMPARE(w->EdTip->text(), QString());  // each line its own
            QCOMPARE(w->EdAmount->text(), u"40"_s); // the tip covered nothing
            w->CbWaysPay->setCurrentIndex(w->CbWaysPay->findText(u"Efectivo"_s));
            w->EdAmount->setText(u"50"_s);
            w->EdTip->setText(u"5.5"_s);
            QTest::keyClick(w->EdAmount, Qt::Key_Return);
            QCOMPARE(w->SbPays->text(), u"Pagado $110.00   Propinas $20.50"_s);
            w->BtnOk->click();
            QCOMPARE(w->PcChargeAccount->currentWidget(), w->TsChange);
            QCOMPARE(w->LbChange->text(), u"10.00"_s);
            QCOMPARE(w->LbTips->text(), u"20.50"_s);
            w->BtnExit->click();
        }));
        QCOMPARE(db().queryValue(u"SELECT LIST(tip, ' ') FROM (SELECT tip FROM account_waysPay "
                                 u"WHERE id_account = :id ORDER BY id)"_s,
                                 {m_account})
                     .toString(),
                 u"15.0000 5.5000"_s);
        QCOMPARE(RowValues::toMoney(db().queryValue(u"SELECT charged FROM accounts WHERE id = :id"_s, {m_account})),
                 money("100"));
    }

    // 150 by card on 100: the change has nothing to come from; nothing is
    // stored and the window stays on its lines. Then "Cancelar" leaves the
    // account open and shown.
    void changeNotCoveredThenCancelled()
    {
        openTable();
        QVERIFY(charge([&](TFrChargeAccount *w) {
            addPay(w, u"Tarjeta de crédito"_s, u"150"_s);
            m_messages.clear();
            w->BtnOk->click();
            QCOMPARE(m_messages.popups(), QStringList{u"El cambio es mayor a las formas de pago que lo permiten."_s});
            QCOMPARE(w->PcChargeAccount->currentWidget(), w->TsPays);
            QCOMPARE(w->SgPays->rowCount(), 1);
            w->BtnCancel->click();
        }));
        QCOMPARE(stored().at(0).toBool(), true);
        QCOMPARE(payments(), 0);
        QCOMPARE(service().idAccount(), m_account);
    }

    // Another station adds an item while the window is open: "Cobrar" tells
    // the new total and stores nothing; the cashier covers it and charges.
    void accountChangedElsewhere()
    {
        openTable();
        QVERIFY(charge([&](TFrChargeAccount *w) {
            addPay(w, u"Efectivo"_s, u"100"_s);
            DemoRows::addItem(db(), {.idAccount = m_account, .idArticle = 3, .price = money("25.5")});
            m_messages.clear();
            w->BtnOk->click();
            QCOMPARE(m_messages.shown.size(), 1);
            QCOMPARE(m_messages.shown.first().kind, u"warning"_s);
            QVERIFY2(m_messages.shown.first().message.contains(u"$125.50"_s),
                     qPrintable(m_messages.shown.first().message));
            QCOMPARE(payments(), 0);
            QCOMPARE(w->PnTotal->text(), u"Total $125.50"_s);
            QCOMPARE(w->EdAmount->text(), u"25.5"_s);
            QVERIFY(!w->BtnOk->isEnabled());
            QCOMPARE(page().SgItemsOpen->rowCount(), 3); // the account behind shows the new item
            addPay(w, u"Efectivo"_s, u"25.5"_s);
            w->BtnOk->click();
            QCOMPARE(w->PcChargeAccount->currentWidget(), w->TsChange);
            w->close(); // closing the window after charging is leaving it
        }));
        QCOMPARE(stored().at(0).toBool(), false);
        QCOMPARE(RowValues::toMoney(stored().at(1)), money("125.5"));
        QCOMPARE(payments(), 2);
        QCOMPARE(service().idAccount(), 0);
    }

    // Charged by another station while this window was open: told, the
    // window closes, the table no longer shows the account.
    void chargedElsewhere()
    {
        openTable();
        QVERIFY(charge([&](TFrChargeAccount *w) {
            addPay(w, u"Efectivo"_s, u"100"_s);
            db().execSQL(u"UPDATE accounts SET isOpen = FALSE, dateClose = CURRENT_TIMESTAMP WHERE id = :id"_s,
                         {m_account});
            m_messages.clear();
            w->BtnOk->click();
            QVERIFY(!w->isVisible());
        }));
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_messages.shown.first().message,
                 u"La cuenta ya no está abierta: otro equipo la cobró o la canceló."_s);
        QCOMPARE(payments(), 0);
        QCOMPARE(service().idAccount(), 0);
    }

    // No way of pay at all: the window says so and charges only a total of 0,
    // which closes with no pay lines.
    void noWayOfPay()
    {
        db().execSQL(u"UPDATE waysPay SET isDeleted = TRUE"_s);
        openTable();
        QVERIFY(charge([&](TFrChargeAccount *w) {
            QVERIFY(!w->LbNoWaysPay->isHidden());
            QVERIFY(!w->BtnAddPay->isEnabled());
            QVERIFY(!w->EdAmount->isEnabled());
            QVERIFY(!w->BtnOk->isEnabled());
            w->BtnAddPay->click();
            w->BtnOk->click();
            QCOMPARE(payments(), 0);
        }));
        QCOMPARE(stored().at(0).toBool(), true);

        db().execSQL(u"DELETE FROM account_items WHERE id_account = :id"_s, {m_account});
        QVERIFY(charge([&](TFrChargeAccount *w) {
            QCOMPARE(w->PnTotal->text(), u"Total $0.00"_s); // read again when "Cobrar" is pressed
            QVERIFY(w->BtnOk->isEnabled());
            w->BtnOk->click();
            QCOMPARE(w->LbChange->text(), u"0.00"_s);
            w->BtnExit->click();
        }));
        QCOMPARE(stored().at(0).toBool(), false);
        QCOMPARE(RowValues::toMoney(stored().at(1)), Money());
        QCOMPARE(payments(), 0);
    }
};

QTEST_MAIN(TestChargeWindow)
#include "TestChargeWindow.moc"

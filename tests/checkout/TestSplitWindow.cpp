// "Dividir" through the main window: the quantity dialog and its popups, the
// arrows and "Aceptar" following what the sides hold, a new destination
// joining the table's accounts, another destination starting the split over,
// and a split refused because another station changed the account. Demo
// database: maria 1234 is an administrator, Mesa 1 is hers; articles 1, 2
// and 3 are Guacamole con totopos, Queso fundido and Sopes (3 piezas).
#include "checkout/UnDivAccount.h"
#include "checkout/UnDivAccountQty.h"
#include "data/Database.h"
#include "data/RowValues.h"
#include "floor/FloorSection.h"
#include "floor/ServiceModel.h"
#include "ordering/AccountOpenPage.h"
#include "shell/UnMain.h"
#include "support/DemoRows.h"
#include "support/RecordingMessages.h"
#include "support/StationUnderTest.h"
#include "support/WindowParts.h"
#include "widgets/Grid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

Money money(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

QStringList gridRow(const Grid *grid, int row)
{
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
        cells.append(grid->item(row, c)->text());
    return cells;
}

QStringList comboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

// Presses an arrow with a row selected and answers the quantity dialog:
// types qty and presses "Aceptar", or "Cancelar" when qty is empty.
void moveRow(Grid *grid, int row, QToolButton *arrow, const QString &qty)
{
    grid->selectRow(row);
    whenShown<TFrDivAccountQty>(u"FrDivAccountQty"_s, [qty](TFrDivAccountQty *d) {
        if (qty.isEmpty()) {
            d->BtnCancel->click();
            return;
        }
        d->EdQty->setText(qty);
        d->BtnOk->click();
    });
    arrow->click();
}

} // namespace

class TestSplitWindow : public QObject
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

    int itemsOf(qint32 idAccount)
    {
        return db().queryValue(u"SELECT COUNT(*) FROM account_items WHERE id_account = :id"_s, {idAccount}).toInt();
    }

    void openTable()
    {
        QVERIFY(m_station->logIn(u"maria"_s, u"1234"_s));
        QVERIFY(m_station->openTable(u"Mesa 1"_s));
        QVERIFY(!page().BtnDivAccount->isHidden());
    }

    // Presses "Dividir" and works the window with answer; true when it showed.
    bool divide(std::function<void(TFrDivAccount *)> answer)
    {
        return workModal<TFrDivAccount>(page().BtnDivAccount, u"FrDivAccount"_s, answer);
    }

private slots:
    void init()
    {
        m_messages = RecordingMessages();
        m_station = std::make_unique<StationUnderTest>(m_messages);
        QVERIFY(m_station->start());
        m_account = DemoRows::openAccount(db());
        DemoRows::addItem(db(), {.idAccount = m_account, .idArticle = 1, .qty = money("2"), .price = money("60")});
        DemoRows::addItem(db(), {.idAccount = m_account, .idArticle = 2, .price = money("20")});
    }

    void cleanup() { m_station.reset(); }

    // To a new account: the quantity dialog refuses what cannot move, the
    // arrows and "Aceptar" follow the sides, and after "Aceptar" the table
    // lists the new account while the source stays shown.
    void toNewAccount()
    {
        openTable();
        QVERIFY(divide([&](TFrDivAccount *w) {
            QCOMPARE(w->windowTitle(), u"Dividir cuenta"_s);
            QCOMPARE(w->PnTableSelected->text(), u"Mesa 1"_s);
            QCOMPARE(w->PnAliasNameSource->text(), u"cliente 1"_s);
            QCOMPARE(comboItems(w->CbAccountsDestination), QStringList{u"cliente 2"_s});
            QCOMPARE(w->SgSource->rowCount(), 2);
            QCOMPARE(gridRow(w->SgSource, 0),
                     (QStringList{u"2"_s, u"Guacamole con totopos"_s, u"60.00"_s, u"120.00"_s}));
            QCOMPARE(w->SbSourceCount->text(), u"2 productos"_s);
            QCOMPARE(w->SbSourceSum->text(), u"$140.00"_s);
            QCOMPARE(w->SbDestinationCount->text(), u"0 productos"_s);
            QCOMPARE(w->SbDestinationSum->text(), u"$0.00"_s);
            QVERIFY(!w->BtnOk->isEnabled());
            QVERIFY(w->BtnToSource->isHidden());
            QVERIFY(!w->BtnToDestination->isHidden());

            w->SgSource->selectRow(0);
            whenShown<TFrDivAccountQty>(u"FrDivAccountQty"_s, [&](TFrDivAccountQty *d) {
                QCOMPARE(d->windowTitle(), u"Cantidad a traspasar"_s);
                QCOMPARE(d->PnArticle->text(), u"Guacamole con totopos"_s);
                QCOMPARE(d->EdQty->text(), u"2"_s);
                const std::pair<QString, QString> refused[] = {
                    {u"0"_s, u"Cantidad no válida."_s},
                    {u"-1"_s, u"Cantidad no válida."_s},
                    {u"abc"_s, u"Cantidad no válida."_s},
                    {u"2.5"_s, u"Cantidad mayor a la disponible."_s},
                };
                for (const auto &[typed, popup] : refused) {
                    m_messages.clear();
                    d->EdQty->setText(typed);
                    d->BtnOk->click();
                    QCOMPARE(m_messages.popups(), QStringList{popup});
                    QVERIFY(d->isVisible());
                }
                d->EdQty->setText(u"  "_s);
                QVERIFY(!d->BtnOk->isEnabled());
                d->EdQty->setText(u"0.5"_s);
                d->BtnOk->click();
            });
            w->BtnToDestination->click();
            QCOMPARE(gridRow(w->SgSource, 0),
                     (QStringList{u"1.5"_s, u"Guacamole con totopos"_s, u"60.00"_s, u"90.00"_s}));
            QCOMPARE(w->SgDestination->rowCount(), 1);
            QCOMPARE(gridRow(w->SgDestination, 0),
                     (QStringList{u"0.5"_s, u"Guacamole con totopos"_s, u"60.00"_s, u"30.00"_s}));
            QCOMPARE(w->SbDestinationCount->text(), u"1 producto"_s);
            QCOMPARE(w->SbSourceSum->text(), u"$110.00"_s);
            QVERIFY(w->BtnOk->isEnabled());
            QVERIFY(!w->BtnToSource->isHidden());

            // back again: nothing left on the right, nothing to accept
            moveRow(w->SgDestination, 0, w->BtnToSource, u"0.5"_s);
            QCOMPARE(w->SgDestination->rowCount(), 0);
            QCOMPARE(gridRow(w->SgSource, 0).first(), u"2"_s);
            QVERIFY(!w->BtnOk->isEnabled());
            QVERIFY(w->BtnToSource->isHidden());

            // "Cancelar" in the dialog moves nothing
            moveRow(w->SgSource, 1, w->BtnToDestination, QString());
            QCOMPARE(w->SgDestination->rowCount(), 0);

            moveRow(w->SgSource, 1, w->BtnToDestination, u"1"_s);
            QCOMPARE(w->SgSource->rowCount(), 1);
            QVERIFY(w->BtnOk->isEnabled());
            w->BtnOk->click();
            QVERIFY(!w->isVisible());
        }));
        QCOMPARE(comboItems(page().CbAccountsOfTable), (QStringList{u"cliente 1"_s, u"cliente 2"_s}));
        QCOMPARE(page().CbAccountsOfTable->currentText(), u"cliente 1"_s);
        QCOMPARE(service().idAccount(), m_account);
        QCOMPARE(page().SgItemsOpen->rowCount(), 1);
        QCOMPARE(service().account().total, money("120"));
        const qint32 made = service().accounts().last().id;
        QCOMPARE(itemsOf(made), 1);
        QCOMPARE(RowValues::toMoney(db().queryValue(u"SELECT total FROM accounts WHERE id = :id"_s, {made})),
                 money("20"));
        QVERIFY(logText(&window()).contains(u"aliasName: cliente 2 <------------"_s));
        QVERIFY(logText(&window()).contains(u"load itemsDestination..."_s));
    }

    // To another open account: choosing it starts over from the account's
    // items; "Aceptar" after another station added an item stores nothing,
    // says so and shows both sides as stored now; a second "Aceptar" splits.
    void toExistingAccount()
    {
        const qint32 other = DemoRows::openAccount(db(), {.alias = u"cliente 2"_s});
        DemoRows::addItem(db(), {.idAccount = other, .idArticle = 3, .price = money("70")});
        openTable();
        QCOMPARE(page().CbAccountsOfTable->currentText(), u"cliente 1"_s);
        QVERIFY(divide([&](TFrDivAccount *w) {
            QCOMPARE(comboItems(w->CbAccountsDestination), (QStringList{u"cliente 3"_s, u"cliente 2"_s}));
            moveRow(w->SgSource, 0, w->BtnToDestination, u"1"_s);
            QCOMPARE(gridRow(w->SgSource, 0).first(), u"1"_s);

            w->CbAccountsDestination->setCurrentIndex(1);
            emit w->CbAccountsDestination->activated(1);
            QCOMPARE(w->SgSource->rowCount(), 2);
            QCOMPARE(gridRow(w->SgSource, 0).first(), u"2"_s); // started over
            QCOMPARE(w->SgDestination->rowCount(), 1);
            QCOMPARE(gridRow(w->SgDestination, 0),
                     (QStringList{u"1"_s, u"Sopes (3 piezas)"_s, u"70.00"_s, u"70.00"_s}));
            QVERIFY(w->BtnOk->isEnabled()); // the destination has items of its own

            moveRow(w->SgSource, 0, w->BtnToDestination, u"1"_s);
            QCOMPARE(w->SgDestination->rowCount(), 2);
            DemoRows::addItem(db(), {.idAccount = m_account, .idArticle = 3, .price = money("70")});
            m_messages.clear();
            w->BtnOk->click();
            QVERIFY(w->isVisible());
            QCOMPARE(m_messages.shown.size(), 1);
            QCOMPARE(m_messages.shown.first().kind, u"warning"_s);
            QVERIFY2(m_messages.shown.first().message.contains(u"otro equipo"_s),
                     qPrintable(m_messages.shown.first().message));
            QCOMPARE(itemsOf(other), 1);
            QCOMPARE(w->SgSource->rowCount(), 3);
            QCOMPARE(gridRow(w->SgSource, 0).first(), u"2"_s);
            QCOMPARE(w->SgDestination->rowCount(), 1);
            QCOMPARE(w->CbAccountsDestination->currentText(), u"cliente 2"_s);
            QCOMPARE(page().SgItemsOpen->rowCount(), 3); // the account behind shows the new item

            moveRow(w->SgSource, 2, w->BtnToDestination, u"1"_s);
            w->BtnOk->click();
            QVERIFY(!w->isVisible());
        }));
        QCOMPARE(comboItems(page().CbAccountsOfTable), (QStringList{u"cliente 1"_s, u"cliente 2"_s}));
        QCOMPARE(service().idAccount(), m_account);
        QCOMPARE(page().SgItemsOpen->rowCount(), 2);
        QCOMPARE(service().account().total, money("140"));
        QCOMPARE(itemsOf(other), 1); // merged into its own row of that article and price
        QCOMPARE(db().queryValue(u"SELECT qty FROM account_items WHERE id_account = :id"_s, {other}).toInt(), 2);
    }
};

QTEST_MAIN(TestSplitWindow)
#include "TestSplitWindow.moc"

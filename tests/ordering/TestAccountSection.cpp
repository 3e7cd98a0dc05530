// The open account through the main window: its header, client, items grid,
// totals and the buttons each user sees. Demo database: maria 1234 ("01111"),
// jose 5678 ("00001"), Mesa 1-5 assigned to maria.
#include "floor/FloorSection.h"
#include "floor/ServiceModel.h"
#include "InstallationDefaults.h"
#include "ordering/AccountOpenPage.h"
#include "ordering/MenuPanel.h"
#include "ordering/UnInsertUpdateAccountItem.h"
#include "ordering/UnModifiers.h"
#include "ordering/UnNotes.h"
#include "shell/LoginPage.h"
#include "shell/UnMain.h"
#include "support/DemoRows.h"
#include "support/RecordingMessages.h"
#include "support/RecordingPrinting.h"
#include "support/StationUnderTest.h"
#include "support/WindowParts.h"
#include "widgets/Grid.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QHeaderView>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// Each test starts a whole station with its main window, opens one account in the database, then
// logs in and works the window as a user would. A test prepares rows and settings with SQL, opens
// the table so that the page reads them, and presses buttons or emits the menu's signal. What
// follows is checked in several places: the widgets, the service model, the database rows, the
// recorded messages and the recorded print documents. Answers to dialogs and message boxes have to
// be arranged before the action that asks for them.
class TestAccountSection : public QObject
{
    Q_OBJECT

private:
    // Handed to the station, which reports its boxes into it and takes queued answers from it. It
    // is declared before m_station, so it is destroyed after it.
    RecordingMessages m_messages;
    // Set only between init() and cleanup(); window(), page() and the helpers built on them
    // dereference it without a check.
    std::unique_ptr<StationUnderTest> m_station;
    // Id of the account that init() opens; totals() and addItem() work on this account and no
    // other.
    int m_account = 0;

    // Reads the stored amounts anew on each call, so a test can tell what was saved from what the
    // labels show. The columns are 0 subtotal, 1 discount amount and 2 total.
    TArrayOfVariant totals()
    {
        return window().db().queryRow(u"SELECT subtotal, discountAmount, total FROM accounts WHERE id = :id"_s,
                                      {m_account});
    }

    TFrMain &window() { return m_station->window(); }
    // Looked up by object name at each call and dereferenced at once, so the name must match a
    // page that exists in the window.
    AccountOpenPage &page() { return *part<AccountOpenPage>(&window(), u"TabAccountOpen"_s); }

    // A failed QVERIFY records the failure and returns from this helper only; the calling test
    // still runs its next line. The same goes for openTable().
    void logIn(const QString &user, const QString &password) { QVERIFY(m_station->logIn(user, password)); }

    void openTable(const QString &description) { QVERIFY(m_station->openTable(description)); }

    // Takes the lowest id that is not deleted, so repeated calls within a test give the same
    // article as long as the table is unchanged. sentItemChangesReachTheKitchen() counts on that
    // to find the description of the line addItem() wrote. Availability is not part of the
    // condition.
    quint16 anyArticle()
    {
        return quint16(
            window().db().queryValue(u"SELECT FIRST 1 id FROM articles WHERE NOT isDeleted ORDER BY id"_s).toInt());
    }

    // Writes the line straight to the database, past the menu and the item dialog, so the tests
    // call it before the table is opened. The quantity and price texts must be parseable, since
    // the parse results are dereferenced unchecked. A kitchen and bar of 0 make a line that has
    // not been sent.
    int addItem(const QString &qty, const QString &price, const QString &note, bool isBar, qint32 kitchen, qint32 bar)
    {
        return DemoRows::addItem(window().db(), {.idAccount = m_account,
                                                 .idArticle = anyArticle(),
                                                 .qty = *Money::parse(qty),
                                                 .price = *Money::parse(price),
                                                 .note = note,
                                                 .isBar = isBar,
                                                 .idKitchen = kitchen,
                                                 .idBar = bar});
    }

private slots:
    // Qt Test runs this before each test function and again before each row of a data-driven one,
    // so no test sees another's account, messages or settings.
    void init()
    {
        // Drops the boxes recorded and the answers queued by the previous test before the new
        // station gets the object.
        m_messages = RecordingMessages();
        m_station = std::make_unique<StationUnderTest>(m_messages);
        QVERIFY(m_station->start());
        // an account of maria on Mesa 1: client 2, 15 %, 3 persons
        const auto client = quint16(window().db().queryValue(u"SELECT MAX(id) FROM clients"_s).toInt());
        // The 15 % is why later tests expect a total of 0.85 times the subtotal: 1,921.00 less
        // 288.15 gives 1,632.85.
        m_account = DemoRows::openAccount(
            window().db(),
            {.discount = Money::fromPercent(15), .idClient = client, .service = u"Comedor"_s, .persons = 3});
    }

    // Runs after a failed test as well, so the old window is gone before init() builds the next
    // one.
    void cleanup() { m_station.reset(); }

    void headerClientItemsAndTotals()
    {
        // The ids here and in the next statement are fixed so that the grid's text for them is
        // known: 7 is short, while 1234 is long enough to need a thousands separator.
        window().db().execSQL(u"INSERT INTO kitchen(id, id_account, id_user) VALUES(7, :a, 2)"_s, {m_account});
        window().db().execSQL(u"INSERT INTO bar(id, id_account, id_user) VALUES(1234, :a, 2)"_s, {m_account});
        // The three lines come to 1.5 × 1200 = 1800, 2 × 45.5 = 91 and 30, together 1921. They
        // also cover the three cases of the last column: sent to the kitchen, sent to the bar, and
        // not sent.
        addItem(u"1.5"_s, u"1200"_s, u"sin cebolla"_s, false, 7, 0);
        addItem(u"2"_s, u"45.5"_s, QString(), true, 0, 1234);
        addItem(u"1"_s, u"30"_s, QString(), false, 0, 0);
        // Stores figures that agree with the lines and the 15 %: 1921 × 0.15 = 288.15, and 1921 -
        // 288.15 = 1632.85. They must be in place before the table is opened, as the labels are
        // compared with them.
        window().db().execSQL(
            u"UPDATE accounts SET subtotal = 1921, discountAmount = 288.15, total = 1632.85 WHERE id = :a"_s,
            {m_account});
        logIn(u"maria"_s, u"1234"_s);
        openTable(u"Mesa 1"_s);

        QCOMPARE(page().LbIdOpen->text(), QString::number(m_account));
        QCOMPARE(page().LbDiscountOpen->text(), u"15%"_s);
        QCOMPARE(page().LbPersonsOpen->text(), u"3"_s);
        QCOMPARE(page().LbServiceOpen->text(), u"Comedor"_s);
        QCOMPARE(page().LbUserOpen->text(), u"maria"_s);
        const QString client =
            window()
                .db()
                .queryValue(u"SELECT clientName FROM clients WHERE id = (SELECT MAX(id) FROM clients)"_s)
                .toString();
        // The client's name appears twice on the page, in the header and in a label of its own,
        // and both must follow the account.
        QCOMPARE(page().LbClientOpen->text(), client);
        QCOMPARE(page().LbClient->text(), client);
        // Amounts have grouped thousands and two decimals; of the three, only the total carries
        // the currency sign.
        QCOMPARE(page().LbSubtotalOpen->text(), u"1,921.00"_s);
        QCOMPARE(page().LbDiscountAmountOpen->text(), u"288.15"_s);
        QCOMPARE(page().LbTotalOpen->text(), u"$1,632.85"_s);

        QTableWidget *grid = page().SgItemsOpen;
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->item(0, 0)->text(), u"1.5"_s);
        QCOMPARE(grid->item(0, 2)->text(), u"1,200.00"_s);
        // The note column keeps its state as the text "True" or "False" under Qt::UserRole and
        // leaves the display text empty, so a test has to read the role to know whether the line
        // has a note.
        QCOMPARE(grid->item(0, 4)->data(Qt::UserRole).toString(), u"True"_s);
        QVERIFY(grid->item(0, 4)->text().isEmpty()); // drawn as the icon
        // The prefix tells the destination, C- for the kitchen and B- for the bar, and the number
        // is the id of the request with its thousands grouped. A line with neither id has an empty
        // cell.
        QCOMPARE(grid->item(0, 5)->text(), u"C-7"_s);
        QCOMPARE(grid->item(1, 5)->text(), u"B-1,234"_s);
        QCOMPARE(grid->item(2, 5)->text(), QString());
        // the widest text + 8, rounded up, and the grid line the cell gives up
        const QFontMetricsF metrics(grid->font());
        // For a text 52.3 pixels wide this gives 53 + 8 + 1 = 62. The width is computed from the
        // grid's own font, so the check does not depend on the font of the machine.
        QCOMPARE(grid->columnWidth(2), int(std::ceil(metrics.horizontalAdvance(u"1,200.00"_s))) + 8 + 1);
        QCOMPARE(window().service().items().size(), 3);
    }

    // Follows one line through its whole life: added, changed, given a note, cleared of it and
    // removed. Each step works on the line the previous one left, so their order matters.
    void orderingFromTheMenu()
    {
        logIn(u"maria"_s, u"1234"_s);
        openTable(u"Mesa 1"_s);
        MenuPanel *menu = part<MenuPanel>(&window(), u"MenuPanel"_s);
        QVERIFY(!page().PnMenu->isHidden());
        QVERIFY(window().statusPanel(2).endsWith(u" categorias"_s));
        // A category must already be selected when the table opens; the query below uses it to
        // pick an article.
        QVERIFY(menu->idCategorySelected() != 0);

        // an article of the chosen category, added twice at quantity 2 and 1
        const TArrayOfVariant first = window().db().queryRow(
            u"SELECT FIRST 1 id, price FROM articles WHERE NOT isDeleted AND isAvailable AND id_category = :c "
            u"ORDER BY description"_s,
            {menu->idCategorySelected()});
        const quint16 article = quint16(first.value(0).toUInt());
        // Registered before the signal is emitted, because the dialog is answered while the emit
        // is still running: the items are checked directly after it.
        whenShown<TFrInsertUpdateAccountItem>(u"FrInsertUpdateAccountItem"_s, [](TFrInsertUpdateAccountItem *dialog) {
            dialog->EdQty->setText(u"2"_s);
            dialog->BtnOk->click();
        });
        // The signal stands in for a click on the article's card. The session has not been
        // switched to touch here, so the item dialog opens.
        emit menu->articleClicked(article);
        QCOMPARE(window().service().items().size(), 1);
        const qint32 added = window().service().items().first().id;
        // The model and the grid must both move to the new line, since the edit, note and remove
        // buttons below are pressed without selecting a row first.
        QCOMPARE(window().service().idItem(), added);
        QCOMPARE(page().selectedItemIndex(), 0); // the new line is selected
        const double price = first.value(1).toDouble();
        QCOMPARE(totals().value(0).toDouble(), 2 * price);
        // QCOMPARE allows a tiny relative difference between doubles, so the product with 0.85
        // need not be exact. At a price of 100 the two pieces make 200, less 15 % is 170.
        QCOMPARE(totals().value(2).toDouble(), 2 * price * 0.85);
        QCOMPARE(page().LbTotalOpen->text().isEmpty(), false);

        // cancelling the dialog adds nothing
        whenShown<TFrInsertUpdateAccountItem>(u"FrInsertUpdateAccountItem"_s,
                                              [](TFrInsertUpdateAccountItem *dialog) { dialog->BtnCancel->click(); });
        emit menu->articleClicked(article);
        QCOMPARE(window().service().items().size(), 1);

        // "Modificar": the same dialog on the selected line
        whenShown<TFrInsertUpdateAccountItem>(u"FrInsertUpdateAccountItem"_s, [](TFrInsertUpdateAccountItem *dialog) {
            // The quantity typed replaces the old one and is not added to it: the line goes from 2
            // to 3, and the subtotal to 3 times the price, not 5.
            dialog->EdQty->setText(u"3"_s);
            dialog->BtnOk->click();
        });
        page().BtnEditQty->click();
        QCOMPARE(window().service().items().first().qty, Money::fromInt(3));
        QCOMPARE(totals().value(0).toDouble(), 3 * price);

        // a note, then blanks clear it
        whenShown<TFrNotes>(u"FrNotes"_s, [](TFrNotes *dialog) {
            // The blanks around the text are there to be trimmed; the item must end up with "sin
            // cebolla" alone.
            dialog->EdNote->setText(u"  sin cebolla "_s);
            dialog->BtnOk->click();
        });
        page().BtnNote->click();
        QCOMPARE(window().service().items().first().note, u"sin cebolla"_s);
        QCOMPARE(page().SgItemsOpen->item(0, 4)->data(Qt::UserRole).toString(), u"True"_s);
        whenShown<TFrNotes>(u"FrNotes"_s, [](TFrNotes *dialog) {
            dialog->EdNote->setText(u"   "_s);
            dialog->BtnOk->click();
        });
        page().BtnNote->click();
        QCOMPARE(page().SgItemsOpen->item(0, 4)->data(Qt::UserRole).toString(), u"False"_s);

        // "Quitar" asks, then the account goes back to zero
        m_messages.yesNoAnswers = {true};
        page().BtnDelItem->click();
        QCOMPARE(m_messages.shown.last().caption, u"Eliminar artículo de la cuenta"_s);
        // Texts are compared letter for letter, so the wording here has to change together with
        // the program's.
        QCOMPARE(m_messages.shown.last().message, u"¿Estás segur@ de elimnar el artículo de la cuenta seleccionado?"_s);
        QVERIFY(window().service().items().isEmpty());
        // Against an expected 0.0 the tolerance of QCOMPARE vanishes, so the stored amount must be
        // exactly zero after the difference is taken off.
        QCOMPARE(totals().value(0).toDouble(), 0.0);
        QCOMPARE(totals().value(2).toDouble(), 0.0);
    }

    // On a touch station a tap adds at once: one more on the line it raises,
    // the pad's number first for more, the item dialog a long press away.
    void oneTapOnATouchStation()
    {
        logIn(u"maria"_s, u"1234"_s);
        // Set after the login and before the table is opened, so the account page comes up with
        // the session already marked as touch.
        window().session().isTouch = true;
        openTable(u"Mesa 1"_s);
        MenuPanel *menu = part<MenuPanel>(&window(), u"MenuPanel"_s);
        // An article of the selected category is needed because the test clicks its real card,
        // which is found by the article's id.
        const TArrayOfVariant first = window().db().queryRow(
            u"SELECT FIRST 1 id, price FROM articles WHERE NOT isDeleted AND isAvailable AND id_category = :c "
            u"ORDER BY description"_s,
            {menu->idCategorySelected()});
        const quint16 article = quint16(first.value(0).toUInt());
        const Money price = Money::fromDouble(first.value(1).toDouble());
        // Gives the quantities in list order, so one comparison shows both cases: a raised line
        // changes a number, a new line makes the list longer.
        const auto lines = [this] {
            QStringList out;
            for (const TAccountItem &item : window().service().items())
                out.append(item.qty.toPlainString());
            return out;
        };

        // a real tap on the article's card, then a second one raising its line
        auto *card = part<MenuControl>(menu, u"PnImage%1"_s.arg(article));
        QTest::mouseClick(card, Qt::LeftButton);
        // Polls, since what a real mouse click sets off may finish only when events are processed.
        QTRY_COMPARE(lines(), QStringList{u"1"_s});
        emit menu->articleClicked(article);
        // The second tap finds the line of 1 and raises it to 2 instead of adding another line of
        // 1.
        QCOMPARE(lines(), QStringList{u"2"_s});
        QCOMPARE(page().selectedItemIndex(), 0);
        // "3 ×" on the pad, then the article; the pad's field empties
        page().EdTapQty->setText(u"3"_s);
        emit menu->articleClicked(article);
        QCOMPARE(lines(), QStringList{u"5"_s});
        QVERIFY(page().EdTapQty->text().isEmpty());
        QCOMPARE(Money::fromDouble(totals().value(0).toDouble()), *Money::multiply(Money::fromInt(5), price));
        // a number that is none adds nothing
        page().EdTapQty->setText(u"0"_s);
        emit menu->articleClicked(article);
        QCOMPARE(m_messages.shown.last().message, u"Cantidad no válida."_s);
        QCOMPARE(lines(), QStringList{u"5"_s});
        // Empties the pad by hand, so that the refused text plays no part in the long press that
        // follows.
        page().EdTapQty->clear();

        // a long press: the item dialog, whose line is one of its own
        bool shown = false;
        whenShown<TFrInsertUpdateAccountItem>(u"FrInsertUpdateAccountItem"_s,
                                              [&shown](TFrInsertUpdateAccountItem *dialog) {
                                                  shown = true;
                                                  dialog->EdQty->setText(u"1"_s);
                                                  dialog->BtnOk->click();
                                              });
        // The button goes down without coming up, and the wait outlasts the hold time by 200 ms.
        // The dialog therefore has to open while the finger is still down.
        QTest::mousePress(card, Qt::LeftButton);
        QTest::qWait(MenuControl::kHoldMs + 200);
        QTRY_VERIFY(shown);
        QTest::mouseRelease(card, Qt::LeftButton);
        // Leaves time for anything the release might set off late, so the comparison below would
        // catch it.
        QTest::qWait(50);
        // The dialog's piece stays on a line of its own and does not raise the 5 to 6. A release
        // that counted as a tap would show as a different list.
        QCOMPARE(lines(), (QStringList{u"5"_s, u"1"_s})); // the release added nothing

        // the business turns one tap off: the tap asks again, with the pad's quantity
        window().db().execSQL(u"UPDATE config SET oneTapAdd = 0"_s);
        QString askedQty;
        whenShown<TFrInsertUpdateAccountItem>(u"FrInsertUpdateAccountItem"_s,
                                              [&askedQty](TFrInsertUpdateAccountItem *dialog) {
                                                  // Kept for the comparison after the emit. If the
                                                  // dialog never opened, the text would stay empty and
                                                  // the comparison would fail too.
                                                  askedQty = dialog->EdQty->text();
                                                  dialog->BtnCancel->click();
                                              });
        page().EdTapQty->setText(u"2"_s);
        emit menu->articleClicked(article);
        QCOMPARE(askedQty, u"2"_s);
        QCOMPARE(lines(), (QStringList{u"5"_s, u"1"_s}));
    }

    // An article with modifiers asks them in one panel before it is added;
    // the grid names them with the article.
    void modifiersAskedInOnePanel()
    {
        Database &db = window().db();
        logIn(u"maria"_s, u"1234"_s);
        window().session().isTouch = true;
        openTable(u"Mesa 1"_s);
        MenuPanel *menu = part<MenuPanel>(&window(), u"MenuPanel"_s);
        const TArrayOfVariant first = db.queryRow(
            u"SELECT FIRST 1 id, description FROM articles WHERE NOT isDeleted AND isAvailable AND id_category = :c "
            u"ORDER BY description"_s,
            {menu->idCategorySelected()});
        const quint16 article = quint16(first.value(0).toUInt());
        // A minimum and a maximum of 1 make the choice compulsory and single: accepting with none
        // is refused, and a second option replaces the first.
        const int term = db.queryValue(u"INSERT INTO modifier_groups (description, minChoices, maxChoices) "
                                       u"VALUES ('Término', 1, 1) RETURNING id"_s)
                             .toInt();
        const int medio = db.queryValue(u"INSERT INTO modifier_options (id_group, description) VALUES (:g, 'Medio') "
                                        u"RETURNING id"_s,
                                        {term})
                              .toInt();
        const int cocido = db.queryValue(u"INSERT INTO modifier_options (id_group, description, price) "
                                         u"VALUES (:g, 'Bien cocido', 5) RETURNING id"_s,
                                         {term})
                               .toInt();
        // The link is made when the menu is already on screen, so the article's modifiers have to
        // be found at the click.
        db.execSQL(u"INSERT INTO article_modifiers (id_article, id_group) VALUES (:a, :g)"_s, {article, term});

        // "Aceptar" with nothing chosen says what is missing; then Medio, changed for Bien cocido
        int shownTimes = 0;
        whenShown<TFrModifiers>(u"FrModifiers"_s, [&](TFrModifiers *panel) {
            ++shownTimes;
            QCOMPARE(panel->PnArticle->text(), first.value(1).toString());
            panel->BtnOk->click();
            // The refusal must leave the panel open, since the same panel is used for the choices
            // that follow.
            QVERIFY(panel->isVisible());
            QCOMPARE(m_messages.shown.last().message, u"Elige Término."_s);
            QVERIFY(panel->optionButton(medio)->height() >= TFrModifiers::kOptionHeight);
            panel->optionButton(medio)->click();
            panel->optionButton(cocido)->click(); // one choice: it takes Medio's place
            QCOMPARE(panel->chosen(), QList<qint32>{cocido});
            panel->BtnOk->click();
        });
        emit menu->articleClicked(article);
        // Polls for the line rather than expecting it as soon as the emit returns.
        QTRY_COMPARE(window().service().items().size(), 1);
        // One panel serves the whole exchange; the refused "Aceptar" must not lead to a second
        // one.
        QCOMPARE(shownTimes, 1);
        QCOMPARE(page().SgItemsOpen->item(0, 1)->text(), first.value(1).toString() + u" · Bien cocido"_s);
        // cancelling the panel adds nothing
        whenShown<TFrModifiers>(u"FrModifiers"_s, [](TFrModifiers *panel) { panel->BtnCancel->click(); });
        emit menu->articleClicked(article);
        QCOMPARE(window().service().items().size(), 1);
        // The quantity is checked as well as the count, because a tap that went through could
        // raise the existing line to 2 without adding a row.
        QCOMPARE(window().service().items().first().qty, Money::fromInt(1));
    }

    // The items grid shows every name of the demo menu whole at both screen
    // sizes, and the views' tabs are high enough for a finger.
    void theGridShowsWholeNames()
    {
        const QList<TArrayOfVariant> articles =
            window().db().queryRows(u"SELECT id, description, price FROM articles WHERE NOT isDeleted"_s);
        // Guards the loops below, which would pass without checking anything if the list of
        // articles were empty.
        QVERIFY(articles.size() > 30);
        // Each article that is not deleted gets a line, so each of those names has to fit, not
        // just the short ones.
        for (const TArrayOfVariant &a : articles)
            DemoRows::addItem(window().db(), {.idAccount = m_account,
                                              .idArticle = quint16(a.value(0).toUInt()),
                                              .qty = Money::fromInt(12),
                                              .price = Money::fromDouble(a.value(2).toDouble()),
                                              .idKitchen = 0});
        logIn(u"maria"_s, u"1234"_s);
        openTable(u"Mesa 1"_s);
        MenuPanel *menu = part<MenuPanel>(&window(), u"MenuPanel"_s);
        for (const QSize size : {QSize(1024, 768), QSize(1366, 768)}) {
            window().resize(size);
            // Lets the resize and the layout it triggers be processed; widths read at once could
            // still be those of the previous size.
            QTest::qWait(50);
            QTableWidget *grid = page().SgItemsOpen;
            const QFontMetrics metrics(grid->font());
            for (int row = 0; row < grid->rowCount(); ++row) {
                const QString name = grid->item(row, 1)->text();
                // Asks for 4 pixels beyond the text: a name 200 pixels wide needs a column of at
                // least 204. The message gives the name, the window size and both widths.
                QVERIFY2(metrics.horizontalAdvance(name) + 4 <= grid->columnWidth(1),
                         qPrintable(u"%1 at %2×%3: %4 px for %5"_s.arg(name)
                                        .arg(size.width())
                                        .arg(size.height())
                                        .arg(grid->columnWidth(1))
                                        .arg(metrics.horizontalAdvance(name))));
            }
            // every column in view: none pushed past the grid's right edge
            QVERIFY(grid->horizontalHeader()->length() <= grid->viewport()->width());
            for (QTabWidget *tabs : {menu->PcCategoriesMenu, menu->PcArticlesMenu})
                QVERIFY2(tabs->tabBar()->height() >= 44, qPrintable(QString::number(tabs->tabBar()->height())));
        }
    }

    // The menu on screen can be older than the articles table, so adding has to look at the
    // article's present state and not at the card that was clicked.
    void anArticleGoneSinceTheMenuWasBuilt()
    {
        logIn(u"maria"_s, u"1234"_s);
        openTable(u"Mesa 1"_s);
        const quint16 article =
            quint16(window()
                        .db()
                        .queryValue(u"SELECT FIRST 1 id FROM articles WHERE isAvailable AND NOT isDeleted"_s)
                        .toUInt());
        // Must come after openTable(); done earlier, the menu would be built with the change
        // already made and there would be no outdated article to click.
        window().db().execSQL(u"UPDATE articles SET isAvailable = false WHERE id = :id"_s, {article});
        emit part<MenuPanel>(&window(), u"MenuPanel"_s)->articleClicked(article);
        // The whole list is compared, so a second popup would fail the test as well as a missing
        // one.
        QCOMPARE(m_messages.popups(), QStringList{u"Artículo no disponible."_s});
        QVERIFY(window().service().items().isEmpty());
    }

    // The chosen tabs must survive the end of a session and be stored for this station alone.
    void eachStationKeepsItsMenuViews()
    {
        logIn(u"maria"_s, u"1234"_s);
        openTable(u"Mesa 1"_s);
        part<MenuPanel>(&window(), u"MenuPanel"_s)->PcCategoriesMenu->setCurrentIndex(1); // "Lista"
        part<MenuPanel>(&window(), u"MenuPanel"_s)->PcArticlesMenu->setCurrentIndex(2);   // "Mosaicos"
        // Ends the session. The panel is looked up again after the next login, so no pointer is
        // held across the change of session.
        part<QToolButton>(&window(), u"BtnSession"_s)->click();
        logIn(u"maria"_s, u"1234"_s);
        openTable(u"Mesa 1"_s);
        QCOMPARE(part<MenuPanel>(&window(), u"MenuPanel"_s)->PcCategoriesMenu->currentIndex(), 1);
        QCOMPARE(part<MenuPanel>(&window(), u"MenuPanel"_s)->PcArticlesMenu->currentIndex(), 2);
        const TArrayOfVariant views = window().db().queryRow(
            u"SELECT pageIndexCategories, pageIndexArticles FROM stations WHERE id = :id"_s, {window().session().idPc});
        // The database is checked besides the tabs: widgets that merely lived on through the
        // logout would also show 1 and 2.
        QCOMPARE(views.value(0).toInt(), 1);
        QCOMPARE(views.value(1).toInt(), 2);
        // another station still has the first views
        QCOMPARE(window()
                     .db()
                     .queryValue(u"SELECT COUNT(*) FROM stations WHERE id <> :id AND (pageIndexCategories <> 0 OR "
                                 u"pageIndexArticles <> 0)"_s,
                                 {window().session().idPc})
                     .toInt(),
                 0);
    }

    void sendingAndPrintingFromTheAccount()
    {
        RecordingPrinting printing({u"Cocina"_s, u"Barra"_s, u"Tickets"_s});
        // The window goes on using this object, which is local to the test and ends before
        // cleanup() destroys the window. That is why the last line sets the printing back to null.
        window().setPrinting(&printing);
        // One line for the kitchen and one for the bar, both unsent, so that a single request has
        // to split into two documents.
        addItem(u"1"_s, u"30"_s, QString(), false, 0, 0);
        addItem(u"2"_s, u"45.5"_s, QString(), true, 0, 0);
        logIn(u"maria"_s, u"1234"_s);
        // The printers are assigned before the table is opened, so they are in place when the page
        // decides which buttons to show.
        window().db().execSQL(
            u"UPDATE stations SET kitchen = 'Cocina', bar = 'Barra', ticket = 'Tickets' WHERE id = :id"_s,
            {window().session().idPc});
        openTable(u"Mesa 1"_s);
        QVERIFY(!page().BtnRequest->isHidden());
        QVERIFY(!page().BtnPrintAccountOpen->isHidden());

        page().BtnRequest->click();
        // One document for each destination: the line of 1 goes to the kitchen and the line of 2
        // to the bar.
        QCOMPARE(printing.documents.size(), 2);
        QVERIFY(page().SgItemsOpen->item(0, 5)->text().startsWith(u"C-"_s)); // shown as sent
        QVERIFY(page().SgItemsOpen->item(1, 5)->text().startsWith(u"B-"_s));

        page().BtnRequest->click(); // nothing new
        QCOMPARE(m_messages.shown.last().kind, u"warning"_s);
        QCOMPARE(m_messages.shown.last().caption, u"Pedir"_s);
        QCOMPARE(m_messages.shown.last().message, u"El pedido ya fue enviado previamente"_s);
        // The count staying at 2 shows that the second press only warned and sent nothing again.
        QCOMPARE(printing.documents.size(), 2);

        page().BtnPrintAccountOpen->click();
        QCOMPARE(printing.documents.size(), 3);
        QCOMPARE(printing.documents.last()->printer, u"Tickets"_s);
        QVERIFY(printing.documents.last()->allTexts().contains(u"Atiende: maria"_s));
        QCOMPARE(printing.documents.last()->pictures.size(), 1); // the logo of the top bar

        // the server station prints what mobile devices ask for
        QVERIFY(window().session().isThisServer);
        window().db().execSQL(u"INSERT INTO remote_orders(orderName, orderValue) VALUES('print', :a)"_s, {m_account});
        // No button is pressed here. The station has to notice the new row by itself, so the test
        // polls until the fourth document arrives.
        QTRY_COMPARE(printing.documents.size(), 4);
        window().setPrinting(nullptr);
    }

    // When the business asks for a reason, voiding a sent item and
    // cancelling the account ask for one; cancelled there, nothing is done;
    // the reason chosen goes into the audit trail with the act.
    void voidingAsksTheReason()
    {
        Database &db = window().db();
        RecordingPrinting printing({u"Cocina"_s});
        window().setPrinting(&printing);
        // The kitchen's printer is needed later, when removing the sent item must print a
        // cancellation.
        db.execSQL(u"UPDATE stations SET kitchen = 'Cocina' WHERE id = :id"_s, {window().session().idPc});
        db.execSQL(u"UPDATE config SET isAskVoidReason = TRUE"_s);
        // The item counts as sent because it points at this kitchen request, already marked as
        // printed. Nothing was printed in the test itself, so the first document recorded is the
        // cancellation.
        const qint32 kitchen = db.queryValue(u"INSERT INTO kitchen (id_account, id_user, isPrinted) VALUES (:a, 2, TRUE) "
                                             u"RETURNING id"_s,
                                             {m_account})
                                   .toInt();
        addItem(u"1"_s, u"30"_s, QString(), false, kitchen, 0);
        logIn(u"admin"_s, QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD));
        openTable(u"Mesa 1"_s);
        // Joins the trail into one text of kind and reason pairs, such as "1:Producto agotado". An
        // empty trail gives an empty text, which is how the test sees that a cancelled act left no
        // record.
        const auto audited = [&] {
            return db.queryValue(u"SELECT LIST(kind || ':' || reason, ',') FROM audit_trail"_s).toString();
        };

        page().SgItemsOpen->selectRow(0);
        QCOMPARE(page().selectedItemIndex(), 0);
        // Only the yes/no question gets an answer. No choice is queued, so the reason box that
        // follows counts as cancelled and the item must stay.
        m_messages.yesNoAnswers = {true};
        page().BtnDelItem->click(); // the reason box cancelled
        QVERIFY(!m_messages.shown.isEmpty());
        QCOMPARE(m_messages.shown.last().kind, u"choice"_s);
        QCOMPARE(m_messages.shown.last().caption, u"Quitar artículo enviado"_s);
        QCOMPARE(window().service().items().size(), 1);
        QCOMPARE(audited(), QString());

        page().SgItemsOpen->selectRow(0);
        m_messages.yesNoAnswers = {true};
        // Both answers are needed now: the first confirms the removal, the second picks the reason
        // that must reach the audit trail and the kitchen's ticket.
        m_messages.choiceAnswers = {u"Producto agotado"_s};
        page().BtnDelItem->click();
        QVERIFY(window().service().items().isEmpty());
        QCOMPARE(audited(), u"1:Producto agotado"_s);
        // the kitchen hears it, and why
        QCOMPARE(printing.documents.size(), 1);
        QVERIFY(printing.documents.last()->allTexts().contains(u"CANCELACION"_s));
        QVERIFY(printing.documents.last()->allTexts().contains(u"Motivo: Producto agotado"_s));
        // The ticket names the request the item was sent with, so the kitchen can find the order
        // it belongs to.
        QVERIFY(printing.documents.last()->allTexts().contains(u"Del pedido # %1"_s.arg(kitchen)));

        m_messages.yesNoAnswers = {true};
        m_messages.choiceAnswers = {u"Error al tomar la orden"_s};
        page().BtnDelAccountOpen->click();
        QCOMPARE(m_messages.shown.last().caption, u"Cancelar cuenta"_s);
        QCOMPARE(db.queryValue(u"SELECT COUNT(*) FROM accounts WHERE id = :id"_s, {m_account}).toInt(), 0);
        // The second act is added to the first, and the different kind keeps them apart: 1 was
        // written for the removed item, 4 for the cancelled account.
        QCOMPARE(audited(), u"1:Producto agotado,4:Error al tomar la orden"_s);
        QVERIFY(m_messages.errors().isEmpty());
        window().setPrinting(nullptr);
    }

    // What the kitchen is told as a sent item changes, through the window
    // as a waiter does it: raised, the difference goes with the next
    // "Pedir" on a line of its own; lowered or removed, a cancellation
    // prints at once; in the end the kitchen was told what the account has.
    void sentItemChangesReachTheKitchen()
    {
        Database &db = window().db();
        RecordingPrinting printing({u"Cocina"_s, u"Barra"_s});
        window().setPrinting(&printing);
        addItem(u"1"_s, u"30"_s, u"sin cebolla"_s, false, 0, 0);
        // addItem() used anyArticle() too, so this is the description of the line just added. The
        // helpers below look for it on the tickets.
        const QString article =
            db.queryValue(u"SELECT description FROM articles WHERE id = :id"_s, {int(anyArticle())}).toString();
        logIn(u"maria"_s, u"1234"_s);
        db.execSQL(u"UPDATE stations SET kitchen = 'Cocina', bar = 'Barra' WHERE id = :id"_s,
                   {window().session().idPc});
        openTable(u"Mesa 1"_s);
        // the ticket's line of the article: quantity and description
        const auto lineOf = [&](int document) {
            const RecordingPrinting::Document &doc = *printing.documents.at(document);
            QStringList texts;
            for (const RecordingPrinting::Text &text : doc.line(doc.find(article).y))
                texts.append(text.text);
            return texts.join(u' ');
        };
        const auto isCancellation = [&](int document) {
            return printing.documents.at(document)->allTexts().contains(u"CANCELACION"_s);
        };
        // Selects the row, arranges the answer and only then presses the button. The dialog's
        // answer copies the quantity, so it does not depend on this call's argument still being
        // alive.
        const auto editSelected = [&](int row, const QString &qty) {
            page().SgItemsOpen->selectRow(row);
            whenShown<TFrInsertUpdateAccountItem>(u"FrInsertUpdateAccountItem"_s,
                                                  [qty](TFrInsertUpdateAccountItem *dialog) {
                                                      dialog->EdQty->setText(qty);
                                                      dialog->BtnOk->click();
                                                  });
            page().BtnEditQty->click();
        };

        page().BtnRequest->click();
        QCOMPARE(printing.documents.size(), 1);
        QCOMPARE(lineOf(0), u"1 "_s + article);
        QVERIFY(printing.documents.at(0)->allTexts().contains(u"(sin cebolla)"_s));

        // raised from 1 to 3: nothing prints yet; 2 more wait, unsent, with the note
        editSelected(0, u"3"_s);
        QCOMPARE(printing.documents.size(), 1);
        QCOMPARE(window().service().items().size(), 2);
        const TAccountItem raised = window().service().items().at(1);
        QCOMPARE(raised.qty, Money::fromInt(2));
        QCOMPARE(raised.note, u"sin cebolla"_s);
        QCOMPARE(raised.idKitchen, 0);
        QCOMPARE(page().selectedItemIndex(), 1);
        QCOMPARE(totals().value(0).toDouble(), 90.0);
        page().BtnRequest->click();
        QCOMPARE(printing.documents.size(), 2);
        QVERIFY(!isCancellation(1));
        // Only the 2 waiting pieces are on this ticket; the first piece was sent before and must
        // not be asked for twice.
        QCOMPARE(lineOf(1), u"2 "_s + article);
        QVERIFY(printing.documents.at(1)->allTexts().contains(u"(sin cebolla)"_s));
        // Kept because the next cancellation has to name the request this line went out with, not
        // the first one.
        const qint32 second = window().service().items().at(1).idKitchen;
        QVERIFY(second != 0);

        // lowered from 2 to 1: a cancellation of 1 from that request, at once
        editSelected(1, u"1"_s);
        QCOMPARE(printing.documents.size(), 3);
        QVERIFY(isCancellation(2));
        // The ticket carries the difference, 2 - 1 = 1, and not the quantity that remains. Here
        // the two happen to be the same number; the cancellation mark tells how to read it.
        QCOMPARE(lineOf(2), u"1 "_s + article);
        QVERIFY(printing.documents.at(2)->allTexts().contains(u"Del pedido # %1"_s.arg(second)));
        QVERIFY(printing.documents.at(2)->allTexts().contains(u"(sin cebolla)"_s));

        // removed: the whole line is cancelled
        page().SgItemsOpen->selectRow(0);
        m_messages.yesNoAnswers = {true};
        page().BtnDelItem->click();
        QCOMPARE(window().service().items().size(), 1);
        QCOMPARE(printing.documents.size(), 4);
        QVERIFY(isCancellation(3));
        QCOMPARE(lineOf(3), u"1 "_s + article);

        // nothing is left unsent; the kitchen was told 1 + 2 - 1 - 1
        page().BtnRequest->click();
        QCOMPARE(m_messages.shown.last().message, u"El pedido ya fue enviado previamente"_s);
        QCOMPARE(printing.documents.size(), 4);
        QCOMPARE(window().service().items().first().qty, Money::fromInt(1));
        QCOMPARE(totals().value(0).toDouble(), 30.0);
        QVERIFY(m_messages.errors().isEmpty());
        window().setPrinting(nullptr);
    }

    // The expected text has one digit for each button, 1 for shown. The rows vary the user, the
    // settings and whether the account has items, as each of the three can change the result.
    void buttonsFollowPermissionsAndSettings_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("settingsForAll");
        QTest::addColumn<bool>("items");
        // cancel account, note, edit item, remove item
        QTest::addColumn<QString>("shown");
        QTest::newRow("waiter with items") << u"maria"_s << u"1234"_s << false << true << u"1101"_s;
        // Beside the waiter's row, this one has the same items and settings, so the difference
        // between 1101 and 0100 comes from the user alone.
        QTest::newRow("cashier with items") << u"jose"_s << u"5678"_s << false << true << u"0100"_s;
        QTest::newRow("cashier, settings for all") << u"jose"_s << u"5678"_s << true << true << u"1111"_s;
        // Without items the three item buttons are hidden, while cancelling the account becomes
        // available to the cashier even with the settings off.
        QTest::newRow("cashier, empty account") << u"jose"_s << u"5678"_s << false << false << u"1000"_s;
    }

    void buttonsFollowPermissionsAndSettings()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, settingsForAll);
        QFETCH(bool, items);
        QFETCH(QString, shown);
        // The one bound value fills all three settings, as the same named parameter is repeated.
        // It is written before the login and the opening of the table, so the page is built with
        // it.
        window().db().execSQL(u"UPDATE config SET isShowButtonCancelAccount = :s, isShowButtonEditItem = :s, "
                              u"isShowButtonRemoveItem = :s"_s,
                              {settingsForAll});
        if (items)
            addItem(u"1"_s, u"30"_s, QString(), false, 0, 0);
        logIn(user, password);
        openTable(u"Mesa 1"_s);
        // isHidden() tells whether the button itself was hidden, whatever the state of its
        // parents. The first digit is wrapped in QString so that each + appends a character; two
        // bare character values would be added as numbers.
        const QString actual =
            QString(!page().BtnDelAccountOpen->isHidden() ? u'1' : u'0') + (!page().BtnNote->isHidden() ? u'1' : u'0') +
            (!page().BtnEditQty->isHidden() ? u'1' : u'0') + (!page().BtnDelItem->isHidden() ? u'1' : u'0');
        QCOMPARE(actual, shown);
    }
};

// Supplies main() and the application object the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAccountSection)
#include "TestAccountSection.moc"

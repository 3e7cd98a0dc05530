// The item and note dialogs through their widgets, offscreen, against the demo
// database. Permissions are written as the five flags of the permissions JSON:
// administrator, modify prices, remove items, cancel accounts, charge.
#include "data/Permissions.h"
#include "data/RowValues.h"
#include "data/Session.h"
#include "ordering/UnInsertUpdateAccountItem.h"
#include "ordering/UnNotes.h"
#include "support/RecordingPrinting.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The administrator's session, with the permissions of flags.
TSession sessionWith(const QString &flags)
{
    TSession session;
    // The user stays the same for all flags, so rows differ in permissions and not in who is
    // logged in.
    session.idUser = 1;
    session.setPermissions(Permissions::fromFlags(flags));
    return session;
}

} // namespace

namespace {

// Meant for literals that parse: the result is dereferenced without a look at it.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Replaces the whole text through key events, as a user would. An empty text leaves the box empty,
// which the refusal rows rely on.
void type(QLineEdit *edit, const QString &text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

} // namespace

// Each test follows one path: build an item, hand it to a dialog with setItem, show it, type, and
// click a button. The outcome is then read from three sides: the dialog's own state, the recorded
// popups, and the rows that lines() and subtotal() fetch back from the database. An error message
// recorded along the way fails the test in cleanup(), even when its own comparisons pass.
class TestItemDialogs : public QObject
{
    Q_OBJECT

private:
    // Replaced for every test and data row, so db() and messages() are valid only between init()
    // and cleanup(). The dialogs are locals of the tests and are gone before it is released.
    std::unique_ptr<DatabaseFixture> m_fixture;
    RecordingPrinting m_printing{{u"Cocina"_s, u"Barra"_s}};
    quint16 m_article = 0; // Tostada de tinga
    qint32 m_account = 0;  // subtotal 100, discount 0.10

    Database &db() { return m_fixture->db(); }
    RecordingMessages &messages() { return m_fixture->messages(); }

    // Id 0 marks an item that is not in the database yet. The quantity is 1, so the price also
    // serves as the amount.
    TAccountItem menuChoice(Money price = m("45.5"))
    {
        return TAccountItem(0, m_account, Money::fromInt(1), m_article, u"Tostada de tinga"_s, price, price, QString(),
                            false, 0, 0);
    }

    // An item of quantity 3 at 45.50 already on the account, as the grid shows it.
    TAccountItem storedItem()
    {
        // Every call inserts another row, so a test calls this once and keeps the result. The
        // returned item is put together by hand with the new id and the amount 3 x 45.5 = 136.5.
        const qint32 id = DemoRows::addItem(
            db(), {.idAccount = m_account, .idArticle = m_article, .qty = m("3"), .price = m("45.5")});
        return TAccountItem(id, m_account, m("3"), m_article, u"Tostada de tinga"_s, m("45.5"), m("136.5"), QString(),
                            false, 0, 0);
    }

    // Gives one text per item as quantity, price, amount and note, so one comparison covers both
    // the values and the number of rows. Trailing zeros are dropped, and an item without a note
    // ends in the separating space, as in "2 45.5 91 ".
    QStringList lines()
    {
        QStringList out;
        const QList<TArrayOfVariant> rows = db().queryRows(
            u"SELECT qty, price, amount, note FROM account_items WHERE id_account = :id ORDER BY id"_s, {m_account});
        // The four values go into one arg() call, which fills the places in a single pass; a
        // percent sign in a note is not taken for a placeholder.
        for (const TArrayOfVariant &row : rows)
            out.append(u"%1 %2 %3 %4"_s.arg(RowValues::toMoney(row, 0).toPlainString(),
                                            RowValues::toMoney(row, 1).toPlainString(),
                                            RowValues::toMoney(row, 2).toPlainString(), RowValues::toText(row, 3)));
        return out;
    }

    // Reads the total stored with the account instead of adding up the items. The expected values
    // leave the 0.10 discount out: two at 45.5 give 91, not 81.9.
    Money subtotal()
    {
        return RowValues::toMoney(db().queryValue(u"SELECT subtotal FROM accounts WHERE id = :id"_s, {m_account}));
    }

private slots:
    // Qt Test runs this before every data row too, so the tests can compare the complete list of
    // items without clearing up after each other.
    void init()
    {
        m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Demo);
        m_article = DemoRows::articleId(db(), u"Tostada de tinga"_s);
        m_account = DemoRows::openAccount(db(), {.discount = m("0.10")});
        // Later steps build items from these ids; a failure here keeps the test body from running
        // on an id of 0.
        QVERIFY(m_article > 0 && m_account > 0);
    }

    void cleanup()
    {
        // The messages belong to the fixture, so the errors are copied out before it goes. The
        // check comes last because QVERIFY2 returns on failure, and the old fixture would then
        // still be alive while the next init() builds a new one.
        const QStringList errors = messages().errors();
        m_fixture.reset();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    }

    void itemDialogShowsTheItem_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("permissions");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<bool>("priceEnabled");
        QTest::newRow("adding, no permissions")
            << false << u"00000"_s << u"Agregando artículo a la cuenta"_s << u"1"_s << false;
        QTest::newRow("adding, administrator")
            << false << u"10000"_s << u"Agregando artículo a la cuenta"_s << u"1"_s << true;
        QTest::newRow("adding, modify prices")
            << false << u"01000"_s << u"Agregando artículo a la cuenta"_s << u"1"_s << true;
        // Holds the three flags that have no say over prices, so the price box must stay disabled
        // even with all of them set.
        QTest::newRow("modifying, remove items only")
            << true << u"00111"_s << u"Modificando artículo de la cuenta"_s << u"3"_s << false;
    }

    void itemDialogShowsTheItem()
    {
        QFETCH(bool, existing);
        QFETCH(QString, permissions);
        QFETCH(QString, caption);
        QFETCH(QString, qty);
        QFETCH(bool, priceEnabled);
        TFrInsertUpdateAccountItem dialog(db(), messages(), m_printing);
        // The stored row is inserted only when the data row asks for an existing item; otherwise
        // the account stays empty.
        dialog.setItem(existing ? storedItem() : menuChoice(), sessionWith(permissions));
        dialog.show();

        QCOMPARE(dialog.windowTitle(), caption);
        QCOMPARE(dialog.size(), QSize(320, 209));
        // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QCOMPARE(dialog.palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(dialog.PnArticle->text(), u"Tostada de tinga"_s);
        // QFont reports the family that was asked for, so this holds on machines where the font is
        // not installed.
        QCOMPARE(dialog.PnArticle->font().family(), u"Segoe UI Semibold"_s);
        QVERIFY(dialog.PnArticle->font().bold());
        QCOMPARE(dialog.EdQty->text(), qty);
        QCOMPARE(dialog.EdPrice->text(), u"45.5"_s);
        QCOMPARE(dialog.EdPrice->isEnabled(), priceEnabled);
        QVERIFY(dialog.EdQty->isEnabled());
        // The alignment also carries vertical flags, so only the horizontal one is compared.
        QCOMPARE(dialog.EdQty->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        QCOMPARE(dialog.EdQty->maxLength(), 5);
        // focusWidget() names the box that has the focus within the dialog even when its window is
        // not the active one, which hasFocus() would require. With the text selected as well, the
        // first key typed replaces the quantity.
        QCOMPARE(dialog.focusWidget(), dialog.EdQty);
        QCOMPARE(dialog.EdQty->selectedText(), qty);
        QVERIFY(dialog.BtnOk->isDefault());
        QCOMPARE(dialog.BtnOk->text(), u"Aceptar"_s);
        QCOMPARE(dialog.BtnCancel->text(), u"Cancelar"_s);
    }

    void itemDialogRefuses_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("permissions");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("price"); // typed when the box is enabled
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        const QString badQty = u"Cantidad no válida."_s;
        const QString noReduce = u"No se permite reducir la cantidad anterior."_s;
        QTest::newRow("quantity 0") << false << u"00000"_s << u"0"_s << QString() << badQty << u"EdQty"_s;
        QTest::newRow("empty quantity") << false << u"00000"_s << QString() << QString() << badQty << u"EdQty"_s;
        QTest::newRow("letters") << false << u"00000"_s << u"uno"_s << QString() << badQty << u"EdQty"_s;
        // The administrator flag is there to enable the price box; without it the 0 would never be
        // typed.
        QTest::newRow("price 0") << false << u"10000"_s << u"1"_s << u"0"_s << u"Precio no válido."_s << u"EdPrice"_s;
        // The stored quantity is 3, so 2 is a reduction. The price box is enabled here and gets
        // emptied, yet the expected popup is about the quantity: that check comes before the one
        // on the price.
        QTest::newRow("reducing without permission")
            << true << u"01011"_s << u"2"_s << QString() << noReduce << u"EdQty"_s;
        // Being administrator is enough to change a price but not to reduce a quantity, which
        // takes the remove items flag itself.
        QTest::newRow("reducing as administrator alone")
            << true << u"11011"_s << u"2"_s << QString() << noReduce << u"EdQty"_s;
    }

    // The popup over the dialog, the field focused, the dialog open and
    // nothing written.
    void itemDialogRefuses()
    {
        QFETCH(bool, existing);
        QFETCH(QString, permissions);
        QFETCH(QString, qty);
        QFETCH(QString, price);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        const TAccountItem item = existing ? storedItem() : menuChoice();
        // Read after the item is made, so for an existing item the row that storedItem() inserts
        // is already part of the state to be kept.
        const QStringList linesBefore = lines();
        const Money subtotalBefore = subtotal();
        TFrInsertUpdateAccountItem dialog(db(), messages(), m_printing);
        dialog.setItem(item, sessionWith(permissions));
        dialog.show();
        type(dialog.EdQty, qty);
        // Clearing works on a disabled box as well, so without this condition type() would wipe
        // out a price that the user cannot touch.
        if (dialog.EdPrice->isEnabled())
            type(dialog.EdPrice, price);
        QTest::mouseClick(dialog.BtnOk, Qt::LeftButton);

        // Comparing the whole list also proves that a single popup appeared, not one per invalid
        // box.
        QCOMPARE(messages().popups(), QStringList{message});
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.focusWidget()->objectName(), focused);
        // Refused input must not reach the dialog's item either, or a caller reading it would see
        // values that were never saved.
        QCOMPARE(dialog.item().toString(), item.toString());
        QCOMPARE(lines(), linesBefore);
        QCOMPARE(subtotal(), subtotalBefore);
    }

    void itemDialogSaves_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("permissions");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("price"); // typed when the box is enabled
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<Money>("subtotal");
        // The price 1 is never typed, because these flags leave the box disabled; the catalogue
        // price counts and 2 x 45.5 gives 91.
        QTest::newRow("adding at the catalogue price")
            << false << u"00000"_s << u"2"_s << u"1"_s << QStringList{u"2 45.5 91 "_s} << m("91");
        QTest::newRow("adding at another price")
            << false << u"01000"_s << u"1.5"_s << u"40"_s << QStringList{u"1.5 40 60 "_s} << m("60");
        // Going from 3 to 4 needs no permission at all; only a lower quantity does. The amount is
        // worked out again as 4 x 45.5 = 182.
        QTest::newRow("raising without permission")
            << true << u"00000"_s << u"4"_s << QString() << QStringList{u"4 45.5 182 "_s} << m("182");
        QTest::newRow("reducing with permission")
            << true << u"00100"_s << u"2"_s << QString() << QStringList{u"2 45.5 91 "_s} << m("91");
    }

    void itemDialogSaves()
    {
        QFETCH(bool, existing);
        QFETCH(QString, permissions);
        QFETCH(QString, qty);
        QFETCH(QString, price);
        QFETCH(QStringList, lines);
        QFETCH(Money, subtotal);
        const TAccountItem item = existing ? storedItem() : menuChoice();
        TFrInsertUpdateAccountItem dialog(db(), messages(), m_printing);
        dialog.setItem(item, sessionWith(permissions));
        dialog.show();
        type(dialog.EdQty, qty);
        if (dialog.EdPrice->isEnabled())
            type(dialog.EdPrice, price);
        QTest::mouseClick(dialog.BtnOk, Qt::LeftButton);

        QVERIFY(messages().popups().isEmpty());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // A new item starts with id 0 and must come back with the id of its row. An existing one
        // keeps its id, and the single expected line shows that it was updated and not added a
        // second time.
        QVERIFY(dialog.item().id > 0);
        if (existing)
            QCOMPARE(dialog.item().id, item.id);
        // QFETCH has declared locals called lines and subtotal that hide the member functions,
        // hence the explicit this.
        QCOMPARE(this->lines(), lines);
        QCOMPARE(this->subtotal(), subtotal);
    }

    // The dialog lives for the whole run: every showing starts from its item.
    void itemDialogShownAgainStartsOver()
    {
        TFrInsertUpdateAccountItem dialog(db(), messages(), m_printing);
        dialog.setItem(storedItem(), sessionWith(u"00000"_s));
        dialog.show();
        // The abandoned 9 must show up neither in the database nor in the next showing.
        type(dialog.EdQty, u"9"_s);
        QTest::mouseClick(dialog.BtnCancel, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(lines(), QStringList{u"3 45.5 136.5 "_s});

        // a new item has no previous quantity: 1 is no reduction of the 3 before
        dialog.setItem(menuChoice(), sessionWith(u"00000"_s));
        dialog.show();
        QCOMPARE(dialog.windowTitle(), u"Agregando artículo a la cuenta"_s);
        QCOMPARE(dialog.EdQty->text(), u"1"_s);
        // Nothing is typed this time: accepting the dialog as shown saves the quantity of 1.
        QTest::mouseClick(dialog.BtnOk, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The extra parentheses keep the comma between the two strings from splitting the macro's
        // arguments.
        QCOMPARE(lines(), (QStringList{u"3 45.5 136.5 "_s, u"1 45.5 45.5 "_s}));
    }

    // Five typed characters at most, but a longer stored price is shown and
    // kept whole, also in a disabled box.
    void longPriceIsKeptWhole()
    {
        TFrInsertUpdateAccountItem dialog(db(), messages(), m_printing);
        // The price has six characters, one more than can be typed, and the flags leave its box
        // disabled, so it has to pass from item to box to database unchanged.
        dialog.setItem(menuChoice(m("1234.5")), sessionWith(u"00000"_s));
        dialog.show();
        QCOMPARE(dialog.EdPrice->text(), u"1234.5"_s);
        QTest::mouseClick(dialog.BtnOk, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.item().price, m("1234.5"));
        QCOMPARE(lines(), QStringList{u"1 1234.5 1234.5 "_s});
    }

    void notesDialogShowsTheNote()
    {
        const TAccountItem item = storedItem();
        TFrNotes dialog(db(), messages());
        // The note is passed apart from the item. The stored row has none, so the text seen below
        // can only come from this argument.
        dialog.setItem(item.idAccount, item.id, item.article, u"Sin cebolla"_s);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), u"Nota del artículo"_s);
        QCOMPARE(dialog.size(), QSize(548, 177));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QCOMPARE(dialog.palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(dialog.PnArticle->text(), u"Tostada de tinga"_s);
        QCOMPARE(dialog.EdNote->maxLength(), 128);
        QCOMPARE(dialog.focusWidget(), dialog.EdNote);
        // The old note is selected whole, so typing replaces it instead of adding to it.
        QCOMPARE(dialog.EdNote->selectedText(), u"Sin cebolla"_s);
        QCOMPARE(dialog.BtnOk->text(), u"Aceptar"_s);
        QCOMPARE(dialog.BtnCancel->text(), u"Cancelar"_s);
    }

    void notesDialogWrites_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("trimmed") << u"  Sin sal  "_s << u"Sin sal"_s;
        // Trimming leaves nothing of the blanks, so this is how a user removes a note.
        QTest::newRow("blanks clear it") << u"   "_s << QString();
    }

    void notesDialogWrites()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        const TAccountItem item = storedItem();
        TFrNotes dialog(db(), messages());
        dialog.setItem(item.idAccount, item.id, item.article, u"Sin cebolla"_s);
        dialog.show();
        type(dialog.EdNote, typed);
        QTest::mouseClick(dialog.BtnOk, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        // The fixed part ends in the space before the note, and comparing it too shows that
        // quantity, price and amount are untouched by the save.
        QCOMPARE(lines(), QStringList{u"3 45.5 136.5 "_s + stored});
    }

    // A note the database cannot keep is refused over the dialog, naming the
    // box, before it is written; the note stays as it was, the dialog open;
    // a note of accented letters to the box's length is written whole.
    void notesDialogRefusesWhatCannotBeKept()
    {
        const TAccountItem item = storedItem();
        TFrNotes dialog(db(), messages());
        dialog.setItem(item.idAccount, item.id, item.article, QString());
        dialog.show();
        // Set directly because the emoji takes two UTF-16 units, while simulated typing sends one
        // character at a time.
        dialog.EdNote->setText(u"Sin cebolla 🧅"_s);
        QTest::mouseClick(dialog.BtnOk, Qt::LeftButton);
        QCOMPARE(messages().popups(),
                 QStringList{u"«Nota» tiene caracteres que no se pueden guardar: 🧅. Quítalos o usa letras, números y "
                             u"signos comunes."_s});
        // A write that was tried and failed would be recorded as an error, so this tells a refusal
        // up front from a failed save.
        QVERIFY(messages().errors().isEmpty());
        QVERIFY(dialog.isVisible());
        QCOMPARE(lines(), QStringList{u"3 45.5 136.5 "_s});
        // Each ñ takes two bytes in UTF-8, so 128 of them make 256 bytes: the limit has to hold in
        // characters, not in bytes. The same open dialog is used, which shows that a refusal does
        // not stop a later save.
        const QString longest(dialog.EdNote->maxLength(), u'ñ');
        dialog.EdNote->setText(longest);
        QTest::mouseClick(dialog.BtnOk, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(lines(), QStringList{u"3 45.5 136.5 "_s + longest});
    }

    void notesDialogCancelWritesNothing()
    {
        const TAccountItem item = storedItem();
        TFrNotes dialog(db(), messages());
        dialog.setItem(item.idAccount, item.id, item.article, QString());
        dialog.show();
        type(dialog.EdNote, u"Bien cocido"_s);
        // The typed note would be valid, so only the cancelling can be the reason that the row
        // stays without one.
        QTest::mouseClick(dialog.BtnCancel, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(lines(), QStringList{u"3 45.5 136.5 "_s});
    }
};

// Widgets need a full QApplication, so the main without a GUI would not do here.
QTEST_MAIN(TestItemDialogs)
#include "TestItemDialogs.moc"

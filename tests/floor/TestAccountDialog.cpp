// The account dialog through its widgets, offscreen, against the demo
// database (services "A domicilio", "Comedor", "Para llevar"; Mesa 1 is
// maria's, user 2).
#include "data/Records.h"
#include "data/RowValues.h"
#include "floor/TableAccounts.h"
#include "floor/UnInsertUpdateAccount.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The tests pass this id to setAccount and expect it back in id_user, so it has to match the demo
// row of that user.
constexpr quint16 kMaria = 2;

} // namespace

// A test fills a TAccount, hands its address to the dialog with setAccount, shows it, types into
// the widgets and clicks a button. It then checks the dialog's result, the recorded messages, the
// caller's record and the accounts table. The dialog is shown rather than run modally, and a click
// is handled before click() returns, so the checks can follow at once. The record is declared
// before the dialog because the dialog is given a pointer to it.
class TestAccountDialog : public QObject
{
    Q_OBJECT

private:
    // Owns the database and the recorded messages. db() and messages() dereference it, so they may
    // be called only between init and cleanup.
    std::unique_ptr<DatabaseFixture> m_fixture;
    quint16 m_mesa1 = 0;

    Database &db() { return m_fixture->db(); }
    RecordingMessages &messages() { return m_fixture->messages(); }

    // Counts open and closed accounts alike. The demo data starts with none, so 0 after a refused
    // save means that nothing was inserted.
    int accountCount() { return db().queryValue(u"SELECT COUNT(*) FROM accounts"_s).toInt(); }

    // Keeps the order of the box, so comparing the list checks the sorting and any duplicates as
    // well as the names.
    QStringList items(const QComboBox *box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts.append(box->itemText(i));
        return texts;
    }

private slots:
    // QtTest calls this before each test function and again before each data row, so no row sees
    // what an earlier one saved.
    void init()
    {
        // The fixture must exist before the lookup below, which already goes through db().
        m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Demo);
        m_mesa1 = DemoRows::tableId(db(), u"Mesa 1"_s);
    }

    void cleanup()
    {
        // Checked before the reset because the messages live in the fixture. Popups and warnings
        // do not count as errors here: the bad input and deleted table tests produce them and
        // still have to pass.
        QVERIFY2(messages().errors().isEmpty(), qPrintable(messages().errors().join(u'\n')));
        m_fixture.reset();
    }

    // The column names and types must match the QFETCH lines of showingFillsTheDialog, which runs
    // once per row.
    void showingFillsTheDialog_data()
    {
        QTest::addColumn<qint32>("id");
        QTest::addColumn<QString>("service");
        QTest::addColumn<int>("discountPercent");
        QTest::addColumn<bool>("tableIsFree");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shownService");
        QTest::addColumn<QString>("shownDiscount");
        QTest::addColumn<QColor>("colour");
        const QColor green(0x90, 0xEE, 0x90);
        const QColor salmon(0xFA, 0x80, 0x72);
        // Id 0 marks an account not saved yet and selects the adding caption. Its empty service
        // matches no entry, so the first one in the box is shown.
        QTest::newRow("new account") << 0 << QString() << 0 << true << u"Agregando cuenta"_s << u"A domicilio"_s
                                     << u"0"_s << green;
        QTest::newRow("existing account")
            << 7 << u"Para llevar"_s << 15 << false << u"Modificando cuenta"_s << u"Para llevar"_s << u"15"_s << salmon;
        // A service that is no longer offered falls back to the first entry instead of leaving the
        // box empty.
        QTest::newRow("service gone") << 7 << u"Terraza"_s << 100 << false << u"Modificando cuenta"_s
                                      << u"A domicilio"_s << u"100"_s << salmon;
        // The match is case-sensitive: "comedor" does not find "Comedor" and falls back to the
        // first entry like an unknown service.
        QTest::newRow("service in other case")
            << 7 << u"comedor"_s << 5 << false << u"Modificando cuenta"_s << u"A domicilio"_s << u"5"_s << salmon;
    }

    void showingFillsTheDialog()
    {
        QFETCH(qint32, id);
        QFETCH(QString, service);
        QFETCH(int, discountPercent);
        QFETCH(bool, tableIsFree);
        QFETCH(QString, caption);
        QFETCH(QString, shownService);
        QFETCH(QString, shownDiscount);
        QFETCH(QColor, colour);
        // No row with id 7 is inserted, so what the dialog shows comes from this record. A
        // discount built with fromPercent(15) must appear as the text 15, which means the dialog
        // turns the stored rate back into a percentage.
        TAccount record(id, 1, service, u"Los de siempre"_s, 3, QDateTime(), u"maria"_s, Money::fromInt(100),
                        Money::fromPercent(discountPercent), Money(), Money());
        TFrInsertUpdateAccount dialog(db(), messages());
        dialog.setAccount(&record, m_mesa1, kMaria, u"Mesa 1"_s, tableIsFree);
        dialog.show();

        QCOMPARE(dialog.windowTitle(), caption);
        QCOMPARE(dialog.PnTableSelected->text(), u"Mesa 1"_s);
        QCOMPARE(dialog.PnTableSelected->palette().color(QPalette::Window), colour);
        QCOMPARE(dialog.EdAlias->text(), u"Los de siempre"_s);
        QCOMPARE(items(dialog.CbServices), (QStringList{u"A domicilio"_s, u"Comedor"_s, u"Para llevar"_s}));
        QCOMPARE(dialog.CbServices->currentText(), shownService);
        QCOMPARE(dialog.EdPersons->text(), u"3"_s);
        QCOMPARE(dialog.EdDiscount->text(), shownDiscount);
        // Asks the dialog for its own focus child, which is known even when the window is not the
        // active one, as can happen offscreen.
        QCOMPARE(dialog.focusWidget(), dialog.EdAlias);

        dialog.FormShow(); // again: the same dialog, the services not doubled
        QCOMPARE(dialog.CbServices->count(), 3);
        QCOMPARE(dialog.CbServices->currentText(), shownService);
    }

    // Each row spoils one field and leaves the others valid, so the message and the focused box
    // can be traced to that field.
    void badInputKeepsTheDialogOpen_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("persons");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        // Two spaces count as an empty alias, so the text is trimmed before it is tested.
        QTest::newRow("alias") << u"  "_s << u"1"_s << u"0"_s << u"Apodo vacío."_s << u"EdAlias"_s;
        QTest::newRow("persons") << u"Ana"_s << u"0"_s << u"0"_s << u"Número de personas no válido."_s
                                 << u"EdPersons"_s;
        // 101 is the first whole percentage above the limit; 100 is a full discount.
        QTest::newRow("discount") << u"Ana"_s << u"2"_s << u"101"_s << u"Descuento no válido."_s << u"EdDiscount"_s;
        // refused before the database is asked, naming the box
        QTest::newRow("an emoji in the alias")
            << u"Ana 🎂"_s << u"2"_s << u"0"_s
            << u"«Apodo» tiene caracteres que no se pueden guardar: 🎂. Quítalos o usa letras, números y signos comunes."_s
            << u"EdAlias"_s;
    }

    void badInputKeepsTheDialogOpen()
    {
        QFETCH(QString, alias);
        QFETCH(QString, persons);
        QFETCH(QString, discount);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        TAccount record = TableAccounts::newAccount(u"cliente 1"_s);
        TFrInsertUpdateAccount dialog(db(), messages());
        dialog.setAccount(&record, m_mesa1, kMaria, u"Mesa 1"_s, true);
        dialog.show();
        dialog.EdAlias->setText(alias);
        dialog.EdPersons->setText(persons);
        dialog.EdDiscount->setText(discount);

        dialog.BtnOk->click();
        // Comparing the whole list also proves that the dialog stops at the first bad field and
        // does not pile up popups.
        QCOMPARE(messages().popups(), QStringList{message});
        QVERIFY(dialog.isVisible());
        // Rejected is also the result of a dialog that has not finished, so this shows only that
        // it was not accepted; the visibility check above shows that it stayed open.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.focusWidget());
        QCOMPARE(dialog.focusWidget()->objectName(), focused);
        // The id stays 0 until a save succeeds, so the record can still be told from a saved
        // account.
        QCOMPARE(record.id, 0);
        QCOMPARE(accountCount(), 0);
    }

    void acceptingSavesTheAccount()
    {
        TAccount record = TableAccounts::newAccount(u"cliente 1"_s);
        TFrInsertUpdateAccount dialog(db(), messages());
        dialog.setAccount(&record, m_mesa1, kMaria, u"Mesa 1"_s, true);
        dialog.show();
        dialog.EdAlias->setText(u"  Ana  "_s);
        // findText gives -1 for a missing name, which would clear the selection and show up in the
        // service check below.
        dialog.CbServices->setCurrentIndex(dialog.CbServices->findText(u"Comedor"_s));
        dialog.EdPersons->setText(u"2"_s);
        dialog.EdDiscount->setText(u"10"_s);

        dialog.BtnOk->click();
        QVERIFY(messages().popups().isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.EdAlias->text(), u"Ana"_s); // the trimmed alias goes back into the box
        // The new id is written into the caller's record through the pointer, which lets the
        // caller find the saved account.
        QVERIFY(record.id > 0);
        // The values are read by position, so the order of these columns must follow the indexes 0
        // to 6 below.
        const TArrayOfVariant row = db().queryRow(
            u"SELECT id_table, id_user, aliasName, service, persons, discount, isOpen FROM accounts WHERE id = :id"_s,
            {record.id});
        QCOMPARE(RowValues::toInt(row, 0), qint64(m_mesa1));
        QCOMPARE(RowValues::toInt(row, 1), qint64(kMaria));
        QCOMPARE(RowValues::toText(row, 2), u"Ana"_s);
        QCOMPARE(RowValues::toText(row, 3), u"Comedor"_s);
        QCOMPARE(RowValues::toInt(row, 4), qint64(2));
        QCOMPARE(RowValues::toMoney(row, 5), Money::fromPercent(10));
        QVERIFY(RowValues::toBool(row, 6));
    }

    // The table was deleted on another station while the dialog was open: it
    // says so and closes, nothing saved.
    void tableDeletedMeanwhile()
    {
        TAccount record = TableAccounts::newAccount(u"cliente 1"_s);
        TFrInsertUpdateAccount dialog(db(), messages());
        dialog.setAccount(&record, m_mesa1, kMaria, u"Mesa 1"_s, true);
        dialog.show();
        // The row is only marked as deleted, and only after the dialog is open, so the dialog has
        // to look at the table again when OK is clicked.
        QVERIFY(db().execSQL(u"UPDATE tables SET isDeleted = true WHERE id = :id"_s, {int(m_mesa1)}));

        dialog.BtnOk->click();
        // Unlike bad input, which the user can correct, this closes the dialog.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(messages().shown.size(), 1);
        QCOMPARE(messages().shown.last().kind, u"warning"_s);
        QCOMPARE(messages().shown.last().caption, dialog.windowTitle());
        QCOMPARE(messages().shown.last().message, u"La mesa fue eliminada desde otro equipo."_s);
        QCOMPARE(record.id, 0);
        QCOMPARE(accountCount(), 0);
    }

    void cancellingSavesNothing()
    {
        // A real row is needed here, so that an update made by mistake would be visible in the
        // database.
        const qint32 id =
            DemoRows::openAccount(db(), {.table = u"Mesa 1"_s, .alias = u"cliente 1"_s, .idUser = kMaria});
        TAccount record(id, 1, QString(), u"cliente 1"_s, 1, QDateTime(), u"maria"_s, Money(), Money(), Money(),
                        Money());
        TFrInsertUpdateAccount dialog(db(), messages());
        dialog.setAccount(&record, m_mesa1, kMaria, u"Mesa 1"_s, false);
        dialog.show();
        dialog.EdAlias->setText(u"Otro"_s);
        dialog.EdPersons->setText(u"5"_s);

        dialog.BtnCancel->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        // The edits stay in the widgets: cancelling changes neither the caller's record nor the
        // row.
        QCOMPARE(record.aliasName, u"cliente 1"_s);
        QCOMPARE(record.persons, quint8(1));
        QCOMPARE(db().queryValue(u"SELECT aliasName FROM accounts WHERE id = :id"_s, {id}).toString(), u"cliente 1"_s);
    }
};

// Widgets need a QApplication, which this macro creates before running the tests.
QTEST_MAIN(TestAccountDialog)
#include "TestAccountDialog.moc"

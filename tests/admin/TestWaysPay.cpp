// The ways of pay: the core against the demo database (the list without the
// deleted ones, descriptions taken for good, the default one protected) and
// the ways-of-pay window on the editor pattern (its checks, texts and
// protections, saving, deleting and what the charging window offers after).
// Demo ways of pay, by description: Efectivo (id 1, gives change), Tarjeta de
// crédito, Tarjeta de débito, Transferencia, Vales de despensa (gives change).
#include "admin/UnWaysPay.h"
#include "admin/WaysPay.h"
#include "checkout/Charge.h"
#include "data/Database.h"
#include "support/EditorFixture.h"
#include "support/WindowParts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestWaysPay : public QObject, private EditorFixture<TFrWaysPay>
{
    Q_OBJECT

private:
    QStringList listed()
    {
        QStringList rows;
        for (int row = 0; row < window().SgList->rowCount(); ++row)
            rows.append(window().SgList->item(row, 0)->text());
        return rows;
    }

    qint32 idOf(const QString &description)
    {
        return db().queryValue(u"SELECT id FROM waysPay WHERE description = :d"_s, {description}).toInt();
    }
    // isReturnChange, isDeleted
    TArrayOfVariant rowOf(const QString &description)
    {
        return db().queryRow(u"SELECT isReturnChange, isDeleted FROM waysPay WHERE description = :d"_s, {description});
    }
    qint64 count() { return db().queryValue(u"SELECT COUNT(*) FROM waysPay"_s).toLongLong(); }
    QStringList charged()
    {
        QStringList descriptions;
        for (const TWayPay &way : Charge::loadWaysPay(db()))
            descriptions.append(way.description);
        return descriptions;
    }

private slots:
    void init() { startEditor(); }
    void cleanup() { endEditor(); }

    // The list leaves the deleted ones out; their descriptions stay taken.
    // The default way of pay is neither modified nor deleted by the core.
    void coreRules()
    {
        db().execSQL(u"UPDATE waysPay SET isDeleted = true WHERE description = 'Transferencia'"_s);
        QStringList descriptions;
        for (const TWayPay &way : WaysPay::load(db()))
            descriptions.append(way.description);
        QCOMPARE(descriptions,
                 (QStringList{u"Efectivo"_s, u"Tarjeta de crédito"_s, u"Tarjeta de débito"_s, u"Vales de despensa"_s}));
        QVERIFY(WaysPay::load(db()).constFirst().isReturnChange);

        QVERIFY(WaysPay::isDescriptionTaken(db(), u"Transferencia"_s, 0));
        QVERIFY(WaysPay::isDescriptionTaken(db(), u"Efectivo"_s, idOf(u"Vales de despensa"_s)));
        QVERIFY(!WaysPay::isDescriptionTaken(db(), u"Efectivo"_s, 1));
        QVERIFY(!WaysPay::isDescriptionTaken(db(), u"Cheque"_s, 0));

        QVERIFY(!WaysPay::save(db(), TWayPay(1, u"Pesos"_s, false, false)));
        QVERIFY(!WaysPay::remove(db(), 1));
        QCOMPARE(rowOf(u"Efectivo"_s), (TArrayOfVariant{true, false}));
        QCOMPARE(idOf(u"Pesos"_s), 0);
    }

    // The default way of pay, whatever its description: modify is refused
    // over the window and the window stays observing; delete is refused
    // before the question. Any other way of pay is modified and deleted.
    void defaultProtected_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("isDefault");
        QTest::newRow("Efectivo") << u"Efectivo"_s << true;
        QTest::newRow("default renamed") << u"Contado"_s << true;
        QTest::newRow("another") << u"Transferencia"_s << false;
    }
    void defaultProtected()
    {
        QFETCH(QString, description);
        QFETCH(bool, isDefault);
        if (description == u"Contado"_s)
            QVERIFY(db().execSQL(u"UPDATE waysPay SET description = 'Contado' WHERE id = 1"_s));
        window();
        select(description);

        window().BtnEdit->click();
        QCOMPARE(window().state().isEditing(), !isDefault);
        QCOMPARE(window().EdDescription->isEnabled(), !isDefault);
        QCOMPARE(window().PnAddEditDel->isVisible(), isDefault);
        QCOMPARE(messages().popups(), isDefault ? QStringList{u"No se permite modificar la forma de pago "
                                                              u"predeterminada."_s}
                                                : QStringList());
        if (isDefault)
            QCOMPARE(window().SbFields->text(), u"Observando forma de pago seleccionada"_s);
        else
            window().BtnCancel->click();

        messages().clear();
        messages().yesNoAnswers = {true};
        window().BtnDel->click();
        if (isDefault) {
            // over the window, as the refused modification
            QCOMPARE(messages().popups(), QStringList{u"No se permite eliminar la forma de pago predeterminada."_s});
            QCOMPARE(messages().shown.last().over, window().frameGeometry());
            QCOMPARE(messages().shown.size(), 1); // not asked
            QCOMPARE(rowOf(description), (TArrayOfVariant{true, false}));
            messages().yesNoAnswers.clear();
        } else {
            QCOMPARE(messages().shown.last().message, u"¿Estás segur@ de elimnar la forma de pago seleccionada?"_s);
            QCOMPARE(rowOf(description).value(1), QVariant(true));
        }
    }

    // The checks of a save, each over the window with the focus in the
    // description; the state stays and nothing is written.
    void savingChecks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString() << QString() << u"Descripción vacía"_s;
        QTest::newRow("blanks") << u"   "_s << QString() << u"Descripción vacía"_s;
        QTest::newRow("taken") << u"Efectivo"_s << u"Efectivo"_s << u"La descripción ya existe"_s;
        QTest::newRow("taken once trimmed")
            << u" Transferencia  "_s << u"Transferencia"_s << u"La descripción ya existe"_s;
        QTest::newRow("taken by a deleted one") << u"Cheque"_s << u"Cheque"_s << u"La descripción ya existe"_s;
    }
    void savingChecks()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        db().execSQL(u"INSERT INTO waysPay (description, isDeleted) VALUES ('Cheque', true)"_s);
        const qint64 before = count();
        const qint32 debit = idOf(u"Tarjeta de débito"_s);
        window();
        select(u"Tarjeta de débito"_s);
        window().BtnEdit->click();
        window().EdDescription->setText(typed);
        window().ChkReturnChange->setFocus();
        window().BtnSave->click();
        QCOMPARE(messages().popups(), QStringList{message});
        QCOMPARE(messages().shown.last().over, window().frameGeometry());
        QCOMPARE(window().EdDescription->text(), shown);
        QCOMPARE(window().focusWidget(), window().EdDescription);
        QVERIFY(window().state().isEditing());
        QCOMPARE(window().SbFields->text(), u"Modificando forma de pago seleccionada"_s);
        QCOMPARE(idOf(u"Tarjeta de débito"_s), debit);
        QCOMPARE(count(), before);
    }

    // A new way of pay starts without change; saved, it is selected and the
    // charging window offers it; a renamed one stays selected; Cancel shows
    // what is stored again.
    void addingAndModifying()
    {
        window();
        QCOMPARE(window().windowTitle(), u"Formas de pago"_s);
        QCOMPARE(window().SbList->text(), u"5 formas de pago"_s);
        QCOMPARE(window().SbFields->text(), u"Observando forma de pago seleccionada"_s);
        QCOMPARE(selected(), u"Efectivo"_s);
        QVERIFY(window().ChkReturnChange->isChecked());
        QVERIFY(!window().EdDescription->isEnabled());
        QCOMPARE(window().SgList->item(0, 1)->data(Qt::UserRole).toString(), u"True"_s);

        window().BtnAdd->click();
        QCOMPARE(window().SbFields->text(), u"Agregando forma de pago"_s);
        QCOMPARE(window().EdDescription->text(), QString());
        QVERIFY(!window().ChkReturnChange->isChecked());
        QVERIFY(window().ChkReturnChange->isEnabled());
        QCOMPARE(window().focusWidget(), window().EdDescription);
        window().EdDescription->setText(u"  Cheque "_s);
        window().BtnSave->click();
        QVERIFY(!window().state().isEditing());
        QCOMPARE(selected(), u"Cheque"_s);
        QCOMPARE(window().SbList->text(), u"6 formas de pago"_s);
        QCOMPARE(rowOf(u"Cheque"_s), (TArrayOfVariant{false, false}));
        QVERIFY(charged().contains(u"Cheque"_s));

        window().BtnEdit->click();
        QCOMPARE(window().SbFields->text(), u"Modificando forma de pago seleccionada"_s);
        window().EdDescription->setText(u"Cheque nominativo"_s);
        window().ChkReturnChange->click();
        window().BtnSave->click();
        QCOMPARE(selected(), u"Cheque nominativo"_s);
        QCOMPARE(rowOf(u"Cheque nominativo"_s), (TArrayOfVariant{true, false}));
        QCOMPARE(idOf(u"Cheque"_s), 0);
        QCOMPARE(window().SgList->item(window().selectedRow(), 1)->data(Qt::UserRole).toString(), u"True"_s);

        select(u"Vales de despensa"_s);
        window().BtnEdit->click();
        window().EdDescription->setText(u"Vales"_s);
        window().ChkReturnChange->click();
        window().BtnCancel->click();
        QCOMPARE(window().EdDescription->text(), u"Vales de despensa"_s);
        QVERIFY(window().ChkReturnChange->isChecked());
        QCOMPARE(rowOf(u"Vales de despensa"_s), (TArrayOfVariant{true, false}));
    }

    // Deleting asks first; the way of pay is only marked deleted (payments
    // made with it keep pointing at it): it leaves this list and the
    // charging window's.
    void deleting()
    {
        window();
        select(u"Transferencia"_s);
        messages().yesNoAnswers = {false};
        window().BtnDel->click();
        QCOMPARE(rowOf(u"Transferencia"_s), (TArrayOfVariant{false, false}));
        QCOMPARE(selected(), u"Transferencia"_s);

        messages().yesNoAnswers = {true};
        window().BtnDel->click();
        QCOMPARE(rowOf(u"Transferencia"_s), (TArrayOfVariant{false, true}));
        QVERIFY(!listed().contains(u"Transferencia"_s));
        QVERIFY(!charged().contains(u"Transferencia"_s));
        QCOMPARE(window().SbList->text(), u"4 formas de pago"_s);
        QVERIFY(messages().errors().isEmpty());
    }

    // The count caption in the singular and the plural.
    void countCaption_data()
    {
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("caption");
        QTest::newRow("one") << 1 << u"1 forma de pago"_s;
        QTest::newRow("two") << 2 << u"2 formas de pago"_s;
    }
    void countCaption()
    {
        QFETCH(int, kept);
        QFETCH(QString, caption);
        db().execSQL(u"UPDATE waysPay SET isDeleted = true WHERE id > :n"_s, {kept});
        window();
        QCOMPARE(window().SbList->text(), caption);
        QCOMPARE(window().SgList->rowCount(), kept);
    }

    // Closing while modifying asks; No keeps the window as it was.
    void closingWhileModifying()
    {
        window();
        select(u"Transferencia"_s);
        window().BtnEdit->click();
        window().EdDescription->setText(u"SPEI"_s);
        messages().yesNoAnswers = {false};
        window().reject();
        QCOMPARE(messages().shown.last().message, u"¿Estás segur@ de salir sin guardar?"_s);
        QVERIFY(window().isVisible());
        QVERIFY(window().state().isEditing());
        QCOMPARE(window().EdDescription->text(), u"SPEI"_s);
        messages().yesNoAnswers = {true};
        window().reject();
        QVERIFY(!window().isVisible());
        QCOMPARE(idOf(u"SPEI"_s), 0);
        window().show();
        QVERIFY(!window().state().isEditing());
        QCOMPARE(selected(), u"Efectivo"_s);
    }
};

QTEST_MAIN(TestWaysPay)
#include "TestWaysPay.moc"

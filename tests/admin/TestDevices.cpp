// The mobile devices: the core and the devices window against a database
// whose devices the tests register themselves (as the mobile application
// would): an alias, unique when not empty, the authorisation, and delete.
#include "admin/Devices.h"
#include "admin/UnDevices.h"
#include "data/Database.h"
#include "data/Log.h"
#include "support/EditorFixture.h"
#include "support/WindowParts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestDevices : public QObject, private EditorFixture<TFrDevices>
{
    Q_OBJECT

private:
    qint32 registerDevice(const QString &mark, const QString &model, const QString &code, const QString &alias,
                          bool authorized)
    {
        return db()
            .queryValue(u"INSERT INTO devices (mark, model, codeDevice, aliasDevice, isAuthorized) "
                        u"VALUES (:m, :o, :c, :a, :z) RETURNING id"_s,
                        {mark, model, code, alias, authorized})
            .toInt();
    }
    // Three devices, by mark: Huawei (alias "Barra"), Motorola (no alias),
    // Samsung (no alias, not authorised).
    void registerThree()
    {
        registerDevice(u"Samsung"_s, u"Galaxy A14"_s, u"SM-A145"_s, QString(), false);
        registerDevice(u"Huawei"_s, u"P30"_s, u"ELE-L29"_s, u"Barra"_s, true);
        registerDevice(u"Motorola"_s, u"G32"_s, u"XT2235"_s, QString(), true);
    }
    // aliasDevice, isAuthorized
    TArrayOfVariant rowOf(const QString &mark)
    {
        return db().queryRow(u"SELECT aliasDevice, isAuthorized FROM devices WHERE mark = :m"_s, {mark});
    }

private slots:
    void init() { startEditor(); }
    void cleanup() { endEditor(); }

    // No devices: only the header, no modify or delete, empty fields.
    void noDevices()
    {
        window();
        QCOMPARE(window().windowTitle(), u"Dispositivos móviles"_s);
        QCOMPARE(window().SgList->rowCount(), 0);
        QCOMPARE(window().SbList->text(), u"0 dispositivos móviles"_s);
        QVERIFY(window().BtnEdit->isHidden());
        QVERIFY(window().BtnDel->isHidden());
        QVERIFY(window().BtnAdd->isHidden());
        QCOMPARE(window().EdAlias->text(), QString());
        QVERIFY(!window().ChkIsAuthorized->isChecked());
    }

    // The list by mark with every column, each device logged; the count
    // caption in the singular and the plural.
    void listAndCaption()
    {
        const qint32 huawei = registerDevice(u"Huawei"_s, u"P30"_s, u"ELE-L29"_s, u"Barra"_s, true);
        QSignalSpy logged(&log(), &Log::lineAppended);
        window();
        QCOMPARE(window().SbList->text(), u"1 dispositivo móvil"_s);
        QCOMPARE(logged.last().first().toString(),
                 u"TDevice: {\"id\": %1, \"mark\": \"Huawei\", \"model\": \"P30\", \"codeDevice\": \"ELE-L29\", "
                 u"\"alias\": \"Barra\", \"isAuthorized\": True}"_s.arg(huawei));
        QCOMPARE(window().EdAlias->text(), u"Barra"_s);
        QVERIFY(window().ChkIsAuthorized->isChecked());
        QVERIFY(!window().BtnAdd->isVisible());
        QVERIFY(window().BtnEdit->isVisible());

        registerDevice(u"Samsung"_s, u"Galaxy A14"_s, u"SM-A145"_s, QString(), false);
        registerDevice(u"Apple"_s, u"iPhone 12"_s, u"A2403"_s, QString(), true);
        window().reject();
        window().show();
        QCOMPARE(window().SbList->text(), u"3 dispositivos móviles"_s);
        QStringList rows;
        for (int row = 0; row < window().SgList->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < 4; ++column)
                cells.append(window().SgList->item(row, column)->text());
            cells.append(window().SgList->item(row, 4)->data(Qt::UserRole).toString());
            rows.append(cells.join(u'|'));
        }
        QCOMPARE(rows, (QStringList{u"Apple|iPhone 12|A2403||True"_s, u"Huawei|P30|ELE-L29|Barra|True"_s,
                                    u"Samsung|Galaxy A14|SM-A145||False"_s}));
    }

    // The alias check: an empty alias is never taken, a device's own alias
    // neither; another device's alias is refused with it named, over the
    // window, and the window stays modifying.
    void aliasCheck_data()
    {
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty, as another one") << u"Motorola"_s << QString() << QString();
        QTest::newRow("emptied") << u"Huawei"_s << QString() << QString();
        QTest::newRow("its own") << u"Huawei"_s << u"Barra"_s << QString();
        QTest::newRow("new") << u"Motorola"_s << u"Terraza"_s << QString();
        QTest::newRow("another's") << u"Motorola"_s << u"Barra"_s << u"El alias \"Barra\" ya existe"_s;
        // trailing blanks do not make another alias for the database
        QTest::newRow("as typed, trailing blank") << u"Motorola"_s << u"Barra "_s << u"El alias \"Barra \" ya existe"_s;
    }
    void aliasCheck()
    {
        QFETCH(QString, mark);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        registerThree();
        const TArrayOfVariant before = rowOf(mark);
        window();
        select(mark);
        window().BtnEdit->click();
        window().EdAlias->setText(typed);
        window().ChkIsAuthorized->setFocus();
        window().BtnSave->click();
        if (message.isEmpty()) {
            QVERIFY(messages().popups().isEmpty());
            QVERIFY(!window().state().isEditing());
            QCOMPARE(rowOf(mark).value(0).toString(), typed);
            QCOMPARE(window().SgList->item(window().selectedRow(), 0)->text(), mark);
            QCOMPARE(window().SgList->item(window().selectedRow(), 3)->text(), typed);
            QCOMPARE(window().SbFields->text(), u"Observando dispositivo seleccionado"_s);
        } else {
            QCOMPARE(messages().popups(), QStringList{message});
            QCOMPARE(messages().shown.last().over, window().frameGeometry());
            QCOMPARE(window().focusWidget(), window().EdAlias);
            QVERIFY(window().state().isEditing());
            QCOMPARE(window().SbFields->text(), u"Modificando dispositivo seleccionado"_s);
            QCOMPARE(rowOf(mark), before);
        }
    }

    // Authorising and unauthorising is stored and shown in the last column;
    // Cancel shows what is stored again; the device stays selected.
    void authorising()
    {
        registerThree();
        window();
        select(u"Motorola"_s);
        window().BtnEdit->click();
        QVERIFY(window().EdAlias->isEnabled() && window().ChkIsAuthorized->isEnabled());
        QCOMPARE(window().focusWidget(), window().EdAlias);
        window().ChkIsAuthorized->click();
        window().EdAlias->setText(u"Mesero 1"_s);
        window().BtnSave->click();
        QCOMPARE(rowOf(u"Motorola"_s), (TArrayOfVariant{u"Mesero 1"_s, false}));
        QCOMPARE(window().SgList->item(window().selectedRow(), 4)->data(Qt::UserRole).toString(), u"False"_s);
        QVERIFY(!window().EdAlias->isEnabled());

        select(u"Samsung"_s);
        window().BtnEdit->click();
        window().ChkIsAuthorized->click();
        window().EdAlias->setText(u"Caja"_s);
        window().BtnCancel->click();
        QCOMPARE(window().EdAlias->text(), QString());
        QVERIFY(!window().ChkIsAuthorized->isChecked());
        QCOMPARE(rowOf(u"Samsung"_s), (TArrayOfVariant{QString(), false}));
        window().BtnEdit->click();
        window().ChkIsAuthorized->click();
        window().BtnSave->click();
        QCOMPARE(rowOf(u"Samsung"_s), (TArrayOfVariant{QString(), true}));
        QCOMPARE(window().SgList->item(window().selectedRow(), 0)->text(), u"Samsung"_s);
    }

    // A phone registering, or let go, while the window is open shows up by
    // itself, but never under the administrator's hands.
    void listFollowsRegistrations()
    {
        registerThree();
        window();
        QCOMPARE(window().SgList->rowCount(), 3);
        select(u"Motorola"_s);
        window().BtnEdit->click();
        const qint32 nokia = registerDevice(u"Nokia"_s, u"G21"_s, u"TA-1418"_s, QString(), false);
        QTest::qWait(TFrDevices::kRefreshMs + 500);
        QCOMPARE(window().SgList->rowCount(), 3); // modifying: the list stays as it was
        QVERIFY(window().EdAlias->isEnabled());
        window().BtnCancel->click();
        QTRY_COMPARE_WITH_TIMEOUT(window().SgList->rowCount(), 4, TFrDevices::kRefreshMs + 1000);
        QCOMPARE(window().SgList->item(window().selectedRow(), 0)->text(), u"Motorola"_s);
        QVERIFY(db().execSQL(u"DELETE FROM devices WHERE id = :id"_s, {nokia}));
        QTRY_COMPARE_WITH_TIMEOUT(window().SgList->rowCount(), 3, TFrDevices::kRefreshMs + 1000);
        QCOMPARE(window().SbList->text(), u"3 dispositivos móviles"_s);
    }

    // Deleting asks first and removes the row for good.
    void deleting()
    {
        registerThree();
        window();
        select(u"Huawei"_s);
        messages().yesNoAnswers = {false};
        window().BtnDel->click();
        QCOMPARE(messages().shown.last().message, u"¿Estás segur@ de elimnar el dispositivo móvil seleccionado?"_s);
        QCOMPARE(rowOf(u"Huawei"_s).size(), 2);
        messages().yesNoAnswers = {true};
        window().BtnDel->click();
        QVERIFY(rowOf(u"Huawei"_s).isEmpty());
        QCOMPARE(window().SbList->text(), u"2 dispositivos móviles"_s);
        QCOMPARE(db().queryValue(u"SELECT COUNT(*) FROM devices"_s).toInt(), 2);
        QVERIFY(messages().errors().isEmpty());
    }
};

QTEST_MAIN(TestDevices)
#include "TestDevices.moc"

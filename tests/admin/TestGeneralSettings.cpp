// The general settings: the "Configuración general" window on the settings
// pattern against the demo database (option 0; the cancel button hidden, the
// edit button shown, the remove button hidden to every user; no reason asked
// when voiding), and what it writes seen by the code that applies it at its
// next use: the opening rule of the floor, the buttons of the open account
// and the asking for a reason.
#include "admin/GeneralSettings.h"
#include "admin/UnConfig.h"
#include "admin/UnVoidReasons.h"
#include "data/Audit.h"
#include "data/ChangeNotifier.h"
#include "data/Database.h"
#include "data/MasterRecords.h"
#include "data/Session.h"
#include "floor/ServiceModel.h"
#include "floor/TableAccounts.h"
#include "InstallationDefaults.h"
#include "phones/PhoneCertificate.h"
#include "phones/PhoneServer.h"
#include "shell/UnMain.h"
#include "support/EditorFixture.h"
#include "support/StationUnderTest.h"
#include "support/WindowParts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestGeneralSettings : public QObject, private EditorFixture<TFrConfig>
{
    Q_OBJECT

private:
    // The option, then the four boxes as 0 or 1.
    QList<int> stored()
    {
        const TArrayOfVariant row =
            db().queryRow(u"SELECT optionOpeningAccount, isShowButtonCancelAccount, isShowButtonEditItem, "
                          u"isShowButtonRemoveItem, isAskVoidReason FROM config"_s);
        return {row.value(0).toInt(), int(row.value(1).toBool()), int(row.value(2).toBool()),
                int(row.value(3).toBool()), int(row.value(4).toBool())};
    }
    QList<bool> boxes()
    {
        return {window().ChkIsShowButtonCancelAccount->isChecked(), window().ChkIsShowButtonEditItem->isChecked(),
                window().ChkIsShowButtonRemoveItem->isChecked(), window().ChkIsAskVoidReason->isChecked()};
    }

private slots:
    void init() { startEditor(); }
    void cleanup() { endEditor(); }

    // The texts, the stored values shown, every control enabled only while
    // modifying, Cancel showing the stored values again, closing while
    // modifying asking first.
    void windowStates()
    {
        QCOMPARE(window().windowTitle(), u"Configuración general"_s);
        QCOMPARE(window().RgOptionOpeningAccount->title(), u"Opción al abrir cuenta..."_s);
        QCOMPARE(window().RgOptionItems.size(), 3);
        QCOMPARE(window().RgOptionItems.at(2)->text(), u"Solo en mesas asignadas en \"Configuración | Mesas\""_s);
        QCOMPARE(window().GbShowButtons->title(), u"Mostrar para cualquier usuario"_s);
        QCOMPARE(window().ChkIsAskVoidReason->text(),
                 u"Pedir un motivo al quitar un artículo ya enviado o al cancelar una cuenta"_s);
        QCOMPARE(window().BtnVoidReasons->text(), u"Motivos..."_s);
        QCOMPARE(window().SbConfig->text(), u"Observando configuración."_s);
        QCOMPARE(window().optionIndex(), 0);
        QCOMPARE(boxes(), (QList<bool>{false, true, false, false}));
        const QList<QWidget *> controls = {window().RgOptionOpeningAccount, window().ChkIsShowButtonCancelAccount,
                                           window().ChkIsShowButtonEditItem, window().ChkIsShowButtonRemoveItem,
                                           window().ChkIsAskVoidReason};
        for (QWidget *control : controls)
            QVERIFY(!control->isEnabled());
        QVERIFY(window().BtnVoidReasons->isEnabled()); // the reasons keep their own changes

        window().BtnEdit->click();
        QCOMPARE(window().SbConfig->text(), u"Modificando configuración."_s);
        for (QWidget *control : controls)
            QVERIFY(control->isEnabled());
        QVERIFY(window().BtnVoidReasons->isEnabled());
        window().RgOptionItems.at(1)->click();
        window().ChkIsShowButtonCancelAccount->click();
        window().ChkIsShowButtonEditItem->click();
        window().ChkIsAskVoidReason->click();
        window().BtnCancel->click();
        QCOMPARE(window().optionIndex(), 0);
        QCOMPARE(boxes(), (QList<bool>{false, true, false, false}));
        QCOMPARE(stored(), (QList<int>{0, 0, 1, 0, 0}));

        window().BtnEdit->click();
        window().RgOptionItems.at(2)->click();
        messages().yesNoAnswers = {false, true};
        window().reject();
        QVERIFY(window().isVisible() && window().state().isEditing());
        QCOMPARE(window().optionIndex(), 2);
        window().reject();
        QVERIFY(!window().isVisible());
        QCOMPARE(stored().value(0), 0);
        window().show(); // shown again: the stored values
        QCOMPARE(window().optionIndex(), 0);
        QVERIFY(!window().state().isEditing());
    }

    // Each choice saved is stored as the row's values, kept on screen, and
    // read by the code that applies it from its next use.
    void savedAndApplied_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QList<bool>>("shown");
        // the buttons of the open account, then whether a reason is asked
        QTest::newRow("any table, every button, a reason") << 0 << QList<bool>{true, true, true, true};
        QTest::newRow("own accounts, no button, no reason") << 1 << QList<bool>{false, false, false, false};
        QTest::newRow("assigned tables, cancel and remove, a reason") << 2 << QList<bool>{true, false, true, true};
    }
    void savedAndApplied()
    {
        QFETCH(int, option);
        QFETCH(QList<bool>, shown);
        // the other rule first, so that every row changes something
        db().execSQL(u"UPDATE config SET optionOpeningAccount = :o"_s, {option == 0 ? 2 : 0});
        window().BtnEdit->click();
        window().RgOptionItems.at(option)->click();
        window().ChkIsShowButtonCancelAccount->setChecked(shown.at(0));
        window().ChkIsShowButtonEditItem->setChecked(shown.at(1));
        window().ChkIsShowButtonRemoveItem->setChecked(shown.at(2));
        window().ChkIsAskVoidReason->setChecked(shown.at(3));
        window().BtnSave->click();
        QVERIFY(messages().errors().isEmpty());
        QVERIFY(!window().state().isEditing());
        QCOMPARE(window().optionIndex(), option);
        QCOMPARE(boxes(), shown);
        QCOMPARE(stored(), (QList<int>{option, shown.at(0), shown.at(1), shown.at(2), shown.at(3)}));
        QCOMPARE(Audit::isAskReason(db()), shown.at(3));

        // jose, a waiter, on a table nobody is assigned to and on one of maria's with her account
        QCOMPARE(TableAccounts::openingOption(db()), option);
        TSession jose;
        jose.idUser = 3;
        const auto table = [this](const QString &description) {
            const TArrayOfVariant row =
                db().queryRow(u"SELECT id, isFree FROM tables WHERE description = :d"_s, {description});
            TTable t;
            t.id = quint16(row.value(0).toInt());
            t.isFree = row.value(1).toBool();
            return t;
        };
        db().execSQL(u"INSERT INTO accounts (id_table, aliasName, id_user) "
                     u"SELECT id, 'cliente 1', 2 FROM tables WHERE description = 'Mesa 1'"_s);
        const bool terrace = TableAccounts::mayTakeTable(db(), jose, table(u"Terraza 1"_s), option);
        const bool marias = TableAccounts::mayTakeTable(db(), jose, table(u"Mesa 1"_s), option);
        QCOMPARE(terrace, option != 2);
        QCOMPARE(marias, option == 0);

        ServiceModel service(db());
        service.reloadItems();
        const ShowButtonSettings buttons = service.showButtons();
        QCOMPARE((QList<bool>{buttons.isShowButtonCancelAccount, buttons.isShowButtonEditItem,
                              buttons.isShowButtonRemoveItem}),
                 shown.mid(0, 3));
        const Permissions waiter = Permissions::fromFlags(u"00001");
        QCOMPARE(Access::cancelAccountButton(waiter, buttons, true), shown.at(0));
        QCOMPARE(Access::editItemButton(waiter, buttons, true), shown.at(1));
        QCOMPARE(Access::removeItemButton(waiter, buttons, true), shown.at(2));
    }

    // The service a new account on a table starts with: the demo's
    // "Comedor" shown, another chosen and stored, none chosen stored as none
    // (the first by name is offered then), and a service deleted since left
    // as none.
    void defaultService()
    {
        QCOMPARE(window().CbDefaultService->currentText(), u"Comedor"_s);
        QCOMPARE(TableAccounts::defaultService(db()), u"Comedor"_s);
        QStringList offered;
        for (int i = 0; i < window().CbDefaultService->count(); ++i)
            offered.append(window().CbDefaultService->itemText(i));
        QCOMPARE(offered, (QStringList{u"(El primero de la lista)"_s, u"A domicilio"_s, u"Comedor"_s, u"Para llevar"_s}));
        QVERIFY(!window().CbDefaultService->isEnabled());

        window().BtnEdit->click();
        window().CbDefaultService->setCurrentIndex(window().CbDefaultService->findText(u"Para llevar"_s));
        window().BtnSave->click();
        QCOMPARE(TableAccounts::defaultService(db()), u"Para llevar"_s);
        window().BtnEdit->click();
        window().CbDefaultService->setCurrentIndex(0);
        window().BtnSave->click();
        QVERIFY(db().queryValue(u"SELECT id_defaultService FROM config"_s).isNull());
        QCOMPARE(TableAccounts::defaultService(db()), QString());

        db().execSQL(u"UPDATE config SET id_defaultService = (SELECT id FROM services WHERE description = 'Comedor')"_s);
        QVERIFY(db().execSQL(u"DELETE FROM services WHERE description = 'Comedor'"_s));
        QCOMPARE(TableAccounts::defaultService(db()), QString());
        reopen();
        QCOMPARE(window().CbDefaultService->currentIndex(), 0);
        QVERIFY(messages().errors().isEmpty());
    }

    // The phones' server: stored as typed when it can be served, refused with
    // the reason when it cannot; the server station reads what was stored.
    void phoneServerSettings_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("listens");
        QTest::newRow("off, no address") << false << QString() << 8443 << QString() << false;
        QTest::newRow("on, one network") << true << u" 192.168.1.10 "_s << 9443 << QString() << true;
        QTest::newRow("off, an address kept for later") << false << u"10.0.0.5"_s << 8443 << QString() << false;
        QTest::newRow("on without an address")
            << true << QString() << 8443 << u"Escribe la dirección en la que escucha el servidor de teléfonos."_s
            << false;
        QTest::newRow("every network") << true << u"0.0.0.0"_s << 8443
                                       << u"Elige la dirección de una sola red, no todas."_s << false;
        QTest::newRow("not an address") << true << u"mi-servidor"_s << 8443
                                        << u"La dirección \"mi-servidor\" no es una dirección IP."_s << false;
    }
    void phoneServerSettings()
    {
        QFETCH(bool, on);
        QFETCH(QString, address);
        QFETCH(int, port);
        QFETCH(QString, refusal);
        QFETCH(bool, listens);
        window().BtnEdit->click();
        window().ChkIsPhoneServerOn->setChecked(on);
        window().EdPhoneServerAddress->setText(address);
        window().EdPhoneServerPort->setValue(port);
        QSignalSpy announced(&notifier(), &ChangeNotifier::generalSettingsChanged);
        window().BtnSave->click();
        // the server station starts, moves or stops the phones' server on a save, not on a refusal
        QCOMPARE(announced.size(), refusal.isEmpty() ? 1 : 0);
        const TArrayOfVariant row =
            db().queryRow(u"SELECT isPhoneServerOn, phoneServerPort, phoneServerAddress FROM config"_s);
        if (refusal.isEmpty()) {
            QVERIFY(!window().state().isEditing());
            QCOMPARE(row, (TArrayOfVariant{on, port, address.trimmed()}));
        } else {
            QCOMPARE(messages().popups(), QStringList{refusal});
            QVERIFY(window().state().isEditing());
            QCOMPARE(row, (TArrayOfVariant{false, 8443, QString()}));
        }
        const std::optional<PhoneServer::Options> served = PhoneServer::configured(db(), QString());
        QCOMPARE(served.has_value(), listens);
        if (served)
            QCOMPARE(served->port, quint16(port));
        // opened again, the window shows what is stored
        TFrConfig again(db(), messages(), notifier());
        again.show();
        QCOMPARE(again.ChkIsPhoneServerOn->isChecked(), row.value(0).toBool());
        QCOMPARE(again.EdPhoneServerPort->value(), row.value(1).toInt());
        QCOMPARE(again.EdPhoneServerAddress->text(), row.value(2).toString());
    }

    // The server station shows its certificate's fingerprint as openssl
    // reads it from the file, for each phone to compare; a station without
    // the certificate says where to look.
    void certificateFingerprintShown()
    {
        QTemporaryDir folder;
        TFrConfig elsewhere(db(), messages(), notifier(), folder.path());
        elsewhere.show();
        QVERIFY(elsewhere.LbPhoneCertificate->text().startsWith(u"La estación servidor hace su certificado"_s));

        QVERIFY(PhoneCertificate::ensure(folder.path(), QHostAddress(u"192.168.1.10"_s)));
        QProcess openssl;
        openssl.start(u"openssl"_s, {u"x509"_s, u"-noout"_s, u"-fingerprint"_s, u"-sha256"_s, u"-in"_s,
                                     PhoneCertificate::certificatePath(folder.path())});
        QVERIFY(openssl.waitForFinished());
        const QString read = QString::fromLatin1(openssl.readAllStandardOutput()).trimmed().section(u'=', 1);
        QCOMPARE(read.size(), 95);
        TFrConfig server(db(), messages(), notifier(), folder.path());
        server.show();
        const QStringList lines = server.LbPhoneCertificate->text().split(u'\n');
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(2) + u':' + lines.at(3), read);
    }

    // "Motivos..." opens the reasons' editor over the window, observing or
    // modifying; what is changed there is kept without the settings' save.
    void reasonsFromTheWindow()
    {
        const auto openReasons = [this] {
            int count = -1;
            whenShown<TFrVoidReasons>(u"FrVoidReasons"_s, [&](TFrVoidReasons *reasons) {
                count = reasons->SgList->rowCount();
                messages().textAnswers = {u"Platillo frío"_s};
                reasons->BtnAdd->click();
                reasons->reject();
            });
            window().BtnVoidReasons->click();
            return count;
        };
        QCOMPARE(openReasons(), 5);
        QVERIFY(Audit::reasons(db()).contains(u"Platillo frío"_s));
        window().BtnEdit->click();
        db().execSQL(u"DELETE FROM void_reasons WHERE description = 'Platillo frío'"_s);
        QCOMPARE(openReasons(), 5);
        window().BtnCancel->click();
        QVERIFY(Audit::reasons(db()).contains(u"Platillo frío"_s));
        QVERIFY(messages().errors().isEmpty());
    }

    // "Configuración | General" of the main window's menu opens the window.
    void fromTheMainMenu()
    {
        RecordingMessages stationMessages;
        StationUnderTest station(stationMessages);
        QVERIFY(station.start());
        QVERIFY(station.logIn(u"admin"_s, QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD)));
        auto *item = part<QAction>(&station.window(), u"MiGeneral"_s);
        QVERIFY(item->isEnabled());
        int option = -1;
        whenShown<TFrConfig>(u"FrConfig"_s, [&](TFrConfig *config) {
            option = config->optionIndex();
            config->reject();
        });
        item->trigger();
        QCOMPARE(option, 0);
    }
};

QTEST_MAIN(TestGeneralSettings)
#include "TestGeneralSettings.moc"

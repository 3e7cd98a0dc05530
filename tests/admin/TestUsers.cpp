// Users and their permissions: the core against the demo database (the
// permissions JSON read, changed and written back whole, the super-admin's
// protections, soft delete) and the users window on the editor pattern (its
// states, checks, the administrator lock, closing while editing). Demo users:
// admin 1 "11111", maria 2 "01111", jose 3 "00001".
#include "admin/UnUsers.h"
#include "admin/Users.h"
#include "data/Database.h"
#include "data/Permissions.h"
#include "support/EditorFixture.h"
#include "support/WindowParts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestUsers : public QObject, private EditorFixture<TFrUsers>
{
    Q_OBJECT

private:
    QByteArray json() { return db().queryValue(u"SELECT FIRST 1 json FROM config"_s).toString().toUtf8(); }
    std::optional<Permissions> permissionsOf(qint64 id) { return Permissions::fromJson(json(), id); }
    bool passwordIs(qint64 id, const QString &password)
    {
        return db().queryValue(u"SELECT f_isSuccessPass(:id, :pass) FROM config"_s, {id, password}).toBool();
    }

    void selectUser(const QString &name) { selectRow(window().SgList, name); }
    qint32 idOf(const QString &name)
    {
        return db().queryValue(u"SELECT id FROM users WHERE username = :n"_s, {name}).toInt();
    }

private slots:
    void init() { startEditor(); }
    void cleanup() { endEditor(); }

    // Each user's permissions come from its member of the JSON; a user
    // without one has none.
    void loadingPermissions()
    {
        db().execSQL(u"UPDATE config SET json = '{\"1\":\"11111\",\"2\":\"10000\"}'"_s);
        const QList<TUser> users = Users::load(db());
        QCOMPARE(users.size(), 3);
        QCOMPARE(users.at(0).username, u"admin"_s); // by name
        QCOMPARE(users.at(2).username, u"maria"_s);
        QCOMPARE(users.at(2).permissions(), u"10000"_s);
        QCOMPARE(users.at(1).permissions(), u"00000"_s); // jose has no member
    }

    // Adding writes the user, its password hash and its member; modifying
    // without a password keeps it; the super-admin keeps its permissions;
    // deleting removes the member and keeps the name taken.
    void savingAndDeleting()
    {
        TUser pedro(0, u"pedro"_s, u"Pedro Páramo"_s, u"555"_s, false, true, false, false, true, true, QString());
        const std::optional<qint32> id = Users::save(db(), pedro, u"4321"_s);
        QVERIFY(id && *id > 3);
        QCOMPARE(permissionsOf(*id)->toFlags(), u"01001"_s);
        QCOMPARE(permissionsOf(2)->toFlags(), u"01111"_s); // the others' members stay
        QVERIFY(passwordIs(*id, u"4321"_s));
        QVERIFY(Users::isNameTaken(db(), u"pedro"_s, 0));
        QVERIFY(!Users::isNameTaken(db(), u"pedro"_s, *id));

        pedro.id = *id;
        pedro.phone = u"777"_s;
        pedro.isCashier = false;
        QCOMPARE(Users::save(db(), pedro, std::nullopt), id);
        QVERIFY(passwordIs(*id, u"4321"_s));
        QCOMPARE(permissionsOf(*id)->toFlags(), u"01000"_s);
        QCOMPARE(Users::save(db(), pedro, u"99"_s), id);
        QVERIFY(passwordIs(*id, u"99"_s));

        TUser admin(1, u"admin"_s, QString(), QString(), false, false, false, false, false, true, QString());
        QCOMPARE(Users::save(db(), admin, std::nullopt), std::optional<qint32>(1));
        QCOMPARE(permissionsOf(1)->toFlags(), u"11111"_s);

        QVERIFY(!Users::remove(db(), Users::kSuperAdmin));
        QVERIFY(Users::remove(db(), *id));
        QVERIFY(!permissionsOf(*id));
        QCOMPARE(Users::load(db()).size(), 3);
        QVERIFY(Users::isNameTaken(db(), u"pedro"_s, 0)); // a deleted user's name stays taken
    }

    // The window's checks, in order, each with its message over the window
    // and the focus on its field; the state stays.
    void savingChecks()
    {
        window();
        window().BtnAdd->click();
        QCOMPARE(window().SbFields->text(), u"Agregando usuario"_s);
        QVERIFY(window().ChkIsAuthorized->isChecked());
        QVERIFY(window().ChkPass->isHidden());
        QVERIFY(!window().PnPass->isHidden()); // adding always asks for a password

        const struct
        {
            QString user;
            QString pass;
            QString confirm;
            QString message;
        } cases[] = {
            {QString(), u"1"_s, u"1"_s, u"Usuario vacío"_s},
            {u"maria"_s, u"1"_s, u"1"_s, u"El usuario \"maria\" ya existe"_s},
            {u"pedro"_s, QString(), QString(), u"Contraseña vacía."_s},
            {u"pedro"_s, u"12"_s, u"13"_s, u"Contraseñas diferentes."_s},
        };
        for (const auto &c : cases) {
            messages().clear();
            window().EdUser->setText(c.user);
            window().EdPass->setText(c.pass);
            window().EdConfirm->setText(c.confirm);
            window().BtnSave->click();
            QCOMPARE(messages().popups(), QStringList{c.message});
            QVERIFY(window().state().isAdding());
        }
        QCOMPARE(window().EdPass->text(), QString()); // different passwords empty both boxes
        QCOMPARE(window().EdConfirm->text(), QString());

        window().EdPass->setText(u"2468"_s);
        window().EdConfirm->setText(u"2468"_s);
        window().ChkIsAdmin->click(); // ticks and locks the other five
        for (QCheckBox *box : {window().ChkIsEditPriceArticleOfAccount, window().ChkIsCashier})
            QVERIFY(box->isChecked() && !box->isEnabled());
        window().ChkIsAdmin->click(); // unlocks them, still ticked
        QVERIFY(window().ChkIsCashier->isChecked() && window().ChkIsCashier->isEnabled());
        window().BtnSave->click();
        QVERIFY(!window().state().isEditing());
        QCOMPARE(window().SbFields->text(), u"Observando usuario seleccionado"_s);
        QCOMPARE(window().SgList->item(window().selectedRow(), 0)->text(), u"pedro"_s);
        QCOMPARE(window().SbList->text(), u"4 usuarios"_s);
        QCOMPARE(permissionsOf(idOf(u"pedro"_s))->toFlags(), u"01111"_s);
        QVERIFY(passwordIs(idOf(u"pedro"_s), u"2468"_s));
    }

    // Modifying: the password only when ticked; the super-admin's boxes
    // stay as they are; Cancel shows what is stored; deleting the
    // super-admin is refused; closing while editing asks.
    // The passwords echo as "*"; closing lets the list go and empties the
    // fields, and the next show reads them again with the same user.
    void passwordsAndClosing()
    {
        window();
        for (const QLineEdit *box : {window().EdPass, window().EdConfirm})
            QCOMPARE(QChar(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, box)), u'*');
        selectUser(u"jose"_s);
        window().reject();
        QVERIFY(window().records().isEmpty());
        QCOMPARE(window().SgList->rowCount(), 0);
        QVERIFY(window().EdUser->text().isEmpty());
        window().show();
        QCOMPARE(window().SgList->rowCount(), 3);
    }

    void modifyingAndProtections()
    {
        window();
        selectUser(u"jose"_s);
        window().BtnEdit->click();
        QCOMPARE(window().SbFields->text(), u"Modificando usuario seleccionado"_s);
        QVERIFY(!window().ChkPass->isHidden() && !window().ChkPass->isChecked());
        QVERIFY(window().PnPass->isHidden());
        QVERIFY(window().ChkIsAdmin->isEnabled());
        window().EdPhone->setText(u"33 0000 0000"_s);
        window().BtnSave->click();
        QVERIFY(passwordIs(3, u"5678"_s));
        QCOMPARE(db().queryValue(u"SELECT phone FROM users WHERE id = 3"_s).toString(), u"33 0000 0000"_s);

        selectUser(u"admin"_s);
        window().BtnEdit->click();
        QVERIFY(window().EdUser->isEnabled());
        QVERIFY(!window().ChkIsAdmin->isEnabled());
        QVERIFY(!window().ChkIsCashier->isEnabled());
        window().EdNameFull->setText(u"Cambiado"_s);
        window().BtnCancel->click();
        QCOMPARE(window().EdNameFull->text(), u"Administrador"_s);

        window().BtnDel->click();
        QCOMPARE(messages().errors(),
                 QStringList{u"El usuario seleccionado no puede ser eliminado porque es el super-admin"_s});

        selectUser(u"maria"_s);
        messages().yesNoAnswers = {true};
        window().BtnDel->click();
        QCOMPARE(messages().shown.last().message, u"¿Estás segur@ de elimnar el usuario seleccionado?"_s);
        QCOMPARE(window().SbList->text(), u"2 usuarios"_s);
        QVERIFY(!permissionsOf(2));

        window().BtnEdit->click();
        messages().yesNoAnswers = {false, true};
        window().reject();
        QVERIFY(window().isVisible());
        QVERIFY(window().state().isEditing());
        QCOMPARE(messages().shown.last().message, u"¿Estás segur@ de salir sin guardar?"_s);
        window().reject();
        QVERIFY(!window().isVisible());
    }
};

QTEST_MAIN(TestUsers)
#include "TestUsers.moc"

// The tables of the floor: the tables window on the editor pattern against
// the demo database (its list, texts and log, the description checks, the
// assigned user, the delete refused while an account is open on the table,
// the floor told on closing) and its entry in the main menu. Demo tables:
// Mesa 1-5 are maria's (user 2), Mesa 6-10 jose's (user 3), "Terraza 1",
// "Terraza 2" and "Barra" nobody's; the users by name: admin, jose, maria.
#include "admin/Tables.h"
#include "admin/UnTables.h"
#include "data/ChangeNotifier.h"
#include "data/Database.h"
#include "data/Log.h"
#include "floor/FloorPage.h"
#include "InstallationDefaults.h"
#include "shell/UnMain.h"
#include "support/DemoRows.h"
#include "support/EditorFixture.h"
#include "support/StationUnderTest.h"
#include "support/WindowParts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaria = 2;
constexpr int kJose = 3;

// The boxes of a recording, with one thing done while a question is up (as
// another station would, while the user reads it).
class MeanwhileMessages final : public Messages
{
public:
    MeanwhileMessages(RecordingMessages &recording, std::function<void()> meanwhile)
        : m_recording(recording), m_meanwhile(std::move(meanwhile))
    {}

    void showError(const QString &message) override { m_recording.showError(message); }
    void showInfo(const QString &caption, const QString &message) override { m_recording.showInfo(caption, message); }
    void showWarning(const QString &caption, const QString &message) override
    {
        m_recording.showWarning(caption, message);
    }
    void showPopup(const QString &message, const QRect &over) override { m_recording.showPopup(message, over); }
    bool askYesNo(const QString &caption, const QString &message) override
    {
        m_meanwhile();
        return m_recording.askYesNo(caption, message);
    }
    std::optional<QString> askText(const QString &caption, const QString &prompt, const QString &initial) override
    {
        return m_recording.askText(caption, prompt, initial);
    }
    std::optional<QString> askPassword(const QString &caption, const QString &prompt) override
    {
        return m_recording.askPassword(caption, prompt);
    }
    std::optional<QString> askChoice(const QString &caption, const QString &prompt, const QStringList &items) override
    {
        return m_recording.askChoice(caption, prompt, items);
    }
    QString openFile(const QString &title, const QString &filter) override
    {
        return m_recording.openFile(title, filter);
    }
    QString saveFile(const QString &title, const QString &proposed, const QString &filter) override
    {
        return m_recording.saveFile(title, proposed, filter);
    }
    QString openPicture(const QString &title) override { return m_recording.openPicture(title); }

private:
    RecordingMessages &m_recording;
    std::function<void()> m_meanwhile;
};

} // namespace

class TestTables : public QObject, private EditorFixture<TFrTables>
{
    Q_OBJECT

private:
    // The table not deleted with that description: its id, 0 when none.
    qint32 idOf(const QString &description)
    {
        return db()
            .queryValue(u"SELECT id FROM tables WHERE description = :d AND NOT isDeleted"_s, {description})
            .toInt();
    }
    // isAvailable, x, y, id_userAsigned (NULL when none), isDeleted
    TArrayOfVariant rowOf(qint32 id)
    {
        return db().queryRow(u"SELECT isAvailable, x, y, id_userAsigned, isDeleted FROM tables WHERE id = :id"_s, {id});
    }
    int tableCount() { return db().queryValue(u"SELECT COUNT(*) FROM tables"_s).toInt(); }
    QStringList users()
    {
        QStringList names;
        for (int i = 0; i < window().CbUsers->count(); ++i)
            names.append(window().CbUsers->itemText(i));
        return names;
    }

private slots:
    void init() { startEditor(); }
    void cleanup() { endEditor(); }

    // The tables not deleted by description with their availability, the
    // users not deleted in the drop-down, each logged in its short form; the
    // first table shown; the count caption in the plural and the singular.
    void listAndCaption()
    {
        QVERIFY(db().execSQL(u"UPDATE tables SET isAvailable = false WHERE description = 'Terraza 2'"_s));
        QVERIFY(db().execSQL(u"UPDATE tables SET isDeleted = true WHERE description = 'Mesa 10'"_s));
        QVERIFY(db().execSQL(u"INSERT INTO tables (description, x, y) VALUES ('Mesa 11', 640, 440)"_s));
        QVERIFY(db().execSQL(u"INSERT INTO users (username, namefull, isDeleted) VALUES ('pedro', 'Pedro', true)"_s));
        QStringList logged;
        connect(&log(), &Log::lineAppended, this, [&](const QString &line) { logged.append(line); });
        window();
        const QString lastShown = logged.last();
        QCOMPARE(window().windowTitle(), u"Mesas"_s);
        QCOMPARE(window().findChild<QGroupBox *>(u"GbTables"_s)->title(), u"Listado de mesas"_s);
        QCOMPARE(window().SgList->columnCount(), 2);
        QCOMPARE(window().SgList->horizontalHeaderItem(0)->text(), u"Descripcion"_s);
        QCOMPARE(window().SgList->horizontalHeaderItem(1)->text(), u"Disponible?"_s);
        QCOMPARE(window().SgList->kind(1), Grid::Kind::Boolean);
        QCOMPARE(window().SbList->text(), u"13 mesas"_s);
        QCOMPARE(window().SbFields->text(), u"Observando mesa."_s);
        QVERIFY(!window().state().isEditing());
        QCOMPARE(users(), (QStringList{TFrTables::kNoUser, u"admin"_s, u"jose"_s, u"maria"_s}));

        QStringList rows;
        for (int row = 0; row < window().SgList->rowCount(); ++row)
            rows.append(window().SgList->item(row, 0)->text() + u'|' +
                        window().SgList->item(row, 1)->data(Qt::UserRole).toString());
        // in natural order: "Mesa 2" before "Mesa 10" (deleted here: "Mesa 11" added for it)
        QCOMPARE(rows, (QStringList{u"Barra|True"_s, u"Mesa 1|True"_s, u"Mesa 2|True"_s, u"Mesa 3|True"_s,
                                    u"Mesa 4|True"_s, u"Mesa 5|True"_s, u"Mesa 6|True"_s, u"Mesa 7|True"_s,
                                    u"Mesa 8|True"_s, u"Mesa 9|True"_s, u"Mesa 11|True"_s, u"Terraza 1|True"_s,
                                    u"Terraza 2|False"_s}));
        QCOMPARE(selected(), u"Barra"_s);

        // the users, then every table as listed, then the first one's fields
        QCOMPARE(logged.filter(u"TUserLite"_s), (QStringList{u"TUserLite: {\"id\": 1, \"userName\": \"admin\"}"_s,
                                                             u"TUserLite: {\"id\": 3, \"userName\": \"jose\"}"_s,
                                                             u"TUserLite: {\"id\": 2, \"userName\": \"maria\"}"_s}));
        const QStringList tables = logged.filter(u"TTable: "_s);
        QCOMPARE(tables.size(), 13);
        QCOMPARE(tables.first(), u"TTable: {\"id\": %1, \"description\": \"Barra\", \"isAvailable\": True, "
                                 u"\"idUserAsigned\": 0}"_s.arg(idOf(u"Barra"_s)));
        QVERIFY(tables.contains(u"TTable: {\"id\": %1, \"description\": \"Mesa 6\", \"isAvailable\": True, "
                                u"\"idUserAsigned\": 3}"_s.arg(idOf(u"Mesa 6"_s))));
        QVERIFY(logged.indexOf(tables.first()) > logged.indexOf(logged.filter(u"TUserLite"_s).last()));
        QCOMPARE(lastShown, u"loadFields()"_s);

        QVERIFY(db().execSQL(u"UPDATE tables SET isDeleted = true WHERE description <> 'Barra'"_s));
        reopen();
        QCOMPARE(window().SbList->text(), u"1 mesa"_s);
        QVERIFY(db().execSQL(u"UPDATE tables SET isDeleted = true"_s));
        reopen();
        QCOMPARE(window().SbList->text(), u"0 mesas"_s);
        QVERIFY(window().BtnDel->isHidden());
        QCOMPARE(window().EdDescription->text(), QString());
    }

    // The fields follow the selected table: its description, availability
    // and assigned user, no user when none is assigned; adding starts from
    // empty fields, no user and available, logged.
    void fields()
    {
        QVERIFY(db().execSQL(u"UPDATE tables SET isAvailable = false WHERE description = 'Mesa 7'"_s));
        window();
        select(u"Mesa 7"_s);
        QCOMPARE(window().EdDescription->text(), u"Mesa 7"_s);
        QCOMPARE(window().CbUsers->currentText(), u"jose"_s);
        QVERIFY(!window().ChkIsAvailable->isChecked());
        QVERIFY(!window().EdDescription->isEnabled()); // observing
        select(u"Terraza 1"_s);
        QCOMPARE(window().CbUsers->currentText(), TFrTables::kNoUser);
        QVERIFY(window().ChkIsAvailable->isChecked());
        select(u"Mesa 2"_s);
        QCOMPARE(window().CbUsers->currentText(), u"maria"_s);

        QSignalSpy logged(&log(), &Log::lineAppended);
        window().BtnAdd->click();
        QCOMPARE(logged.first().first().toString(), u"cleanFields()"_s);
        QCOMPARE(window().SbFields->text(), u"Agregando mesa."_s);
        QCOMPARE(window().EdDescription->text(), QString());
        QCOMPARE(window().CbUsers->currentText(), TFrTables::kNoUser);
        QVERIFY(window().ChkIsAvailable->isChecked());
        QCOMPARE(window().focusWidget(), window().EdDescription);
        QCOMPARE(window().EdDescription->maxLength(), 16);
    }

    // The description is trimmed (and written back), must not be empty and
    // no other table not deleted may have it; a refusal shows over the
    // window with the focus in the description and stores nothing.
    void descriptionCheck_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << true << QString() << u"Descripcion vacía."_s;
        QTest::newRow("blanks only") << false << u"   "_s << u"Descripcion vacía."_s;
        QTest::newRow("a listed table's") << true << u"Mesa 2"_s << u"La descripción ya existe."_s;
        QTest::newRow("a listed table's, blanks around") << false << u"  Mesa 2 "_s << u"La descripción ya existe."_s;
        QTest::newRow("a deleted table's") << true << u"Vieja"_s << QString();
        QTest::newRow("a deleted table's, renaming") << false << u"Vieja"_s << QString();
        QTest::newRow("its own") << false << u"Mesa 5"_s << QString();
        QTest::newRow("new, blanks around") << true << u"  Patio 1  "_s << QString();
    }
    void descriptionCheck()
    {
        QFETCH(bool, adding);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QVERIFY(db().execSQL(u"INSERT INTO tables (description, isDeleted) VALUES ('Vieja', true)"_s));
        const int before = tableCount();
        const qint32 mesa5 = idOf(u"Mesa 5"_s);
        window();
        select(u"Mesa 5"_s);
        (adding ? window().BtnAdd : window().BtnEdit)->click();
        window().EdDescription->setText(typed);
        window().ChkIsAvailable->setFocus();
        window().BtnSave->click();
        QCOMPARE(window().EdDescription->text(), typed.trimmed());
        if (!message.isEmpty()) {
            QCOMPARE(messages().popups(), QStringList{message});
            QCOMPARE(messages().shown.last().over, window().frameGeometry());
            QCOMPARE(window().focusWidget(), window().EdDescription);
            QVERIFY(window().state().isEditing());
            QCOMPARE(tableCount(), before);
            QCOMPARE(idOf(u"Mesa 5"_s), mesa5);
            return;
        }
        QVERIFY(messages().popups().isEmpty());
        QVERIFY(!window().state().isEditing());
        QCOMPARE(tableCount(), before + (adding ? 1 : 0));
        const qint32 id = idOf(typed.trimmed());
        QVERIFY(id > 0);
        QCOMPARE(id == mesa5, !adding);
        QCOMPARE(selected(), typed.trimmed());
        QCOMPARE(window().SbFields->text(), u"Observando mesa."_s);
    }

    // Where a new table goes: the first spot from the top left that keeps
    // 10 pixels from every table, on a floor 900 pixels wide (or wider when
    // its tables reach further).
    void freeSpot_data()
    {
        QTest::addColumn<QList<QPoint>>("taken");
        QTest::addColumn<QPoint>("spot");
        QTest::newRow("empty floor") << QList<QPoint>{} << QPoint(0, 0);
        QTest::newRow("one at the corner") << QList<QPoint>{{0, 0}} << QPoint(90, 0);
        QTest::newRow("a gap too narrow") << QList<QPoint>{{0, 0}, {150, 0}} << QPoint(240, 0);
        QTest::newRow("a gap just wide enough") << QList<QPoint>{{0, 0}, {180, 0}} << QPoint(90, 0);
        QTest::newRow("a full row") << QList<QPoint>{{0, 0}, {90, 0}, {180, 0}, {270, 0}, {360, 0}, {450, 0},
                                                     {540, 0}, {630, 0}, {720, 0}, {810, 0}}
                                    << QPoint(0, 90);
        QTest::newRow("a floor wider than 900") << QList<QPoint>{{0, 0}, {90, 0}, {180, 0}, {270, 0}, {360, 0},
                                                                 {450, 0}, {540, 0}, {630, 0}, {720, 0}, {810, 0},
                                                                 {1000, 200}}
                                                << QPoint(900, 0);
    }
    void freeSpot()
    {
        QFETCH(QList<QPoint>, taken);
        QFETCH(QPoint, spot);
        QCOMPARE(Tables::freeSpot(taken), spot);
    }

    // A new table starts on a free spot of the floor, with the user chosen (or
    // none: NULL) and the availability ticked.
    void addingStoresTheTable_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("jose, available") << u"jose"_s << true << QVariant(kJose);
        QTest::newRow("nobody, not available") << QString() << false << QVariant();
    }
    void addingStoresTheTable()
    {
        QFETCH(QString, user);
        QFETCH(bool, available);
        QFETCH(QVariant, stored);
        window();
        window().BtnAdd->click();
        window().EdDescription->setText(u"Patio 1"_s);
        window().CbUsers->setCurrentIndex(window().CbUsers->findText(user.isEmpty() ? TFrTables::kNoUser : user));
        window().ChkIsAvailable->setChecked(available);
        window().BtnSave->click();
        const qint32 id = idOf(u"Patio 1"_s);
        QVERIFY(id > 0);
        const TArrayOfVariant row = rowOf(id);
        QCOMPARE(row.value(0).toBool(), available);
        // on a free spot of the floor, not on "Mesa 1" at the corner
        const QRect placed(row.value(1).toInt(), row.value(2).toInt(), Tables::kTableSide, Tables::kTableSide);
        for (const TArrayOfVariant &other : db().queryRows(u"SELECT x, y FROM tables WHERE id <> :id"_s, {id}))
            QVERIFY(!placed.intersects(QRect(other.value(0).toInt(), other.value(1).toInt(), Tables::kTableSide,
                                             Tables::kTableSide)));
        QCOMPARE(placed.topLeft(), QPoint(130, 0)); // between "Mesa 1" and "Mesa 2"
        QCOMPARE(row.value(3).isNull(), stored.isNull());
        QCOMPARE(row.value(3).toInt(), stored.toInt());
        QCOMPARE(selected(), u"Patio 1"_s);
        QCOMPARE(window().CbUsers->currentText(), user.isEmpty() ? TFrTables::kNoUser : user);
        QCOMPARE(window().SbList->text(), u"14 mesas"_s);
    }

    // Modifying keeps the table where it is on the floor; the user can be
    // changed or taken away. Cancel shows the table as stored again.
    void modifyingAndCancelling()
    {
        const qint32 mesa1 = idOf(u"Mesa 1"_s);
        window();
        select(u"Mesa 1"_s);
        window().BtnEdit->click();
        QCOMPARE(window().SbFields->text(), u"Modificando mesa."_s);
        window().EdDescription->setText(u"Mesa 1A"_s);
        window().CbUsers->setCurrentIndex(window().CbUsers->findText(u"jose"_s));
        window().ChkIsAvailable->setChecked(false);
        window().BtnCancel->click();
        QCOMPARE(window().EdDescription->text(), u"Mesa 1"_s);
        QCOMPARE(window().CbUsers->currentText(), u"maria"_s);
        QVERIFY(window().ChkIsAvailable->isChecked());
        QCOMPARE(db().queryValue(u"SELECT description FROM tables WHERE id = :id"_s, {mesa1}).toString(), u"Mesa 1"_s);
        QCOMPARE(rowOf(mesa1).value(3).toInt(), kMaria);
        QVERIFY(rowOf(mesa1).value(0).toBool());

        window().BtnEdit->click();
        window().CbUsers->setCurrentIndex(window().CbUsers->findText(TFrTables::kNoUser)); // as a user chooses it
        window().ChkIsAvailable->setChecked(false);
        window().BtnSave->click();
        const TArrayOfVariant row = rowOf(mesa1);
        QCOMPARE(row.value(0).toBool(), false);
        QCOMPARE(row.value(1).toInt(), 40);
        QVERIFY(row.value(3).isNull());
        QCOMPARE(selected(), u"Mesa 1"_s);
        QCOMPARE(window().SgList->item(window().selectedRow(), 1)->data(Qt::UserRole).toString(), u"False"_s);
    }

    // A table assigned to a user deleted since shows no user (the user is not
    // offered), and saving it stores none.
    void userDeletedSince()
    {
        QVERIFY(db().execSQL(u"UPDATE users SET isDeleted = true WHERE id = :id"_s, {kJose}));
        const qint32 mesa6 = idOf(u"Mesa 6"_s);
        window();
        QCOMPARE(users(), (QStringList{TFrTables::kNoUser, u"admin"_s, u"maria"_s}));
        select(u"Mesa 6"_s);
        QCOMPARE(window().CbUsers->currentText(), TFrTables::kNoUser);
        window().BtnEdit->click();
        window().BtnSave->click();
        QVERIFY(messages().popups().isEmpty());
        QVERIFY(rowOf(mesa6).value(3).isNull());
        QCOMPARE(window().CbUsers->currentText(), TFrTables::kNoUser);
    }

    // A table with an open account is not deleted: the box says so and no
    // question is asked; once the account is closed it is asked and deleted,
    // its description free again.
    void deleting()
    {
        const qint32 mesa3 = idOf(u"Mesa 3"_s);
        const qint32 account = DemoRows::openAccount(db(), {.table = u"Mesa 3"_s});
        window();
        select(u"Mesa 3"_s);
        window().BtnDel->click();
        QCOMPARE(messages().shown.size(), 1);
        QCOMPARE(messages().shown.last().kind, u"info"_s);
        QCOMPARE(messages().shown.last().caption, u"Eliminar mesa"_s);
        QCOMPARE(messages().shown.last().message, u"La mesa no puede ser eliminada porque tiene cuenta abierta"_s);
        QVERIFY(!rowOf(mesa3).value(4).toBool());
        QCOMPARE(selected(), u"Mesa 3"_s);

        QVERIFY(db().execSQL(u"UPDATE accounts SET isOpen = false WHERE id = :id"_s, {account}));
        messages().clear();
        messages().yesNoAnswers = {false};
        window().BtnDel->click();
        QCOMPARE(messages().shown.last().kind, u"ask"_s);
        QCOMPARE(messages().shown.last().message, u"¿Estás segur@ de elimnar la mesa seleccionada?"_s);
        QVERIFY(!rowOf(mesa3).value(4).toBool());

        messages().yesNoAnswers = {true};
        window().BtnDel->click();
        QVERIFY(rowOf(mesa3).value(4).toBool()); // marked, its accounts keep it
        QCOMPARE(window().SbList->text(), u"12 mesas"_s);
        QVERIFY(!selectRow(window().SgList, u"Mesa 3"_s));
        QVERIFY(messages().errors().isEmpty());
        window().BtnAdd->click();
        window().EdDescription->setText(u"Mesa 3"_s);
        window().BtnSave->click();
        QVERIFY(messages().popups().isEmpty());
        QVERIFY(idOf(u"Mesa 3"_s) > 0 && idOf(u"Mesa 3"_s) != mesa3);
    }

    // An account opened on the table while the question is up: the delete,
    // asked again under the table's lock, is refused with the same box.
    void accountOpenedWhileAsking()
    {
        const qint32 mesa4 = idOf(u"Mesa 4"_s);
        MeanwhileMessages meanwhile(messages(), [this] { DemoRows::openAccount(db(), {.table = u"Mesa 4"_s}); });
        TFrTables tables(db(), meanwhile, notifier());
        QSignalSpy floorChanged(&notifier(), &ChangeNotifier::floorChanged);
        tables.show();
        QVERIFY(selectRow(tables.SgList, u"Mesa 4"_s));
        messages().yesNoAnswers = {true};
        tables.BtnDel->click();
        QCOMPARE(messages().shown.last().kind, u"info"_s);
        QCOMPARE(messages().shown.last().caption, u"Eliminar mesa"_s);
        QCOMPARE(messages().shown.last().message, u"La mesa no puede ser eliminada porque tiene cuenta abierta"_s);
        QVERIFY(messages().errors().isEmpty());
        QVERIFY(!rowOf(mesa4).value(4).toBool());
        QCOMPARE(tables.SbList->text(), u"13 mesas"_s);
        QCOMPARE(tables.SgList->item(tables.selectedRow(), 0)->text(), u"Mesa 4"_s);
        tables.reject();
        QCOMPARE(floorChanged.size(), 0);
    }

    // Closing has the floor rebuilt only when something was saved or deleted
    // since the window showed, and lets the list and the users go.
    void floorChangedOnClosing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("announced");
        QTest::newRow("browsing") << u"browse"_s << 0;
        QTest::newRow("cancelled edit") << u"cancel"_s << 0;
        QTest::newRow("refused save") << u"refused save"_s << 0;
        QTest::newRow("refused delete") << u"refused delete"_s << 0;
        QTest::newRow("saved") << u"save"_s << 1;
        QTest::newRow("deleted") << u"delete"_s << 1;
    }
    void floorChangedOnClosing()
    {
        QFETCH(QString, action);
        QFETCH(int, announced);
        QSignalSpy floorChanged(&notifier(), &ChangeNotifier::floorChanged);
        messages().answerYesByDefault = true;
        DemoRows::openAccount(db(), {.table = u"Mesa 9"_s});
        window();
        select(u"Mesa 8"_s);
        if (action == u"cancel"_s || action == u"save"_s || action == u"refused save"_s) {
            window().BtnEdit->click();
            window().EdDescription->setText(action == u"refused save"_s ? u"Mesa 2"_s : u"Mesa 8B"_s);
            window().BtnClick(action == u"cancel"_s ? EditAction::Cancel : EditAction::Save);
        } else if (action == u"refused delete"_s) {
            select(u"Mesa 9"_s);
            window().BtnDel->click();
            QCOMPARE(messages().shown.last().caption, u"Eliminar mesa"_s);
        } else if (action == u"delete"_s) {
            window().BtnDel->click();
            QCOMPARE(idOf(u"Mesa 8"_s), 0);
        }
        QCOMPARE(floorChanged.size(), 0); // not before closing
        QVERIFY(window().state().isEditing() == (action == u"refused save"_s));
        window().reject(); // a refused save leaves it editing: leaving without saving is asked
        QVERIFY(!window().isVisible());
        QCOMPARE(floorChanged.size(), announced);
        QCOMPARE(window().SgList->rowCount(), 0);
        QCOMPARE(window().CbUsers->count(), 0);
        QVERIFY(window().records().isEmpty() && window().users().isEmpty());
        QCOMPARE(window().state().idCurrent, 0);
        QCOMPARE(window().EdDescription->text(), QString());
        // shown again and closed without a change: nothing more
        window().show();
        QCOMPARE(window().CbUsers->count(), 4);
        window().reject();
        QCOMPARE(floorChanged.size(), announced);
    }

    // "Configuración | Mesas" opens the window; a table added there is on the
    // floor once it closes.
    void mainMenuEntry()
    {
        RecordingMessages stationMessages;
        StationUnderTest station(stationMessages);
        QVERIFY(station.start());
        QVERIFY(station.logIn(u"admin"_s, QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD)));
        auto *entry = part<QAction>(&station.window(), u"MiTables"_s);
        QCOMPARE(entry->text(), u"Mesas"_s);
        QVERIFY(entry->isEnabled());

        bool shown = false;
        whenShown<TFrTables>(u"FrTables"_s, [&](TFrTables *tables) {
            shown = true;
            tables->BtnAdd->click();
            tables->EdDescription->setText(u"Patio 1"_s);
            tables->BtnSave->click();
            tables->reject();
        });
        entry->trigger();
        QVERIFY(shown);
        const int id =
            station.window().db().queryValue(u"SELECT id FROM tables WHERE description = 'Patio 1'"_s).toInt();
        QVERIFY(id > 0);
        auto *panel = station.window().findChild<TablePanel *>(u"PnTable%1"_s.arg(id));
        QVERIFY(panel);
        QCOMPARE(panel->pos(), QPoint(130, 0)); // on the floor's free spot, not over "Mesa 1"
        QVERIFY(stationMessages.errors().isEmpty());
    }
};

QTEST_MAIN(TestTables)
#include "TestTables.moc"

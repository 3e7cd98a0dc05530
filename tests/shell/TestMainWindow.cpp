// The main window end to end: start-up through the splash to the login page,
// the connection state, the database box, the log, the deferred actions and
// the section switch, against a real database in a temporary folder.
#include "InstallationDefaults.h"
#include "support/RecordingMessages.h"
#include "support/TestDatabase.h"
#include "support/WindowParts.h"

#include "data/ConnectionSettings.h"
#include "floor/ServiceModel.h"
#include "platform/Platform.h"
#include "shell/DeferredAction.h"
#include "shell/LoginPage.h"
#include "shell/PasswordPage.h"
#include "shell/UnAbout.h"
#include "shell/UnHelpLogin.h"
#include "shell/UnMain.h"
#include "shell/UnWelcome.h"
#include "widgets/PopupNotice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;

// Each test gets its own folder and database copy, so it may change users, passwords and settings
// freely. Most windows report to m_messages, where the texts can be compared; the tests of the
// real popup build TFrMain without it.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Owned here: created in init() and deleted in cleanup(), once for each test and each data
    // row.
    QTemporaryDir *m_dir = nullptr;
    QString m_previousDir;
    // Windows hold its address, so init() assigns a fresh value to the same object. It records
    // what would have been shown and supplies the answers to file dialogs from fileAnswers.
    RecordingMessages m_messages;

    // A main window started in the temporary folder, without the splash,
    // already on its login page.
    std::unique_ptr<TFrMain> startedWindow()
    {
        auto window = std::make_unique<TFrMain>(&m_messages);
        window->resize(1024, 700);
        // Runs start-up directly while the window stays hidden. A child's isVisible() is false as
        // long as its window is hidden, so tests either call show() or ask isVisibleTo().
        window->FormShow();
        return window;
    }

    // Logs in through the login page's boxes.
    void logIn(TFrMain &window, const QString &user, const QString &password)
    {
        // Serves for accepted and refused logins alike, so the caller checks the page reached.
        // With an empty password the button is disabled and click() does nothing.
        LoginPage *login = part<LoginPage>(&window, u"TabInput"_s);
        login->CbUsers->setCurrentIndex(login->CbUsers->findText(user));
        // findText() gives -1 for an unknown name, which would leave no user chosen. A failure
        // here marks the test as failed but returns from this helper alone; the calling test goes
        // on.
        QCOMPARE(login->CbUsers->currentText(), user);
        login->EdPass->setText(password);
        login->BtnOk->click();
    }

    // The object names of the menu bar's entries on show (a menu's or an item's).
    QStringList shownMenus(TFrMain &window) const
    {
        // Kept in menu bar order, so comparing with a list checks the order too.
        // QAction::isVisible() is the action's own flag and does not depend on the window being
        // shown.
        QStringList names;
        for (QAction *a : window.menuBar()->actions())
            if (a->isVisible())
                names.append(a->menu() ? a->menu()->objectName() : a->objectName());
        return names;
    }

    // An empty log gives a list with one empty string, not an empty list.
    QStringList logLines(TFrMain &window) const { return logText(&window).split(u'\n'); }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        m_previousDir = QDir::currentPath();
        // Start-up works on database.fdb and data.ini in the current folder, so this must be done
        // before a window is started.
        QDir::setCurrent(m_dir->path());
        TestDatabase::copyTemplate(m_dir->path(), TestDatabase::Kind::Demo, u"database.fdb"_s);
        // A fixed value makes every window of a test count as the same station, whatever machine
        // runs it; firstUseHelpUntilAStationSaysNoMore() changes it to play a second one.
        qputenv("VELARMO_PROCESSOR_ID", "BFEBFBFF000906EA");
        m_messages = RecordingMessages();
    }

    void cleanup()
    {
        // Step out first, then delete: the folder being removed must not be the current one.
        QDir::setCurrent(m_previousDir);
        delete m_dir;
        m_dir = nullptr;
        // Also drops the second station's value when a test has put one in.
        qunsetenv("VELARMO_PROCESSOR_ID");
    }

    void startUpShowsTheSplashThenTheLoginPageConnected()
    {
        TFrMain window(&m_messages);
        // Both are children of the window. The splash deletes itself earlier, which takes it out
        // of the window's children, so it is not freed twice.
        auto *welcome = new TFrWelcome(&window);
        auto *about = new TFrAbout(&window);
        window.setWelcome(welcome);
        window.setAbout(about);
        // Turns null when the splash is deleted, which makes it possible to check that without
        // touching a dangling pointer.
        QPointer<TFrWelcome> splash(welcome);
        QElapsedTimer clock;
        bool splashVisible = false;
        // Stays at -1 if the splash is not destroyed, and so fails the check for 1000 ms below.
        qint64 splashLasted = -1;
        // The time runs from the moment the splash reports itself shown, not from its
        // construction.
        connect(welcome, &TFrWelcome::shown, this, [&] {
            splashVisible = welcome->isVisible();
            clock.start();
        });
        // destroyed() is emitted while the object is being torn down, so this reads the clock
        // alone and leaves welcome untouched.
        connect(welcome, &QObject::destroyed, this, [&] { splashLasted = clock.elapsed(); });
        // Here the real show() sets start-up going, unlike startedWindow(), which calls FormShow()
        // itself.
        window.show();
        // the login page is reached without a click, after the splash has gone
        QTRY_COMPARE_WITH_TIMEOUT(int(window.currentPage()), int(TFrMain::TabInput), 10000);
        QVERIFY(splashVisible);
        QVERIFY(splash.isNull()); // it freed itself
        // At least one second on screen; the measured time is printed when the check fails.
        QVERIFY2(splashLasted >= 1000, qPrintable(QString::number(splashLasted)));

        LoginPage *login = part<LoginPage>(&window, u"TabInput"_s);
        QCOMPARE(login->PnStatus->text(), u"Conectado a la base de datos"_s);
        QVERIFY(login->CbUsers->count() > 0);
        // Nobody has logged in yet, so the first user is preselected; after a logout it is the
        // last one instead.
        QCOMPARE(login->CbUsers->currentIndex(), 0);
        QStringList names;
        for (int i = 0; i < login->CbUsers->count(); ++i)
            names.append(login->CbUsers->itemText(i));
        // Sorting a copy and comparing shows that the box was already in order. QString's <
        // compares character codes, so capitals come before small letters.
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(names, sorted);
        // The window is on show here, so a false isVisible() really means that the bar is hidden.
        QVERIFY(!part<QWidget>(&window, u"PnTop"_s)->isVisible());
        QVERIFY(!part<QStatusBar>(&window, u"SbMain"_s)->isVisible());
        for (QAction *item : window.menuBar()->actions())
            QVERIFY(!item->isVisible());
        QVERIFY(!login->GbDatabase->isVisible());
        QCOMPARE(login->GbInput->height(), LoginPage::heightWithoutDatabase);
        QCOMPARE(about->LbVersion->text(), u"Velarmo [ver 1.0]"_s);
        QCOMPARE(window.statusPanel(0), u"Equipo: "_s + Platform::computerName());
        // Start-up writes the settings file into the current folder when the demo copy comes
        // without one in place.
        QVERIFY(QFile::exists(m_dir->filePath(u"data.ini"_s)));

        const QStringList log = logLines(window);
        QVERIFY(log.contains(u"TabInputShow()"_s));
        QVERIFY(log.contains(u"isThisServer: True"_s));
        QVERIFY(log.contains(u"_isDatabaseConnected()"_s));
        // The help check is deferred, so its line comes after the login page. The macro evaluates
        // the expression again at each try.
        QTRY_VERIFY(logLines(window).contains(u"show help session?; idPc: %1"_s.arg(window.session().idPc)));
        QVERIFY(m_messages.errors().isEmpty());
    }

    void loggingInShowsTheFloorAndTheMenusTheUserMayUse_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // An empty value leaves the config row as the demo has it; otherwise the flags are written
        // before the login.
        QTest::addColumn<QString>("permissions"); // the user's flags; empty: the demo's
        QTest::addColumn<QStringList>("menus");
        QTest::newRow("administrator") << u"admin"_s << QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD) << QString()
                                       << QStringList{u"MiConfiguration"_s, u"MiProductsMenu"_s, u"MiReports"_s,
                                                      u"MiAbout"_s};
        // those who charge have the day's close, and nothing else
        QTest::newRow("waiter who charges") << u"maria"_s << u"1234"_s << QString() << QStringList{u"MiReports"_s};
        QTest::newRow("cashier") << u"jose"_s << u"5678"_s << QString() << QStringList{u"MiReports"_s};
        // The same user as in the first waiter row, with other flags: the reports menu shown there
        // has to go, which ties it to the flags and not to the name.
        QTest::newRow("waiter who does not charge") << u"maria"_s << u"1234"_s << u"01110"_s << QStringList{};
    }

    void loggingInShowsTheFloorAndTheMenusTheUserMayUse()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, permissions);
        QFETCH(QStringList, menus);
        auto window = startedWindow();
        window->show();
        QVERIFY(shownMenus(*window).isEmpty());
        // Only the entry "2" varies, and it is maria's: for 01110 the column becomes
        // {"1":"11111","2":"01110","3":"00001"}. It is written before logIn(), so that the login
        // finds the new flags.
        if (!permissions.isEmpty())
            QVERIFY(window->db().execSQL(u"UPDATE config SET json = :j"_s,
                                         {u"{\"1\":\"11111\",\"2\":\"%1\",\"3\":\"00001\"}"_s.arg(permissions)}));
        logIn(*window, user, password);
        QCOMPARE(int(window->currentPage()), int(TFrMain::TabTablesFisical));
        QVERIFY(part<QWidget>(window.get(), u"PnTop"_s)->isVisible());
        QVERIFY(part<QStatusBar>(window.get(), u"SbMain"_s)->isVisible());
        QCOMPARE(window->statusPanel(1), u"Usuario: "_s + user);
        // Names and order must both match, so an extra menu fails as much as a missing one.
        QCOMPARE(shownMenus(*window), menus);
        QCOMPARE(window->session().userName, user);
        // Leaving the login page clears the password, so it is not waiting there when the next
        // user arrives.
        QVERIFY(part<LoginPage>(window.get(), u"TabInput"_s)->EdPass->text().isEmpty());
        QVERIFY(m_messages.popups().isEmpty());

        // logging out hides it all again
        part<QToolButton>(window.get(), u"BtnSession"_s)->click();
        QCOMPARE(int(window->currentPage()), int(TFrMain::TabInput));
        QVERIFY(!part<QWidget>(window.get(), u"PnTop"_s)->isVisible());
        QVERIFY(!part<QStatusBar>(window.get(), u"SbMain"_s)->isVisible());
        QVERIFY(shownMenus(*window).isEmpty());
        // The user who has just left is preselected for the next login.
        QCOMPARE(part<LoginPage>(window.get(), u"TabInput"_s)->CbUsers->currentText(), user);
    }

    void refusedLoginsStayOnTheLoginPage()
    {
        auto window = startedWindow();
        LoginPage *login = part<LoginPage>(window.get(), u"TabInput"_s);
        // With no password BtnOk is disabled, so the click inside logIn() does nothing and leaves
        // no message.
        logIn(*window, u"maria"_s, QString());
        QVERIFY(!login->BtnOk->isEnabled());
        // Emitting the signal goes round the disabled state and reaches the handler, which has to
        // check for an empty password itself. This gives the first of the two messages below.
        emit login->BtnOk->clicked();          // as if pressed all the same
        logIn(*window, u"maria"_s, u"5678"_s); // jose's
        QCOMPARE(m_messages.popups(), (QStringList{u"Contraseña vacía."_s, u"Contraseña incorrecta."_s}));
        QVERIFY(login->EdPass->text().isEmpty());
        QCOMPARE(int(window->currentPage()), int(TFrMain::TabInput));
        // User id 0 stands for nobody logged in.
        QCOMPARE(window->session().idUser, quint16(0));
        QVERIFY(!part<QWidget>(window.get(), u"PnTop"_s)->isVisible());
    }

    void aUserWithoutPermissionsIsNotLoggedIn()
    {
        auto window = startedWindow();
        // Only "1" keeps its flags. maria's entry "2" is gone, so her right password is not
        // enough, while admin can still log in further down.
        window->db().execSQL(u"UPDATE config SET json = :json"_s, {uR"({"1":"11111"})"_s});
        logIn(*window, u"maria"_s, u"1234"_s);
        QCOMPARE(m_messages.errors().size(), 1);
        QCOMPARE(int(window->currentPage()), int(TFrMain::TabInput));
        // The failure must leave no half-made session behind: neither the id nor the name may stay
        // set.
        QCOMPARE(window->session().idUser, quint16(0));
        QVERIFY(window->session().userName.isEmpty());
        // the page is still usable
        logIn(*window, u"admin"_s, QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD));
        QCOMPARE(int(window->currentPage()), int(TFrMain::TabTablesFisical));
    }

    void changingTheOwnPassword()
    {
        auto window = startedWindow();
        logIn(*window, u"maria"_s, u"1234"_s);
        PasswordPage *page = part<PasswordPage>(window.get(), u"TabPassword"_s);
        part<QToolButton>(window.get(), u"BtnChangePass"_s)->click();
        QCOMPARE(int(window->currentPage()), int(TFrMain::TabPassword));
        // The button waits for all three boxes: it is still off with the old and the new password
        // typed, and comes on with the confirmation.
        QVERIFY(!page->BtnOkPass->isEnabled());
        QCOMPARE(page->EdPassNew->maxLength(), 8);
        QCOMPARE(page->EdPassNew->echoMode(), QLineEdit::Password);
        page->EdPassOld->setText(u"1234"_s);
        page->EdPassNew->setText(u"2468"_s);
        QVERIFY(!page->BtnOkPass->isEnabled());
        // Sent as key presses because setText() bypasses a validator. The letter is dropped, so
        // 24a69 becomes 2469, which differs from 2468 on purpose for the mismatch below.
        QTest::keyClicks(page->EdConfirm, u"24a69"_s); // digits only
        QCOMPARE(page->EdConfirm->text(), u"2469"_s);
        // Enabled although the two differ: they are compared when the button is pressed, not while
        // typing.
        QVERIFY(page->BtnOkPass->isEnabled());

        page->BtnOkPass->click();
        QCOMPARE(m_messages.popups(), QStringList{u"Nueva contraseña y confirmación diferentes."_s});
        // After a mismatch the old password stays and the two new boxes are emptied, so only those
        // have to be typed again.
        QCOMPARE(page->EdPassOld->text(), u"1234"_s);
        QVERIFY(page->EdPassNew->text().isEmpty() && page->EdConfirm->text().isEmpty());

        page->EdPassNew->setText(u"2468"_s);
        page->EdConfirm->setText(u"2468"_s);
        page->BtnOkPass->click();
        QCOMPARE(m_messages.shown.last().caption, u"Contraseña actualizada"_s);
        QCOMPARE(m_messages.shown.last().message, u"Tu contraseña ha sido actualizada."_s);
        QCOMPARE(int(window->currentPage()), int(TFrMain::TabTablesFisical));
        QVERIFY(page->EdPassOld->text().isEmpty()); // leaving the page cleared the boxes

        // Logging out and in again with 2468 proves that the new password reached the database and
        // not just the page.
        part<QToolButton>(window.get(), u"BtnSession"_s)->click();
        logIn(*window, u"maria"_s, u"2468"_s);
        QCOMPARE(int(window->currentPage()), int(TFrMain::TabTablesFisical));

        // "Cancelar" goes back to the floor; clicking the page's own button clears it
        part<QToolButton>(window.get(), u"BtnChangePass"_s)->click();
        page->EdPassOld->setText(u"9"_s);
        // The page is already the current one, so this click does not change section; it still has
        // to empty the boxes.
        part<QToolButton>(window.get(), u"BtnChangePass"_s)->click();
        QVERIFY(page->EdPassOld->text().isEmpty());
        page->BtnCancelPass->click();
        QCOMPARE(int(window->currentPage()), int(TFrMain::TabTablesFisical));
    }

    // The help tells what is true of the database in use: its users, and the
    // initial password only while "admin" still has it.
    void helpOfTheDatabaseInUse()
    {
        // The quotes are part of what is searched for, so the same characters elsewhere in the
        // text do not count.
        const QString initial = u"\"%1\""_s.arg(QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD));
        // Both rounds share one database, and the password changed in the second is not put back,
        // so the unchanged case must run first.
        for (const bool changed : {false, true}) {
            TFrMain window(&m_messages);
            auto *help = new TFrHelpLogin(&window);
            window.setHelpLogin(help);
            if (changed)
                QVERIFY(TestDatabase::rawValue(TestDatabase::openEmbedded(u"database.fdb"_s, u"help"_s),
                                               u"EXECUTE PROCEDURE p_setPass(1, '9876')"_s)
                            .isNull());
            // Removed once the statement above has ended, since Qt warns if a connection is
            // removed while a handle to it is still alive. In the first round there is no
            // connection of that name and the call does nothing.
            QSqlDatabase::removeDatabase(u"help"_s);
            window.resize(1024, 700);
            window.FormShow();
            QTRY_VERIFY(help->isVisible());
            // beside the login box, not over it
            const QWidget *box = part<QWidget>(&window, u"GbInput"_s);
            // Both rectangles are in screen coordinates: frameGeometry() includes the help
            // window's border, and the box is mapped from its own origin. The message lists the
            // figures, as the outcome depends on the screen and the fonts.
            QVERIFY2(!help->frameGeometry().intersects(QRect(box->mapToGlobal(QPoint(0, 0)), box->size())),
                     qPrintable(u"help %1,%2 %3×%4; box %5,%6 %7×%8; window %9 wide"_s.arg(help->x())
                                    .arg(help->y())
                                    .arg(help->width())
                                    .arg(help->height())
                                    .arg(box->mapToGlobal(QPoint(0, 0)).x())
                                    .arg(box->mapToGlobal(QPoint(0, 0)).y())
                                    .arg(box->width())
                                    .arg(box->height())
                                    .arg(window.width())));
            const QString text = help->LbHelp->text();
            QVERIFY2(text.contains(u"\"admin\", \"jose\" y \"maria\""_s), qPrintable(text));
            // Checks both directions at once: the password must be there in the first round and
            // absent in the second.
            QCOMPARE(text.contains(initial), !changed);
            QVERIFY(text.contains(u"Configuración | Usuarios"_s));
            // Closed without ticking the box, so the second round, on the same station, shows the
            // help again.
            help->Button1->click();
        }
    }

    void firstUseHelpUntilAStationSaysNoMore()
    {
        // Each block below is one run of the program: its window is destroyed at the closing brace
        // and takes the help with it, so the pointer must be assigned again before use.
        TFrHelpLogin *help = nullptr;
        {
            TFrMain window(&m_messages);
            help = new TFrHelpLogin(&window);
            window.setHelpLogin(help);
            window.FormShow();
            QTRY_VERIFY(help->isVisible());
            QVERIFY(!help->isModal());
            QVERIFY(help->LbHelp->text().contains(u"\"admin\""_s));
            QVERIFY(help->LbHelp->text().contains(u"\"%1\""_s.arg(QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD))));
            // The tick must be set before the button is pressed, as closing the help is what
            // stores the choice for this station.
            help->ChkIsHided->setChecked(true);
            help->Button1->click();
            QVERIFY(!help->isVisible());
        }
        {
            // the same station again: no help
            TFrMain window(&m_messages);
            help = new TFrHelpLogin(&window);
            window.setHelpLogin(help);
            window.FormShow();
            // The log line shows that the check has been made. Without waiting for it, a hidden
            // help could merely mean that the check was still pending.
            QTRY_VERIFY(logText(&window).contains(u"show help session?"_s));
            // Gives a help that was wrongly asked for the time to appear.
            QTest::qWait(50);
            QVERIFY(!help->isVisible());
        }
        {
            // another station on the same database still shows it
            qputenv("VELARMO_PROCESSOR_ID", "0123456789ABCDEF");
            // Built after the variable was changed, so it registers as another station with its
            // own row and its own choice.
            TFrMain window(&m_messages);
            help = new TFrHelpLogin(&window);
            window.setHelpLogin(help);
            window.FormShow();
            QTRY_VERIFY(help->isVisible());
            help->Button1->click(); // closed without the check: shown again next run
            // The choice is kept per station in the database; the row of this one still says to
            // show the help.
            QVERIFY(window.db()
                        .queryValue(u"SELECT isShowHelpLogin FROM stations WHERE id = :id"_s, {window.session().idPc})
                        .toBool());
        }
    }

    void businessHeaderFollowsTheConfigRow()
    {
        auto window = startedWindow();
        // the demo business has a name and a logo
        QVERIFY(window->windowTitle().startsWith(u"Velarmo | "_s));
        // A name made of blanks counts as no name: the title loses its " | " part instead of
        // ending in spaces. The NULL logo brings in the built-in picture.
        window->db().execSQL(u"UPDATE config SET businessName = :name, logo = NULL"_s, {u"   "_s});
        // The row was changed behind the window's back, so the header has to be asked to read it
        // again.
        window->showBusinessHeader();
        QCOMPARE(window->windowTitle(), u"Velarmo"_s);
        QVERIFY(!part<QLabel>(window.get(), u"ImgLogoTop"_s)->pixmap().isNull()); // the built-in picture
        QVERIFY(!part<LoginPage>(window.get(), u"TabInput"_s)->ImgLogoInput->pixmap().isNull());
        window->db().execSQL(u"UPDATE config SET businessName = :name"_s, {u" La Fonda de Doña Inés "_s});
        window->showBusinessHeader();
        // The blanks around the stored name are trimmed, while those inside it stay.
        QCOMPARE(window->windowTitle(), u"Velarmo | La Fonda de Doña Inés"_s);
    }

    void failedTestShowsTheSavedSettingsAgain()
    {
        auto window = startedWindow();
        LoginPage *login = part<LoginPage>(window.get(), u"TabInput"_s);
        // The path and the file's bytes are taken before anything is touched, to compare with
        // after the failed test.
        const QString savedPath = login->EdPath->text();
        const QByteArray savedIni = [&] {
            QFile f(m_dir->filePath(u"data.ini"_s));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        login->BtnDatabaseParams->click();
        QCOMPARE(login->GbInput->height(), LoginPage::heightWithDatabase);
        QVERIFY(login->GbDatabase->isVisibleTo(login));
        // No such file exists in the temporary folder, so the connection must fail.
        login->EdPath->setText(m_dir->filePath(u"missing.fdb"_s));
        login->BtnTest->click();

        QCOMPARE(m_messages.popups(), QStringList{u"Error al conectar a la base de datos."_s});
        // The connection that worked before is gone as well: the users are removed from the list
        // and nobody can log in until a test succeeds.
        QCOMPARE(login->PnStatus->text(), u"Desconectado de la base de datos"_s);
        // The box shows the saved path again, not the one that failed.
        QCOMPARE(login->EdPath->text(), savedPath);
        QCOMPARE(login->CbUsers->count(), 0);
        QVERIFY(!login->BtnOk->isEnabled());
        QFile ini(m_dir->filePath(u"data.ini"_s));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // Compared byte for byte: a failed test must not write its settings to data.ini.
        QCOMPARE(ini.readAll(), savedIni);

        // and a good test says so in its box
        m_messages.clear();
        // No path is typed here, because the failed test has already put the good one back.
        login->BtnTest->click();
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_messages.shown.first().caption, u"Base de datos"_s);
        QCOMPARE(m_messages.shown.first().message, u"Base de datos conectada correctamente."_s);
        QCOMPARE(login->PnStatus->text(), u"Conectado a la base de datos"_s);

        // The same button closes the database box again and gives the login box its smaller height
        // back.
        login->BtnDatabaseParams->click();
        QCOMPARE(login->GbInput->height(), LoginPage::heightWithoutDatabase);
        QVERIFY(!login->GbDatabase->isVisibleTo(login));
    }

    void browsingForTheDatabaseFillsThePath()
    {
        auto window = startedWindow();
        // Taken by the next file dialog in place of a user's choice. The file need not exist, as
        // browsing just fills the box and does not connect.
        m_messages.fileAnswers = {u"/srv/velarmo/restaurante.fdb"_s};
        part<LoginPage>(window.get(), u"TabInput"_s)->BtnPath->click();
        QCOMPARE(part<LoginPage>(window.get(), u"TabInput"_s)->EdPath->text(), u"/srv/velarmo/restaurante.fdb"_s);
        QCOMPARE(m_messages.shown.last().caption, u"Abrir base de datos"_s);
        // A null string is the answer of a cancelled dialog; it must not empty the path chosen
        // before.
        m_messages.fileAnswers = {QString()}; // cancelled: the path stays
        part<LoginPage>(window.get(), u"TabInput"_s)->BtnPath->click();
        QCOMPARE(part<LoginPage>(window.get(), u"TabInput"_s)->EdPath->text(), u"/srv/velarmo/restaurante.fdb"_s);
    }

    void loginButtonNeedsAUserAndAPassword()
    {
        auto window = startedWindow();
        LoginPage *login = part<LoginPage>(window.get(), u"TabInput"_s);
        // A user is already preselected after start-up, so the missing password alone keeps the
        // button off.
        QVERIFY(!login->BtnOk->isEnabled());
        login->EdPass->setText(u"1"_s);
        QVERIFY(login->BtnOk->isEnabled());
        QCOMPARE(login->EdPass->maxLength(), 22);
        QCOMPARE(login->EdPass->echoMode(), QLineEdit::Password);
        // Removing the password has to turn the button off again, not just leave it as it was.
        login->EdPass->clear();
        QVERIFY(!login->BtnOk->isEnabled());
    }

    void logOutRemembersTheUserAndPreselectsIt()
    {
        auto window = startedWindow();
        LoginPage *login = part<LoginPage>(window.get(), u"TabInput"_s);
        // The second user is needed because the first is the default choice: finding index 0 after
        // the logout would prove nothing.
        QVERIFY(login->CbUsers->count() >= 2);
        const QString second = login->CbUsers->itemText(1);
        const QVariant secondId = window->db().queryValue(u"SELECT id FROM users WHERE username = :u"_s, {second});

        // as if that user had logged in on the account page
        TSession &session = window->session();
        session.idUser = quint16(secondId.toUInt());
        session.userName = second;
        session.isAdmin = session.isCashier = true;
        // A table and an account are put in place so that there is something to reset. 70000 is
        // more than the 65535 that the 16 bits of a table or user id can hold.
        window->service().selectTable(3);
        window->service().setIdAccount(70000);
        // Changes the page directly on the stack, without the checks or steps of a real login.
        part<QStackedWidget>(window.get(), u"PcSections"_s)->setCurrentIndex(TFrMain::TabAccountOpen);

        part<QToolButton>(window.get(), u"BtnSession"_s)->click();
        QCOMPARE(int(window->currentPage()), int(TFrMain::TabInput));
        QCOMPARE(session.idUser, quint16(0));
        // The id moves to lastUserId while idUser goes back to 0; this is what lets the page
        // preselect the user again.
        QCOMPARE(session.lastUserId, quint16(secondId.toUInt()));
        QVERIFY(session.userName.isEmpty());
        QVERIFY(!session.isAdmin && !session.isCashier);
        QCOMPARE(window->service().idTable(), quint16(0));
        QCOMPARE(window->service().idAccount(), 0);
        QCOMPARE(login->CbUsers->currentText(), second);

        // leaving the login page forgets what was typed there
        login->EdPass->setText(u"1234"_s);
        // Goes through the window's own section change, as a button in the top bar would.
        window->BtnSectionClick(TFrMain::TabTablesFisical);
        QVERIFY(login->EdPass->text().isEmpty());
    }

    // A deferred action asked for while another is pending runs too: the
    // help check is not lost to the popup's hiding, nor to logging out.
    void noDeferredActionIsLost()
    {
        auto window = std::make_unique<TFrMain>(&m_messages);
        window->resize(1024, 700);
        window->FormShow(); // schedules the help check after the first connection
        // Asked for at once, while the help check from FormShow() is still pending, so the two
        // requests overlap.
        window->showPopup(u"Contraseña vacía."_s, window->bounds());
        QTRY_VERIFY(logText(window.get()).contains(u"show help session?"_s));

        DeferredAction actions;
        QList<DeferredAction::Action> fired;
        connect(&actions, &DeferredAction::fired, this, [&fired](DeferredAction::Action a) { fired.append(a); });
        // Two kinds of action with three requests: the 5 ms one is replaced by the 10 ms one, so
        // HelpCheck fires at about 1 ms and HidePopup once at about 10 ms.
        actions.request(DeferredAction::HelpCheck, 1);
        actions.request(DeferredAction::HidePopup, 5);
        actions.request(DeferredAction::HidePopup, 10); // the same action again replaces its own request
        QTRY_COMPARE(fired.size(), 2);
        // Leaves time for a third firing, which would show that the replaced request had survived.
        QTest::qWait(30);
        QCOMPARE(fired, (QList<DeferredAction::Action>{DeferredAction::HelpCheck, DeferredAction::HidePopup}));
    }

    // With its own boxes and popup (as it runs for the staff), what the login
    // tells the user is shown on the window's popup and kept in the log.
    void theWindowsOwnPopupReachesTheLog()
    {
        // Without a messages object the window uses its own boxes and popup, so nothing reaches
        // m_messages in this test.
        TFrMain window;
        window.resize(1024, 700);
        window.FormShow();
        // The popup is part of the window, and isVisible() would be false for it while the window
        // is hidden.
        window.show();
        logIn(window, u"maria"_s, u"5678"_s); // jose's
        PopupNotice *popup = part<PopupNotice>(&window, u"PopMain"_s);
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->text(), u"Contraseña incorrecta."_s);
        // What the user is told goes to the log with the prefix "INFO: ".
        QVERIFY2(logText(&window).contains(u"INFO: Contraseña incorrecta."_s), qPrintable(logText(&window)));
    }

    void popupHidesItselfAfterItsTime()
    {
        TFrMain window; // the real popup notice
        window.resize(800, 600);
        window.show();
        // The rectangle says where to centre the popup and need not match the window's real place.
        window.showPopup(u"Contraseña vacía."_s, QRect(100, 50, 800, 600));
        QVERIFY(part<PopupNotice>(&window, u"PopMain"_s)->isVisible());
        QCOMPARE(part<PopupNotice>(&window, u"PopMain"_s)->title(), u"Error"_s);
        QCOMPARE(part<PopupNotice>(&window, u"PopMain"_s)->text(), u"Contraseña vacía."_s);
        QCOMPARE(part<PopupNotice>(&window, u"PopMain"_s)->pos(),
                 PopupNotice::positionFor(QRect(100, 50, 800, 600), part<PopupNotice>(&window, u"PopMain"_s)->size()));
        // Half of the timing: the second popup comes at 1500 ms and is checked at 3000 ms. It must
        // then have been up for 1500 ms and go within another 2000, so its time lies between 1500
        // and 3500 ms from the latest call.
        QTest::qWait(1500);
        window.showPopup(u"Contraseña incorrecta."_s, QRect(100, 50, 800, 600)); // restarts the time
        QTest::qWait(1500);
        QVERIFY(part<PopupNotice>(&window, u"PopMain"_s)->isVisible());
        QCOMPARE(part<PopupNotice>(&window, u"PopMain"_s)->text(), u"Contraseña incorrecta."_s);
        QTRY_VERIFY_WITH_TIMEOUT(!part<PopupNotice>(&window, u"PopMain"_s)->isVisible(), 2000);
    }

    void popupPosition_data()
    {
        QTest::addColumn<QRect>("over");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("expected");
        // Centred over the rectangle and then 2 pixels to the right: x = (1000 - 300) / 2 + 2 =
        // 352, y = (600 - 100) / 2 = 250.
        QTest::newRow("at origin") << QRect(0, 0, 1000, 600) << QSize(300, 100) << QPoint(352, 250);
        // The rectangle's own origin is added: x = 10 + (801 - 301) / 2 + 2 = 262, y = 20 + (599 -
        // 101) / 2 = 269.
        QTest::newRow("odd sizes") << QRect(10, 20, 801, 599) << QSize(301, 101) << QPoint(262, 269);
        // A popup wider than the rectangle sticks out on both sides and is not pushed back in: x =
        // (200 - 300) / 2 + 2 = -48.
        QTest::newRow("wider popup") << QRect(0, 0, 200, 100) << QSize(300, 50) << QPoint(-48, 25);
    }

    void popupPosition()
    {
        QFETCH(QRect, over);
        QFETCH(QSize, size);
        QFETCH(QPoint, expected);
        QCOMPARE(PopupNotice::positionFor(over, size), expected);
    }

    // The log on disk begins with the version and the station, and holds what
    // the log panel showed and what the boxes said.
    void logFileBeginsWithVersionAndStation()
    {
        const QByteArray previousState = qgetenv("XDG_STATE_HOME");
        // Set before the window exists, so that its log file is created inside the temporary
        // folder.
        qputenv("XDG_STATE_HOME", m_dir->filePath(u"state"_s).toUtf8());
        const QString path = m_dir->filePath(u"state/velarmo/velarmo.log"_s);
        QStringList shown;
        {
            // The window lives in this block and is gone before the file is read below.
            auto window = startedWindow();
            LoginPage *login = part<LoginPage>(window.get(), u"TabInput"_s);
            login->BtnDatabaseParams->click();
            login->EdPath->setText(m_dir->filePath(u"missing.fdb"_s));
            login->BtnTest->click();
            QCOMPARE(m_messages.popups(), QStringList{u"Error al conectar a la base de datos."_s});
            // The line reaches the panel when the event loop turns, so it is waited for before the
            // panel is copied.
            QTRY_VERIFY(logText(window.get()).contains(u"INFO: Error al conectar a la base de datos."_s));
            shown = logLines(*window);
        }
        qputenv("XDG_STATE_HOME", previousState);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList texts;
        // Takes off what each line has in front of its text, up to the first "] ". Later ones
        // stay: "[x] a] b" gives "a] b".
        for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts))
            texts.append(line.section(u"] "_s, 1));
        QVERIFY(!texts.isEmpty());
        QCOMPARE(texts.first(), u"Velarmo 1.0 iniciado en el equipo "_s + Platform::computerName());
        QVERIFY(texts.contains(u"Equipo: "_s + Platform::computerName()));
        QVERIFY(texts.contains(u"INFO: Error al conectar a la base de datos."_s));
        // every line shown is kept but the records loaded and the plain
        // queries that loaded them (shown, not kept)
        static const QRegularExpression record(u"^T\\w+: \\{"_s);
        // The lookahead makes an exception of locking reads: "SELECT id FROM t" may be absent from
        // the file, but a SELECT with WITH LOCK has to be in it.
        static const QRegularExpression query(u"^SELECT\\b(?!.*\\bWITH LOCK\\b)"_s);
        // Goes from the panel to the file and not the other way, so the file may hold more.
        // as_const() keeps the loop from detaching the shared list.
        for (const QString &line : std::as_const(shown))
            QVERIFY2(line.isEmpty() || record.match(line).hasMatch() || query.match(line).hasMatch() ||
                         texts.contains(line),
                     qPrintable(line));
    }

    void logClearsOnDoubleClickAndGreetsFromTheLogo()
    {
        auto window = startedWindow();
        QVERIFY(!logText(window.get()).isEmpty());
        // Sent to the viewport, because in a scrolling text widget that is the child which
        // receives the mouse.
        QTest::mouseDClick(part<QPlainTextEdit>(window.get(), u"MemLog"_s)->viewport(), Qt::LeftButton);
        QVERIFY(logText(window.get()).isEmpty());
        // The top bar belongs to the pages after the login, so it is brought up by hand here
        // without one.
        part<QStackedWidget>(window.get(), u"PcSections"_s)->setCurrentIndex(TFrMain::TabTablesFisical);
        part<QWidget>(window.get(), u"PnTop"_s)->show();
        QTest::mouseClick(part<QLabel>(window.get(), u"ImgLogoTop"_s), Qt::LeftButton);
        // The whole log equals the greeting, so the change of page and the bar added no lines of
        // their own.
        QCOMPARE(logText(window.get()), u"Hola"_s);
    }

    // A screen build logs hundreds of lines at once: they show together when
    // the event loop turns, the memo keeps only the last lines of a long day,
    // and clearing it drops lines still on their way.
    void logShowsBurstsTogetherAndKeepsTheLastLines()
    {
        LogMemo memo;
        memo.appendLine(u"uno"_s);
        memo.appendLine(u"dos"_s);
        // Lines are held back until the event loop runs, which has not happened yet.
        QCOMPARE(memo.toPlainText(), QString());
        QTRY_COMPARE(memo.toPlainText(), u"uno\ndos"_s);

        // With "uno" and "dos" this makes kMaxLines + 12 lines; those two and the numbers 1 to 10
        // are dropped, so 11 comes first.
        for (int i = 1; i <= LogMemo::kMaxLines + 10; ++i)
            memo.appendLine(QString::number(i));
        // Shows the held lines at once, without waiting for the event loop.
        memo.flush();
        const QStringList lines = memo.toPlainText().split(u'\n');
        QCOMPARE(lines.size(), LogMemo::kMaxLines);
        QCOMPARE(lines.first(), QString::number(11));
        QCOMPARE(lines.last(), QString::number(LogMemo::kMaxLines + 10));

        // Still held back when clearLines() is called. The wait that follows gives it the chance
        // to turn up if clearing had emptied just the visible text.
        memo.appendLine(u"tarde"_s);
        memo.clearLines();
        QTest::qWait(20);
        QCOMPARE(memo.toPlainText(), QString());
    }

    void statusPanelsAreAsWideAsTheirText()
    {
        TFrMain window(&m_messages);
        window.setStatusPanel(1, u"Usuario: María"_s);
        const auto panels = part<QStatusBar>(&window, u"SbMain"_s)->findChildren<QLabel *>();
        // The panels are told apart by their text, since the labels are looked up without a name.
        const auto panel = std::find_if(panels.cbegin(), panels.cend(),
                                        [](const QLabel *l) { return l->text() == u"Usuario: María"_s; });
        QVERIFY(panel != panels.cend());
        // The text's width in the label's own font plus 20 pixels: a text of 100 pixels gives a
        // panel of 120.
        QCOMPARE((*panel)->width(), (*panel)->fontMetrics().horizontalAdvance(u"Usuario: María"_s) + 20);
    }

    // The top bar's buttons, left to right, and the page each shows; the
    // shown section's button stays down.
    void sectionButtonsShowTheirPages()
    {
        TFrMain window(&m_messages);
        // The enumerators serve as indexes into this stack, as in
        // setCurrentIndex(TFrMain::TabTablesFisical), so moving a page without its enumerator
        // would open the wrong one.
        const QStringList pages = {u"TabAccountOpen"_s, u"TabTablesFisical"_s, u"TabAccounts"_s, u"TabKitchen"_s,
                                   u"TabBar"_s,         u"TabPassword"_s,      u"TabInput"_s};
        const auto *stack = part<QStackedWidget>(&window, u"PcSections"_s);
        QCOMPARE(stack->count(), int(pages.size()));
        for (int i = 0; i < pages.size(); ++i)
            QCOMPARE(stack->widget(i)->objectName(), pages.at(i));
        // The order on the bar, which is not the order of the pages: the bar's button comes before
        // the kitchen's, while TabKitchen precedes TabBar in the stack.
        const QList<QPair<QString, TFrMain::Page>> buttons = {
            {u"BtnMenu"_s, TFrMain::TabAccountOpen},  {u"BtnTables"_s, TFrMain::TabTablesFisical},
            {u"BtnAccounts"_s, TFrMain::TabAccounts}, {u"BtnBar"_s, TFrMain::TabBar},
            {u"BtnKitchen"_s, TFrMain::TabKitchen},   {u"BtnChangePass"_s, TFrMain::TabPassword},
            {u"BtnSession"_s, TFrMain::TabInput}};
        const auto *bar = part<QWidget>(&window, u"PnTop"_s);
        // indexOf() gives -1 for a widget outside the layout, so starting from -1 makes a missing
        // button fail as well as a misplaced one.
        int left = -1;
        for (const auto &[name, page] : buttons) {
            auto *button = part<QToolButton>(&window, name);
            QCOMPARE(button->parentWidget(), bar);
            const int place = bar->layout()->indexOf(button); // left to right in this order
            QVERIFY2(place > left, qPrintable(name));
            left = place;
            // Three of the pages are opened by a click; for the other buttons the place on the bar
            // is what is checked. The window has not been started here, so there is no login
            // behind it.
            if (page == TFrMain::TabPassword || page == TFrMain::TabAccounts || page == TFrMain::TabBar) {
                button->click();
                QCOMPARE(window.currentPage(), page);
                QVERIFY(button->isChecked());
            }
        }
    }
};

QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"

// What the login page shows of the connection's and the login's refusals:
// the reason a refused credentials file gives, and how long a user slowed
// down after failed logins has to wait. A main window on a copy of the demo
// database in a temporary folder.
#include "support/RecordingMessages.h"
#include "support/TestDatabase.h"
#include "support/WindowParts.h"

#include "shell/LoginPage.h"
#include "shell/UnMain.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// init() saves and unsets these before each test and cleanup() puts them back, so settings from
// the tester's own shell do not reach the window. A variable that a test sets must be listed here,
// or its value leaks into the next test.
const QList<QByteArray> kVariables{"ISC_USER", "ISC_PASSWORD", "VELARMO_CREDENTIALS", "VELARMO_PROCESSOR_ID"};
// Written to the credentials file as its password and then looked for in the log, where it must
// not turn up.
const auto kSecret = u"Clave-4417-Ñ"_s;
} // namespace

class TestLoginWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
    // An empty optional means the variable was not set at all, which differs from one set to an
    // empty value; cleanup() unsets the first and writes back the second.
    QHash<QByteArray, std::optional<QByteArray>> m_savedEnvironment;
    RecordingMessages m_messages;

    // Calls FormShow() directly, so start-up has run while the window itself is still hidden. The
    // window keeps using m_messages, so it must be destroyed before that member is.
    std::unique_ptr<TFrMain> startedWindow()
    {
        auto window = std::make_unique<TFrMain>(&m_messages);
        window->resize(1024, 700);
        window->FormShow();
        return window;
    }

    // Writes the file and returns its path; the caller still has to point VELARMO_CREDENTIALS at
    // it. The permissions are set after the file is closed, so a mode without write access would
    // not stop the writing.
    QString credentialsFile(QFileDevice::Permissions permissions)
    {
        const QString path = m_dir->filePath(u"credentials"_s);
        QFile file(path);
        // qFatal() ends the run here because QVERIFY returns without a value and cannot be used in
        // a function that returns a QString.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        file.write("user=SYSDBA\npassword=" + kSecret.toUtf8() + '\n');
        file.close();
        QFile::setPermissions(path, permissions);
        return path;
    }

private slots:
    void init()
    {
        m_savedEnvironment.clear();
        for (const QByteArray &name : kVariables) {
            m_savedEnvironment.insert(name, qEnvironmentVariableIsSet(name.constData())
                                                ? std::optional<QByteArray>(qgetenv(name.constData()))
                                                : std::nullopt);
            qunsetenv(name.constData());
        }
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_previousDir = QDir::currentPath();
        // The database is copied under the plain name database.fdb, and the window started here is
        // to find it through the current folder.
        QDir::setCurrent(m_dir->path());
        TestDatabase::copyTemplate(m_dir->path(), TestDatabase::Kind::Demo, u"database.fdb"_s);
        qputenv("VELARMO_PROCESSOR_ID", "BFEBFBFF000906EA");
        // never the account of whoever runs the tests
        qputenv("VELARMO_CREDENTIALS", QFile::encodeName(m_dir->filePath(u"no-credentials"_s)));
        m_messages = RecordingMessages();
    }

    void cleanup()
    {
        // Leave the folder before it is removed: some platforms refuse to delete the current
        // folder, and elsewhere the process would be left in one that no longer exists.
        QDir::setCurrent(m_previousDir);
        m_dir.reset();
        for (auto it = m_savedEnvironment.cbegin(); it != m_savedEnvironment.cend(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }

    void refusedCredentialsFileShowsItsReason()
    {
        const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
        // Owner read and write plus read for group and others is mode 0644; the refusal asks for
        // 600, which is ownerOnly alone.
        const QString path = credentialsFile(ownerOnly | QFile::ReadGroup | QFile::ReadOther);
        // Must come before startedWindow(), since the connection is tried during start-up.
        qputenv("VELARMO_CREDENTIALS", QFile::encodeName(path));
        auto window = startedWindow();
        window->show(); // laid out, to see where the reason lands
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        LoginPage *login = part<LoginPage>(window.get(), u"TabInput"_s);

        QCOMPARE(login->PnStatus->text(), u"Desconectado de la base de datos"_s);
        const QString reason = u"El archivo de credenciales %1 puede ser leído o modificado por otros usuarios: "
                               u"corrige sus permisos con «chmod 600» (no se usó)."_s.arg(path);
        QCOMPARE(login->LbConnectionError->text(), reason);
        QVERIFY(login->LbConnectionError->isVisibleTo(window.get()));
        // under the login box, whole, inside the page
        const QRect box = login->GbInput->geometry();
        const QRect shown = login->LbConnectionError->geometry();
        // QRect::bottom() is top + height - 1, so a box at 10 with height 100 ends at 109 and the
        // label may begin at 110.
        QVERIFY(shown.top() > box.bottom());
        // heightForWidth() gives the height the wrapped text needs at the label's present width; a
        // lower label would cut the reason off.
        QVERIFY(shown.height() >= login->LbConnectionError->heightForWidth(shown.width()));
        QVERIFY(login->PnInput->rect().contains(shown));
        QCOMPARE(login->CbUsers->count(), 0);
        QVERIFY(!login->BtnOk->isEnabled());
        // The log gets the same reason as the page, behind its own prefix, and no error box is
        // raised for it.
        QVERIFY(logText(window.get()).contains(u"Error al conectar: "_s + reason));
        QVERIFY(!logText(window.get()).contains(kSecret));
        QVERIFY(m_messages.errors().isEmpty());

        // with the database box open the reason moves down with the box
        login->BtnDatabaseParams->click();
        QVERIFY(login->LbConnectionError->geometry().top() > login->GbInput->geometry().bottom());

        // mended, a test connects and the reason goes
        QVERIFY(QFile::setPermissions(path, ownerOnly));
        // The variable still names the same file, so the test button has to read it again and find
        // the new permissions.
        login->BtnTest->click();
        QCOMPARE(login->PnStatus->text(), u"Conectado a la base de datos"_s);
        QVERIFY(!login->LbConnectionError->isVisibleTo(window.get()));
        QVERIFY(login->LbConnectionError->text().isEmpty());
        QVERIFY(login->CbUsers->count() > 0);
    }

    void slowedLoginSaysHowLongToWait()
    {
        auto window = startedWindow();
        LoginPage *login = part<LoginPage>(window.get(), u"TabInput"_s);
        // VELARMO_CREDENTIALS names a file that does not exist here, and the connection still
        // succeeds: a missing file is not refused as a readable one is.
        QCOMPARE(login->PnStatus->text(), u"Conectado a la base de datos"_s);
        QVERIFY(!login->LbConnectionError->isVisibleTo(window.get()));
        login->CbUsers->setCurrentIndex(login->CbUsers->findText(u"maria"_s));

        for (int i = 0; i < 3; ++i) {
            // Typed anew in each round, because a refused login empties the box and the button
            // needs a password.
            login->EdPass->setText(u"4321"_s);
            login->BtnOk->click();
        }
        // The right password this time, yet the fourth message is the wait and not a success: the
        // delay applies whatever is typed.
        login->EdPass->setText(u"1234"_s);
        login->BtnOk->click();
        QCOMPARE(m_messages.popups(),
                 (QStringList{u"Contraseña incorrecta."_s, u"Contraseña incorrecta."_s, u"Contraseña incorrecta."_s,
                              u"Demasiados intentos fallidos. Espera 1 segundo e inténtalo de nuevo."_s}));
        QCOMPARE(int(window->currentPage()), int(TFrMain::TabInput));
        QVERIFY(login->EdPass->text().isEmpty());

        // once the wait is over the right password opens the floor
        QTest::qWait(1100);
        // The refused try emptied the box. The 1100 ms leave a margin of 100 ms over the one
        // second announced.
        login->EdPass->setText(u"1234"_s);
        login->BtnOk->click();
        QCOMPARE(int(window->currentPage()), int(TFrMain::TabTablesFisical));
    }
};

QTEST_MAIN(TestLoginWindow)
#include "TestLoginWindow.moc"

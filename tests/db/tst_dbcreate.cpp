// db/create-database.sh: it never overwrites a file, leaves nothing behind
// when it fails, runs from any folder and takes the admin's first password
// from the environment when one is given there. Its texts, and those of the
// upgrade steps, are stored as written whatever the locale it runs under.
#include "SqlRunner.h"

#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

struct Run
{
    int exitCode = -1;
    QString output; // standard error and output together
};

Run runScript(const QStringList &arguments, const QString &workingDir, const QString &script,
              const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(workingDir);
    process.setProcessEnvironment(environment);
    process.start(u"bash"_s, QStringList{script} + arguments);
    Run run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        run.output = u"timed out"_s;
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

QString script()
{
    return TestDatabase::dbSourceDir() + u"/create-database.sh"_s;
}

bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir() ? !copyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

} // namespace

class DbCreateTest : public QObject
{
    Q_OBJECT

private slots:
    void refusesAnExistingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"existing.fdb"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("the restaurant's data");
        file.close();

        const Run run = runScript({path}, dir.path(), script());
        QVERIFY2(run.exitCode != 0, qPrintable(run.output));
        QVERIFY2(run.output.contains(u"already exists"_s), qPrintable(run.output));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("the restaurant's data"));
    }

    void refusesBadArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no path") << QStringList{} << u"usage"_s;
        QTest::newRow("unknown option") << QStringList{u"new.fdb"_s, u"--demos"_s} << u"usage"_s;
        QTest::newRow("too many arguments") << QStringList{u"new.fdb"_s, u"--demo"_s, u"x"_s} << u"usage"_s;
        QTest::newRow("missing folder") << QStringList{u"no/such/folder/new.fdb"_s} << u"does not exist"_s;
    }

    void refusesBadArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const Run run = runScript(arguments, dir.path(), script());
        QVERIFY2(run.exitCode != 0, qPrintable(run.output));
        QVERIFY2(run.output.contains(message), qPrintable(run.output));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }

    // Relative path, another working folder, password from the environment.
    void createsWithThePasswordFromTheEnvironment()
    {
        QTemporaryDir dir;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"VELARMO_ADMIN_PASSWORD"_s, u"8642"_s);
        const Run run = runScript({u"new.fdb"_s}, dir.path(), script(), environment);
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        QVERIFY2(!run.output.contains(u"8642"_s), qPrintable(run.output));

        const QString path = dir.filePath(u"new.fdb"_s);
        QVERIFY(QFile::exists(path));
        {
            QSqlDatabase db = TestDatabase::openEmbedded(path, u"created"_s);
            const QString check = u"SELECT f_isSuccessPass(:id, :pass) FROM config"_s;
            QCOMPARE(runSql(db, check, {{u":id"_s, 1}, {u":pass"_s, u"8642"_s}}).value(), QVariant(true));
            QCOMPARE(runSql(db, check, {{u":id"_s, 1}, {u":pass"_s, u"1"_s}}).value(), QVariant(false));
            QCOMPARE(runSql(db, u"SELECT COUNT(*) FROM tables"_s).value().toInt(), 0);
        }
        closeCopy(u"created"_s);
    }

    // The demo restaurant made at the first schema version and brought up to
    // date, both under a locale that knows no UTF-8: the accented texts of
    // demo.sql and of the upgrade steps, and an admin's password with an
    // eñe, arrive whole (read back, they are exactly the texts written).
    void textSurvivesAnyLocale_data()
    {
        // the caller's environment without its locale, or none at all
        QTest::addColumn<bool>("inherited");
        QTest::newRow("LANG=C") << true;
        QTest::newRow("env -i") << false;
    }

    void textSurvivesAnyLocale()
    {
        QFETCH(bool, inherited);
        QProcessEnvironment environment;
        if (inherited) {
            environment = QProcessEnvironment::systemEnvironment();
            for (const QString &name : {u"LC_ALL"_s, u"LC_CTYPE"_s, u"LANGUAGE"_s})
                environment.remove(name);
            environment.insert(u"LANG"_s, u"C"_s);
        }
        environment.insert(u"VELARMO_SCHEMA_VERSION"_s, u"1"_s);
        environment.insert(u"VELARMO_ADMIN_PASSWORD"_s, u"Añejo-7"_s);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"restaurante.fdb"_s);
        Run run = runScript({path, u"--demo"_s}, dir.path(), script(), environment);
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        run = runScript({path}, dir.path(), TestDatabase::dbSourceDir() + u"/upgrade-database.sh"_s, environment);
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        // the steps ran here, not at the creation
        QVERIFY2(run.output.contains(u"applying 002-"_s), qPrintable(run.output));

        QSqlDatabase db = TestDatabase::openEmbedded(path, u"locale"_s);
        const auto texts = [&](const QString &sql) {
            QStringList out;
            for (const QVariantList &row : runSql(db, sql).rows)
                out << row.value(0).toString();
            return out;
        };
        const struct
        {
            const char *sql;
            QString text;
        } written[] = {
            // demo.sql
            {"SELECT description FROM articles", u"Café americano"_s},
            {"SELECT description FROM articles", u"Agua de piña"_s},
            {"SELECT description FROM categories", u"Cafetería"_s},
            {"SELECT namefull FROM users", u"María Guadalupe Ruiz Peña"_s},
            {"SELECT namefull FROM users", u"José Ángel Núñez"_s},
            // 005-close-and-audit.sql
            {"SELECT description FROM void_reasons", u"El cliente cambió de opinión"_s},
        };
        for (const auto &w : written) {
            const QStringList found = texts(QString::fromLatin1(w.sql));
            QVERIFY2(found.contains(w.text), qPrintable(w.text + u" not in: "_s + found.join(u" | "_s)));
        }
        const QString check = u"SELECT f_isSuccessPass(:id, :pass) FROM config"_s;
        QCOMPARE(runSql(db, check, {{u":id"_s, 1}, {u":pass"_s, u"Añejo-7"_s}}).value(), QVariant(true));
        // and the demo's users keep the passwords set at the first version
        QCOMPARE(runSql(db, check, {{u":id"_s, 2}, {u":pass"_s, u"1234"_s}}).value(), QVariant(true));
        closeCopy(u"locale"_s);
    }

    // An error in any script stops the creation and removes the half-made
    // database. A copy of db/ with a broken demo script shows it.
    void failureRemovesTheFile()
    {
        QTemporaryDir dir;
        const QString scripts = dir.filePath(u"db"_s);
        QVERIFY(copyFolder(TestDatabase::dbSourceDir(), scripts));
        QFile demo(scripts + u"/demo.sql"_s);
        QVERIFY(demo.open(QIODevice::Append));
        demo.write("INSERT INTO no_such_table (x) VALUES (1);\nCOMMIT;\n");
        demo.close();

        const QString path = dir.filePath(u"broken.fdb"_s);
        const Run run = runScript({path, u"--demo"_s}, dir.path(), scripts + u"/create-database.sh"_s);
        QVERIFY2(run.exitCode != 0, qPrintable(run.output));
        QVERIFY2(run.output.contains(u"NO_SUCH_TABLE"_s, Qt::CaseInsensitive), qPrintable(run.output));
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_GUILESS_MAIN(DbCreateTest)
#include "tst_dbcreate.moc"

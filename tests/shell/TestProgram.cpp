// The program itself, started as a station would start it: offscreen, in a
// folder with a database and no settings yet.
#include "support/TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void startsConnectsAndStopsOnTermination()
    {
        QTemporaryDir dir;
        const QString path = TestDatabase::copyTemplate(dir.path(), TestDatabase::Kind::Demo, u"database.fdb"_s);
        QProcess program;
        program.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"VELARMO_PROCESSOR_ID"_s, u"BFEBFBFF000906EA"_s);
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(VELARMO_EXECUTABLE), {});
        QVERIFY(program.waitForStarted());

        // past the splash, the login page connects and saves the settings
        const QString ini = dir.filePath(u"data.ini"_s);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ini), 15000);
        QFile file(ini);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), u"[DATABASE]\nserver=\nport=\npath="_s + path + u'\n');

        // asked to stop, it ends through its normal close and frees the database
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        {
            QSqlDatabase db = TestDatabase::openEmbedded(path, u"after"_s);
            QSqlQuery query(db);
            QVERIFY(query.exec(u"SELECT COUNT(*) FROM stations WHERE code = '5B6J6Z730009066I'"_s));
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toInt(), 1);
        }
        QSqlDatabase::removeDatabase(u"after"_s);
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "TestProgram.moc"

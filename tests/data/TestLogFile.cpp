// The log on disk: its lines, when they reach the disk, its rotation, its
// permissions, a folder it cannot write to, the cost of a burst, and the
// boxes of a real failing statement ending up in it.
#include "data/Database.h"
#include "data/Log.h"
#include "data/LogFile.h"
#include "data/LoggedMessages.h"
#include "support/RecordingMessages.h"
#include "support/TestDatabase.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto kOwnerOnlyFolder = kOwnerOnly | QFileDevice::ExeOwner;
// what QFileInfo reports besides the owner's bits (the "user" ones, for the
// user running the test)
constexpr auto kOwnerBitsMask = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The text of a file's line, without its time and process prefix.
QString textOf(const QString &line)
{
    return line.section(u"] "_s, 1);
}

} // namespace

class TestLogFile final : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void linesCarryTimeAndProcess();
    void linesReachTheDisk_data();
    void linesReachTheDisk();
    void rotatesKeepingTheNewest();
    void readableOnlyByItsOwner_data();
    void readableOnlyByItsOwner();
    void unwritableFolderIsReportedOnce_data();
    void unwritableFolderIsReportedOnce();
    void burstCostsLittle();
    void databaseFailureReachesTheFileWithOurLineFirst();
    void shownLinesStayOutOfTheFile();

private:
    LogFile::Options options() const;

    std::optional<QTemporaryDir> m_dir;
};

void TestLogFile::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
}

LogFile::Options TestLogFile::options() const
{
    LogFile::Options options;
    options.directory = m_dir->filePath(u"state/velarmo"_s);
    return options;
}

void TestLogFile::linesCarryTimeAndProcess()
{
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1); // the file keeps milliseconds
    QString path;
    {
        Log log;
        LogFile file(options());
        file.follow(log);
        path = file.filePath();
        log.append(u"SELECT id FROM services WHERE description = :d"_s);
        log.append(u"Error al consultar DB.\n\nMensaje de la base de datos: algo\r\n"_s);
    } // the writer going writes what it holds
    const QDateTime after = QDateTime::currentDateTime();

    QCOMPARE(path, m_dir->filePath(u"state/velarmo/velarmo.log"_s));
    const QStringList lines = linesOf(path);
    QCOMPARE(lines.size(), 2);
    static const QRegularExpression prefix(
        u"^(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(?:Z|[+-]\\d\\d:\\d\\d)) \\[(\\d+)\\] "_s);
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = prefix.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        const QDateTime at = QDateTime::fromString(match.captured(1), Qt::ISODateWithMs);
        QVERIFY2(at.isValid() && at >= before && at <= after, qPrintable(line));
        QCOMPARE(match.captured(2).toLongLong(), QCoreApplication::applicationPid());
    }
    QCOMPARE(textOf(lines.at(0)), u"SELECT id FROM services WHERE description = :d"_s);
    // a text of several lines stays one line of the file
    QCOMPARE(textOf(lines.at(1)), u"Error al consultar DB. | Mensaje de la base de datos: algo"_s);
}

void TestLogFile::linesReachTheDisk_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("atOnce");

    QTest::newRow("a statement waits for the next flush") << u"SELECT 1 FROM RDB$DATABASE"_s << false;
    QTest::newRow("the query layer's error") << u"Error: violation of PRIMARY or UNIQUE KEY"_s << true;
    QTest::newRow("an error box") << u"ERROR: Error al consultar DB."_s << true;
    QTest::newRow("a warning box waits too") << u"WARN: Cobrar: falta la forma de pago"_s << false;
}

void TestLogFile::linesReachTheDisk()
{
    QFETCH(QString, line);
    QFETCH(bool, atOnce);

    LogFile file(options());
    file.write(line);
    QCOMPARE(linesOf(file.filePath()).size(), atOnce ? 1 : 0);
    // every line is on disk within the second, without anything else happening
    QElapsedTimer clock;
    clock.start();
    QTRY_COMPARE_WITH_TIMEOUT(linesOf(file.filePath()).size(), 1, 2000);
    QVERIFY(clock.elapsed() < 1500);
    QCOMPARE(textOf(linesOf(file.filePath()).first()), line);
}

// At the size limit the file moves to .1, .1 to .2 and so on; the oldest
// beyond those kept goes. What is kept reads, oldest file first, as the last
// lines written, none missing.
void TestLogFile::rotatesKeepingTheNewest()
{
    LogFile::Options small = options();
    small.maxBytes = 2000;
    small.keep = 3;
    small.bufferBytes = 300; // several flushes per file
    QString path;
    constexpr int kLines = 300;
    {
        LogFile file(small);
        path = file.filePath();
        for (int n = 1; n <= kLines; ++n)
            file.write(u"INSERT INTO services(description) VALUES(:d) -- línea %1"_s.arg(n));
    }

    QStringList kept;
    for (const QString &name : QStringList{path + u".3"_s, path + u".2"_s, path + u".1"_s, path}) {
        QVERIFY2(QFileInfo::exists(name), qPrintable(name));
        QVERIFY2(QFileInfo(name).size() <= small.maxBytes, qPrintable(name));
        QCOMPARE(QFileInfo(name).permissions() & kOwnerBitsMask, kOwnerOnly);
        kept += linesOf(name);
    }
    QVERIFY(!QFileInfo::exists(path + u".4"_s));
    QVERIFY(kept.size() < kLines); // the oldest went
    for (qsizetype i = 0; i < kept.size(); ++i)
        QCOMPARE(textOf(kept.at(i)).section(u"línea "_s, 1).toInt(), kLines - kept.size() + 1 + i);

    // a later run goes on in the same file
    {
        LogFile again(small);
        again.write(u"Error: la siguiente ejecución"_s);
    }
    QCOMPARE(textOf(linesOf(path).last()), u"Error: la siguiente ejecución"_s);
}

void TestLogFile::readableOnlyByItsOwner_data()
{
    QTest::addColumn<bool>("existedOpen");

    QTest::newRow("made by the writer") << false;
    QTest::newRow("left open to others by hand") << true;
}

void TestLogFile::readableOnlyByItsOwner()
{
    QFETCH(bool, existedOpen);

    const LogFile::Options where = options();
    if (existedOpen) {
        QVERIFY(QDir().mkpath(where.directory));
        QFile::setPermissions(where.directory, QFileDevice::Permissions(0x7755));
        QFile earlier(where.directory + u"/velarmo.log"_s);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("2026-01-01T00:00:00.000Z [1] antes\n");
        earlier.close();
        QVERIFY(earlier.setPermissions(QFileDevice::Permissions(0x6644)));
    }
    {
        LogFile file(where);
        file.write(u"Error: algo"_s);
    }
    QCOMPARE(QFileInfo(where.directory).permissions() & kOwnerBitsMask, kOwnerOnlyFolder);
    QCOMPARE(QFileInfo(where.directory + u"/velarmo.log"_s).permissions() & kOwnerBitsMask, kOwnerOnly);
    QCOMPARE(linesOf(where.directory + u"/velarmo.log"_s).size(), existedOpen ? 2 : 1);
}

void TestLogFile::unwritableFolderIsReportedOnce_data()
{
    QTest::addColumn<QString>("blocker"); // a file where a folder should be

    // checked by the system even for root
    QTest::newRow("the state folder is a file") << u"state"_s;
    QTest::newRow("the log's name is a folder") << u"state/velarmo/velarmo.log/x"_s;
}

void TestLogFile::unwritableFolderIsReportedOnce()
{
    QFETCH(QString, blocker);

    const QString blockerPath = m_dir->filePath(blocker);
    QVERIFY(QDir().mkpath(QFileInfo(blockerPath).absolutePath()));
    QFile file(blockerPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    const QRegularExpression report(u"el registro deja de escribirse"_s);
    QTest::ignoreMessage(QtWarningMsg, report);
    QTest::failOnWarning(report);
    LogFile log(options());
    for (int n = 0; n < 50; ++n)
        log.write(n % 10 == 0 ? u"Error: %1"_s.arg(n) : u"SELECT %1"_s.arg(n));
    log.flush();
    QVERIFY(!log.isWorking());
    QTest::qWait(50);
    log.write(u"Error: después"_s);
    QVERIFY(!log.isWorking());
}

// The log follows the program at full speed: a burst of 5000 lines (a long
// list loaded record by record) costs a few milliseconds.
void TestLogFile::burstCostsLittle()
{
    Log log;
    LogFile file(options());
    file.follow(log);
    const QString record = u"TArticle(id=1234, description=Tostada de tinga, price=45.50, idCategory=7, active=True)"_s;
    QElapsedTimer clock;
    clock.start();
    for (int n = 0; n < 5000; ++n)
        log.append(record);
    file.flush();
    const qint64 ns = clock.nsecsElapsed();
    qInfo("5000 lines written in %.2f ms", double(ns) / 1e6);
    QCOMPARE(linesOf(file.filePath()).size(), 5000);
    QVERIFY2(ns < 25'000'000, qPrintable(u"%1 ms"_s.arg(double(ns) / 1e6)));
}

// A statement the database refuses, run through the program's query layer:
// the box starts with the program's own line, tells the driver's reason
// after it, and reaches the file as an ERROR line at once, without the value
// that travelled with the statement.
void TestLogFile::databaseFailureReachesTheFileWithOurLineFirst()
{
    const QString dbPath = TestDatabase::copyTemplate(m_dir->path());
    const QString value = u"Desayuno-7731"_s;
    RecordingMessages recording;
    Log log;
    LogFile file(options());
    file.follow(log);
    LoggedMessages messages(recording, log);
    Database db(messages, log);
    QString error;
    QVERIFY2(db.open({QString(), QString(), dbPath}, {u"SYSDBA"_s, QString()}, &error), qPrintable(error));

    const auto insert = u"INSERT INTO services(description) VALUES(:d)"_s;
    QVERIFY(db.execSQL(insert, {value}));
    QVERIFY(!db.execSQL(insert, {value}));

    QCOMPARE(recording.errors().size(), 1);
    const QStringList shown = recording.errors().first().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(shown.first(), u"Error al consultar la Dase de Datos."_s);
    QVERIFY2(shown.last().startsWith(u"Mensaje de la base de datos: "_s) &&
                 shown.last().contains(u"UQ_SERVICES_DESCRIPTION"_s, Qt::CaseInsensitive),
             qPrintable(recording.errors().first()));

    const QStringList onDisk = linesOf(file.filePath()); // no event loop ran: written at once
    const QStringList boxes = onDisk.filter(u"] ERROR: "_s);
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(textOf(boxes.first()).startsWith(u"ERROR: Error al consultar la Dase de Datos. | Mensaje de la base "_s),
             qPrintable(boxes.first()));
    QVERIFY(!onDisk.filter(insert).isEmpty());
    for (const QString &line : onDisk)
        QVERIFY2(!line.contains(value), qPrintable(line));
    db.close();
}

// The records loaded and the server station's rounds reach the log memo but
// not the file; a round's failure still does.
void TestLogFile::shownLinesStayOutOfTheFile()
{
    const QString dbPath = TestDatabase::copyTemplate(m_dir->path());
    RecordingMessages recording;
    Log log;
    QStringList memo;
    connect(&log, &Log::lineAppended, this, [&](const QString &line) { memo.append(line); });
    LogFile file(options());
    file.follow(log);
    LoggedMessages messages(recording, log);
    Database db(messages, log);
    QString error;
    QVERIFY2(db.open({QString(), QString(), dbPath}, {u"SYSDBA"_s, QString()}, &error), qPrintable(error));

    const auto kept = u"UPDATE services SET description = description WHERE id = -1"_s;
    const auto query = u"SELECT COUNT(*) FROM services"_s;
    const auto failingQuery = u"SELECT nothing FROM services"_s;
    const auto round = u"SELECT COUNT(*) FROM tables"_s;
    const auto failingRound = u"SELECT nothing FROM tables"_s;
    const auto record = u"TService: {\"id\": 1, \"description\": \"Comedor\"}"_s;
    QVERIFY(db.execSQL(kept));
    QVERIFY(db.queryValue(query).isValid());
    log.appendRecord(record);
    {
        const Database::Quiet quiet(db);
        db.queryValue(failingQuery);
        QVERIFY(!db.lastSucceeded());
        const Database::Routine routine(db);
        QVERIFY(db.queryValue(round).isValid());
        db.queryValue(failingRound);
        QVERIFY(!db.lastSucceeded());
    }
    file.flush();

    for (const QString &line : {kept, query, failingQuery, round, failingRound, record})
        QVERIFY2(memo.contains(line), qPrintable(line));
    QStringList onDisk;
    for (const QString &line : linesOf(file.filePath()))
        onDisk.append(textOf(line));
    const QString disk = onDisk.join(u'\n');
    QVERIFY2(onDisk.contains(kept), qPrintable(disk));
    QVERIFY2(!onDisk.contains(query), qPrintable(disk));
    QVERIFY2(!onDisk.contains(round), qPrintable(disk));
    QVERIFY2(!onDisk.contains(record), qPrintable(disk));
    // a statement that failed, kept right before its error, once
    for (const QString &failing : {failingQuery, failingRound}) {
        QCOMPARE(onDisk.count(failing), 1);
        QVERIFY2(onDisk.value(onDisk.indexOf(failing) + 1).startsWith(u"Error"_s), qPrintable(disk));
    }
    db.close();
}

QTEST_GUILESS_MAIN(TestLogFile)
#include "TestLogFile.moc"

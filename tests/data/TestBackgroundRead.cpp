// Reads on a second connection, on a thread of their own: what they return,
// their steps and their failures reach the screen's thread; a cancelled or
// replaced read stops on the server and delivers nothing; the screen's
// thread goes on answering meanwhile. Built twice: on an embedded copy, and
// (test_background_read_server) on the private server, where the second
// connection is one more attachment over the network.
#include "data/BackgroundRead.h"
#include "data/Database.h"
#include "data/Log.h"
#include "data/Messages.h"
#include "support/DatabaseFixture.h"
#include "support/RecordingMessages.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

#ifdef VELARMO_TEST_ON_SERVER
constexpr auto kWhere = DatabaseFixture::Where::OnServer;
#else
constexpr auto kWhere = DatabaseFixture::Where::Embedded;
#endif

// Four billion rows: minutes of work for the engine, whatever the machine,
// and nothing of it written anywhere.
const auto kLongSql = u"SELECT COUNT(*) FROM RDB$TYPES a, RDB$TYPES b, RDB$TYPES c, RDB$TYPES d"_s;
// A cut statement ends within this (the answer time-out, 10 s, would cut it
// too: well under it, so only a cancel passes).
constexpr int kStopsWithinMs = 3000;

// Messages that note the thread each box was shown on.
class ThreadNotingMessages final : public Messages
{
public:
    explicit ThreadNotingMessages(RecordingMessages &recording) : m_recording(recording) {}
    QList<QThread *> threads;

    void showError(const QString &message) override
    {
        threads.append(QThread::currentThread());
        m_recording.showError(message);
    }
    void showInfo(const QString &caption, const QString &message) override { m_recording.showInfo(caption, message); }
    void showWarning(const QString &caption, const QString &message) override
    {
        m_recording.showWarning(caption, message);
    }
    void showPopup(const QString &message, const QRect &over) override { m_recording.showPopup(message, over); }
    bool askYesNo(const QString &caption, const QString &message) override
    {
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
};

// What one read delivered, and where.
struct Delivery
{
    bool arrived = false;
    std::optional<QVariantList> row;
    QThread *thread = nullptr;
};

} // namespace

class TestBackgroundRead final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DatabaseFixture> m_fixture;
    std::unique_ptr<ThreadNotingMessages> m_messages;
    std::unique_ptr<BackgroundRead> m_read;
    QStringList m_logLines;

    Database &db() { return m_fixture->db(); }
    RecordingMessages &recorded() { return m_fixture->messages(); }

    // Starts a read of one row; the delivery is filled in on arrival.
    std::shared_ptr<Delivery> start(const QString &sql)
    {
        auto delivery = std::make_shared<Delivery>();
        m_read->start<QVariantList>(
            sql,
            [sql](Database &db, ReadControl &control) -> std::optional<QVariantList> {
                const TArrayOfVariant row = db.queryRow(sql);
                if (!db.lastSucceeded())
                    return std::nullopt;
                control.progress(1, 1);
                return row;
            },
            [delivery](std::optional<QVariantList> row) {
                delivery->arrived = true;
                delivery->row = std::move(row);
                delivery->thread = QThread::currentThread();
            });
        return delivery;
    }

private slots:
    void init()
    {
        m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Plain, kWhere);
        m_messages = std::make_unique<ThreadNotingMessages>(recorded());
        m_read = std::make_unique<BackgroundRead>(db(), *m_messages);
        m_logLines.clear();
        connect(&m_fixture->log(), &Log::lineAppended, this, [this](const QString &line) { m_logLines.append(line); });
    }

    void cleanup()
    {
        m_read.reset();
        // nothing of the second connection leaks into the next case
        QCoreApplication::processEvents();
        m_messages.reset();
        m_fixture.reset();
    }

    // What a read returns, its step and its log lines arrive on the screen's
    // thread, read on an attachment other than the program's, in a
    // read-only transaction; the next read reuses that attachment.
    void resultArrivesOnTheScreensThread()
    {
        const auto sql = u"SELECT CURRENT_CONNECTION, "
                         u"(SELECT MON$READ_ONLY FROM MON$TRANSACTIONS WHERE MON$TRANSACTION_ID = CURRENT_TRANSACTION) "
                         u"FROM RDB$DATABASE"_s;
        QList<int> steps;
        connect(m_read.get(), &BackgroundRead::progress, this, [&](int step, int of) {
            QCOMPARE(QThread::currentThread(), thread());
            steps.append(step * 10 + of);
        });
        const auto first = start(sql);
        QVERIFY(m_read->isRunning());
        QVERIFY(!first->arrived); // nothing before the screen's event loop turns
        QTRY_VERIFY(first->arrived);
        QVERIFY(!m_read->isRunning());
        QCOMPARE(first->thread, thread());
        QVERIFY(first->row);
        const qint64 own = db().queryValue(u"SELECT CURRENT_CONNECTION FROM RDB$DATABASE"_s).toLongLong();
        QVERIFY(first->row->at(0).toLongLong() != own);
        QCOMPARE(first->row->at(1).toInt(), 1);
        QCOMPARE(steps, QList<int>{11});
        QVERIFY(m_read->isOpen());

        const auto second = start(sql);
        QTRY_VERIFY(second->arrived);
        QCOMPARE(second->row->at(0), first->row->at(0));
        QVERIFY(m_logLines.contains(sql)); // the worker's statements, in the program's log
        QVERIFY(recorded().errors().isEmpty());

        m_read->close();
        QVERIFY(!m_read->isOpen());
        const auto third = start(sql);
        QTRY_VERIFY(third->arrived);
        QVERIFY(third->row->at(0) != first->row->at(0)); // opened again
#ifdef VELARMO_TEST_ON_SERVER
        for (const QString &line : std::as_const(m_logLines))
            QVERIFY2(!line.contains(TestDatabase::serverPassword()), qPrintable(line));
#endif
    }

    // A read of minutes, cancelled or replaced by a newer one: the statement
    // stops on the server (the read after it, on the same connection, comes
    // within seconds), the screen's thread answers all along, and the old
    // read delivers nothing and shows no box.
    void longReadStops_data()
    {
        QTest::addColumn<bool>("replaced"); // by a newer read, without cancel()
        QTest::newRow("cancelled") << false;
        QTest::newRow("replaced by a newer read") << true;
    }

    void longReadStops()
    {
        QFETCH(bool, replaced);
        const auto longRead = start(kLongSql);
        int ticks = 0;
        QTimer ticking;
        connect(&ticking, &QTimer::timeout, this, [&] { ++ticks; });
        ticking.start(10);
        QTest::qWait(700);
        QVERIFY(!longRead->arrived);
        QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks))); // the screen's thread kept answering

        QElapsedTimer clock;
        clock.start();
        if (!replaced) {
            m_read->cancel();
            QVERIFY(!m_read->isRunning());
        }
        const auto newer = start(u"SELECT 42 FROM RDB$DATABASE"_s);
        QTRY_VERIFY_WITH_TIMEOUT(newer->arrived, 4 * kStopsWithinMs);
        QVERIFY2(clock.elapsed() < kStopsWithinMs, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(newer->row->at(0).toInt(), 42);
        QTest::qWait(100);
        QVERIFY(!longRead->arrived);
        QVERIFY2(recorded().errors().isEmpty(), qPrintable(recorded().errors().join(u'\n')));
        // and nothing of it runs on the server any more
        QCOMPARE(db().queryValue(u"SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 "
                                 u"AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION"_s)
                     .toInt(),
                 0);
    }

    // Letting go of the connection during a read of minutes (the window
    // closes, the section is left) returns within seconds.
    void closingDuringALongRead()
    {
        const auto longRead = start(kLongSql);
        QTest::qWait(500);
        QElapsedTimer clock;
        clock.start();
        m_read->close();
        QVERIFY2(clock.elapsed() < kStopsWithinMs, qPrintable(QString::number(clock.elapsed())));
        QTest::qWait(100);
        QVERIFY(!longRead->arrived);
        QVERIFY(recorded().errors().isEmpty());
    }

    // A read that fails is told once, on the screen's thread, with nothing
    // delivered: a failing statement, and a second connection that cannot be
    // opened (said as such).
    void failureShownOnceOnTheScreensThread_data()
    {
        QTest::addColumn<bool>("unreachable"); // the database gone from where the program's connection found it
        QTest::addColumn<QString>("startsWith");
        QTest::newRow("a statement fails") << false << u"Error al consultar la Base de Datos."_s;
        QTest::newRow("the second connection does not open")
            << true << u"No se pudo abrir la segunda conexión con la base de datos"_s;
    }

    void failureShownOnceOnTheScreensThread()
    {
        QFETCH(bool, unreachable);
        QFETCH(QString, startsWith);
        // unreachable: the program reached the file through a link that now
        // leads nowhere (an engine that has the file open finds it by its
        // name whatever happened to the file itself)
        QTemporaryDir dir;
        Database throughLink(recorded(), m_fixture->log());
        std::unique_ptr<BackgroundRead> own;
        if (unreachable) {
            if (kWhere == DatabaseFixture::Where::OnServer)
                QSKIP("the server keeps its own files: embedded only");
            const QString link = dir.filePath(u"link.fdb"_s);
            QVERIFY(QFile::link(m_fixture->path(), link));
            QVERIFY(throughLink.open({QString(), QString(), link}, {u"SYSDBA"_s, QString()}));
            QVERIFY(QFile::remove(link));
            QVERIFY(QFile::link(dir.filePath(u"nothing.fdb"_s), link));
            m_read = std::make_unique<BackgroundRead>(throughLink, *m_messages);
        }
        const auto read = start(unreachable ? u"SELECT 1 FROM RDB$DATABASE"_s : u"SELECT x FROM no_such_table"_s);
        QTRY_VERIFY(read->arrived);
        QVERIFY(!read->row);
        QTest::qWait(100);
        QCOMPARE(recorded().errors().size(), 1);
        QVERIFY2(recorded().errors().first().startsWith(startsWith), qPrintable(recorded().errors().first()));
        QCOMPARE(m_messages->threads, QList<QThread *>{thread()});
        m_read.reset();
    }
};

QTEST_GUILESS_MAIN(TestBackgroundRead)
#include "TestBackgroundRead.moc"

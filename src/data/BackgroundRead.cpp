#include "data/BackgroundRead.h"

#include "data/Database.h"
#include "data/Log.h"
#include "data/Messages.h"

#include <QPointer>
#include <QThread>

#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// The second connection's boxes: nobody may be shown one from the worker's
// thread, so its failures are kept and told on the screen's thread. It is
// asked nothing (the query layer only reports).
class KeptMessages final : public UnattendedMessages
{
public:
    void clear() { m_first.clear(); }
    // The first failure of the read: the one that stopped it.
    const QString &first() const { return m_first; }

private:
    void told(Level, const QString &message) override
    {
        if (m_first.isEmpty())
            m_first = message;
    }

    QString m_first;
};

QString openFailure(const QString &reason)
{
    QString text = u"No se pudo abrir la segunda conexión con la base de datos, con la que se leen en segundo plano "
                   u"el corte de caja y los totales de las listas: no se muestran."_s;
    if (!reason.isEmpty())
        text += u"\n\nMensaje de la base de datos: "_s + reason.simplified();
    return text;
}

} // namespace

struct BackgroundRead::Job
{
    quint64 id = 0;
    QString what;
    ConnectionSettings settings;
    DatabaseCredentials credentials;
    std::function<void(Database &, ReadControl &)> run;
    std::shared_ptr<std::atomic<bool>> stop;
};

// What both threads reach: the worker's connection, for the screen's thread
// to cut its statement. The worker sets it once the connection exists and
// clears it before the connection goes.
struct BackgroundRead::Shared
{
    std::mutex mutex;
    Database *db = nullptr;
    bool open = false;

    void cancel(Database::Cancel how)
    {
        const std::lock_guard lock(mutex);
        if (db)
            db->cancelFromOtherThread(how);
    }
};

// Lives on the worker's thread, with the second connection, its log and its
// kept messages, all made there.
class BackgroundRead::Worker final : public QObject
{
public:
    Worker(BackgroundRead *owner, Log *mainLog, std::shared_ptr<Shared> shared)
        : m_owner(owner), m_mainLog(mainLog), m_shared(std::move(shared))
    {}

    void run(const Job &job)
    {
        // a cancel meant for an earlier read ends here; one for this read
        // comes after and is seen below or cuts its statement
        if (m_db)
            m_db->resume();
        if (job.stop->load())
            return; // replaced before it began
        const QString failure = open(job);
        if (!failure.isEmpty()) {
            post(job.id, failure);
            return;
        }
        m_log->append(u"Lectura en segundo plano: "_s + job.what);
        m_messages.clear();
        Control control(*this, job);
        job.run(*m_db, control);
        if (job.stop->load()) {
            m_log->append(u"Lectura en segundo plano cancelada: "_s + job.what);
            return;
        }
        post(job.id, m_messages.first());
    }

    void closeConnection()
    {
        {
            const std::lock_guard lock(m_shared->mutex);
            m_shared->db = nullptr;
            m_shared->open = false;
        }
        m_db.reset();
        m_log.reset();
    }

private:
    class Control final : public ReadControl
    {
    public:
        Control(Worker &worker, const Job &job) : m_worker(worker), m_job(job) {}
        void progress(int step, int steps) override
        {
            if (m_job.stop->load())
                return;
            BackgroundRead *owner = m_worker.m_owner;
            const quint64 id = m_job.id;
            QMetaObject::invokeMethod(
                owner, [owner, id, step, steps] { owner->stepped(id, step, steps); }, Qt::QueuedConnection);
        }
        bool stopped() const override { return m_job.stop->load(); }

    private:
        Worker &m_worker;
        const Job &m_job;
    };

    // Opens the connection when it is not open (or the program's own now
    // reaches another database); the reason when it cannot be opened.
    QString open(const Job &job)
    {
        if (job.settings.databaseName().isEmpty())
            return openFailure(u"el programa no está conectado"_s);
        if (!m_log) {
            m_log = std::make_unique<Log>();
            // queued to the program's log, on its thread; gone with it
            if (m_mainLog)
                QObject::connect(m_log.get(), &Log::lineAppended, m_mainLog.data(),
                                 [main = m_mainLog.data()](const QString &line, Log::Kind kind) { main->append(line, kind); });
        }
        if (!m_db) {
            m_db = std::make_unique<Database>(m_messages, *m_log);
            m_db->setReadOnly(true);
            const std::lock_guard lock(m_shared->mutex);
            m_shared->db = m_db.get();
        }
        const bool same = m_db->settings() == job.settings && m_db->credentials().user == job.credentials.user;
        if (m_db->isOpen() && same)
            return {};
        if (same && !m_db->settings().databaseName().isEmpty())
            return {}; // lost: the query layer opens it again at the read's first statement
        QString reason;
        if (!m_db->open(job.settings, job.credentials, &reason)) {
            // the driver's reason names the database and the account, never the password
            m_log->append(u"Error: no se pudo abrir la segunda conexión: "_s + reason.simplified());
            return openFailure(reason);
        }
        m_log->append(u"Segunda conexión abierta, para leer en segundo plano"_s);
        const std::lock_guard lock(m_shared->mutex);
        m_shared->open = true;
        return {};
    }

    void post(quint64 id, const QString &failure)
    {
        BackgroundRead *owner = m_owner;
        QMetaObject::invokeMethod(
            owner, [owner, id, failure] { owner->finish(id, failure); }, Qt::QueuedConnection);
    }

    BackgroundRead *m_owner;
    QPointer<Log> m_mainLog;
    std::shared_ptr<Shared> m_shared;
    KeptMessages m_messages;
    std::unique_ptr<Log> m_log;
    std::unique_ptr<Database> m_db;
};

BackgroundRead::BackgroundRead(Database &main, Messages &messages, QObject *parent)
    : QObject(parent), m_main(main), m_messages(messages), m_shared(std::make_shared<Shared>())
{}

BackgroundRead::~BackgroundRead()
{
    close();
}

bool BackgroundRead::isOpen() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->open;
}

void BackgroundRead::startJob(const QString &what, std::function<void(Database &, ReadControl &)> run,
                              std::function<void()> deliver)
{
    stopCurrent();
    if (!m_thread) {
        m_thread = new QThread;
        m_thread->setObjectName(u"BackgroundRead"_s);
        m_worker = new Worker(this, &m_main.log(), m_shared);
        m_worker->moveToThread(m_thread);
        m_thread->start();
    }
    Job job;
    job.id = ++m_lastId;
    job.what = what;
    job.settings = m_main.settings();
    job.credentials = m_main.credentials();
    job.run = std::move(run);
    job.stop = std::make_shared<std::atomic<bool>>(false);
    m_current = job.id;
    m_stop = job.stop;
    m_deliver = std::move(deliver);
    Worker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, job = std::move(job)] { worker->run(job); }, Qt::QueuedConnection);
}

void BackgroundRead::stopCurrent()
{
    if (m_current == 0)
        return;
    m_stop->store(true);
    m_current = 0;
    m_stop.reset();
    m_deliver = {};
    m_shared->cancel(Database::Cancel::Statement);
}

void BackgroundRead::cancel()
{
    stopCurrent();
}

void BackgroundRead::close()
{
    stopCurrent();
    if (!m_thread)
        return;
    // the worker lets go of its connection after what was posted before
    // (replaced reads, which end at once), then its thread ends; a read cut
    // over a silent network ends at once as well
    m_shared->cancel(Database::Cancel::Connection);
    Worker *worker = m_worker;
    QThread *thread = m_thread;
    QMetaObject::invokeMethod(
        worker,
        [worker, thread] {
            worker->closeConnection();
            thread->quit();
        },
        Qt::QueuedConnection);
    m_thread->wait();
    delete m_worker;
    delete m_thread;
    m_worker = nullptr;
    m_thread = nullptr;
}

void BackgroundRead::stepped(quint64 id, int step, int steps)
{
    if (id == m_current)
        emit progress(step, steps);
}

void BackgroundRead::finish(quint64 id, const QString &failure)
{
    if (id != m_current)
        return; // cancelled or replaced: nobody waits for it
    m_current = 0;
    m_stop.reset();
    const std::function<void()> deliver = std::exchange(m_deliver, {});
    if (!failure.isEmpty())
        m_messages.showError(failure);
    if (deliver)
        deliver();
}

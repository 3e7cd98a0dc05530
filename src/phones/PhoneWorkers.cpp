/*
 * Spreads the phones' calls over a fixed number of threads and sends the replies back to the
 * thread of the context given. start() builds a database connection and an API object on each
 * thread, through that thread's context object; handle() queues calls there, and the destructor
 * takes the objects down there too. Calls on one thread run one after another. Printing goes
 * through a mutex shared by the threads, held for a single query or for a whole document. start()
 * must have returned before handle() is called, as the list of workers has no lock.
 */
#include "phones/PhoneWorkers.h"

#include "data/Database.h"
#include "data/Log.h"
#include "data/Messages.h"
#include "platform/Printing.h"

#include <QMutexLocker>
#include <QThread>

#include <atomic>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// Nobody sits at the phones' connections: what they would show goes to the log.
class LogOnlyMessages final : public UnattendedMessages
{
public:
    explicit LogOnlyMessages(Log &log) : m_log(log) {}

private:
    void told(Level level, const QString &message) override
    {
        m_log.append((level == Level::Error ? u"ERROR: "_s : level == Level::Warning ? u"WARN: "_s : u"INFO: "_s) +
                     message);
    }

    Log &m_log;
};

// A document begun holds the printers until it is done.
class HeldSurface final : public PrintSurface
{
public:
    // Takes over a lock that is already held. The mutex belongs to the thread that locked it, so
    // this object must be destroyed on the thread that began the document.
    HeldSurface(std::unique_lock<QRecursiveMutex> lock, std::unique_ptr<PrintSurface> surface)
        : m_lock(std::move(lock)), m_surface(std::move(surface))
    {}

    int pageWidth() const override { return m_surface->pageWidth(); }
    void setFont(const PrintFont &font) override { m_surface->setFont(font); }
    PrintFont font() const override { return m_surface->font(); }
    int textWidth(const QString &text) const override { return m_surface->textWidth(text); }
    int textHeight(const QString &text) const override { return m_surface->textHeight(text); }
    void textOut(int x, int y, const QString &text) override { m_surface->textOut(x, y, text); }
    void drawPicture(const QRect &target, const QImage &picture) override { m_surface->drawPicture(target, picture); }
    // Ending the document does not release the printers; destroying this object does.
    bool end() override { return m_surface->end(); }

private:
    // Declared before m_surface so that it is destroyed after it: the real surface goes while the
    // printers are still held.
    std::unique_lock<QRecursiveMutex> m_lock;
    std::unique_ptr<PrintSurface> m_surface;
};

// The station's printers as the phones' threads use them: one at a time.
class SharedPrinting final : public PrintingFacility
{
    // The result is computed before the guard lets go. As the mutex is recursive, a thread with a
    // document open can still ask for fonts or a paper width, while other threads wait.
    template <typename Call> auto held(Call &&call)
    {
        const std::lock_guard lock(m_mutex);
        return call();
    }

public:
    SharedPrinting(PrintingFacility &printing, QRecursiveMutex &mutex) : m_printing(printing), m_mutex(mutex) {}

    QStringList printers() override { return held([&] { return m_printing.printers(); }); }
    QStringList fonts() override { return held([&] { return m_printing.fonts(); }); }
    std::optional<PaperWidth> paperWidth(const QString &printer) override
    {
        return held([&] { return m_printing.paperWidth(printer); });
    }
    bool openDrawer(const QString &queue, const DrawerPulse &pulse) override
    {
        return held([&] { return m_printing.openDrawer(queue, pulse); });
    }
    QList<PrinterState> states(const QStringList &queues) override
    {
        return held([&] { return m_printing.states(queues); });
    }
    std::unique_ptr<PrintSurface> begin(const QString &printer, const QString &documentName) override
    {
        std::unique_lock lock(m_mutex);
        return wrap(std::move(lock), m_printing.begin(printer, documentName));
    }
    std::unique_ptr<PrintSurface> beginEscPos(const EscPosPrinter &printer, const QString &documentName) override
    {
        std::unique_lock lock(m_mutex);
        return wrap(std::move(lock), m_printing.beginEscPos(printer, documentName));
    }

private:
    // When no document could be begun, lock is released on return, so the other threads can go on
    // using the printers.
    static std::unique_ptr<PrintSurface> wrap(std::unique_lock<QRecursiveMutex> lock,
                                              std::unique_ptr<PrintSurface> surface)
    {
        if (!surface)
            return nullptr;
        return std::make_unique<HeldSurface>(std::move(lock), std::move(surface));
    }

    PrintingFacility &m_printing;
    QRecursiveMutex &m_mutex;
};

} // namespace

// What one thread works with, made and ended on that thread.
struct PhoneWorkers::Worker
{
    QThread thread;
    QObject context; // lives on thread
    std::unique_ptr<LogOnlyMessages> messages;
    std::unique_ptr<Database> db;
    std::unique_ptr<SharedPrinting> printing;
    std::unique_ptr<PhoneApi> api;
    // Calls queued or running on this thread. It is raised by the thread that calls handle() and
    // lowered by the worker, hence atomic.
    std::atomic<int> busy{0};
};

PhoneWorkers::PhoneWorkers(Setup setup, int count) : m_setup(std::move(setup)), m_count(count) {}

PhoneWorkers::~PhoneWorkers()
{
    // Calls already queued on a worker run before this teardown, because events for the same
    // context are delivered in order.
    for (const std::unique_ptr<Worker> &worker : m_workers) {
        if (!worker->thread.isRunning())
            continue;
        // what a thread made, it ends: its connection belongs to it
        QMetaObject::invokeMethod(
            &worker->context,
            [&worker] {
                // Users go before what they use: the API was given the database and the printing,
                // and the database was given the messages.
                worker->api.reset();
                worker->printing.reset();
                worker->db.reset();
                worker->messages.reset();
            },
            Qt::BlockingQueuedConnection);
        worker->thread.quit();
        worker->thread.wait();
    }
}

bool PhoneWorkers::start(QString *error)
{
    for (int i = 0; i < m_count; ++i) {
        auto worker = std::make_unique<Worker>();
        worker->thread.setObjectName(u"phones-%1"_s.arg(i + 1));
        worker->context.moveToThread(&worker->thread);
        worker->thread.start();
        bool opened = false;
        QString reason;
        Worker *w = worker.get();
        // Stored before the connection is tried: if that fails, the destructor still finds the
        // thread and ends it.
        m_workers.push_back(std::move(worker));
        // Blocks until the worker has run the lambda, which is what lets it refer to the local
        // opened and reason.
        QMetaObject::invokeMethod(
            &w->context,
            [this, w, &opened, &reason] {
                w->messages = std::make_unique<LogOnlyMessages>(*m_setup.log);
                w->db = std::make_unique<Database>(*w->messages, *m_setup.log);
                opened = w->db->open(m_setup.settings, m_setup.credentials, &reason);
                w->printing = std::make_unique<SharedPrinting>(*m_setup.printing, m_printingMutex);
                w->api = std::make_unique<PhoneApi>(*w->db, *m_setup.sessions, m_setup.idStation, *w->printing);
                w->api->setLogo(m_setup.logo);
            },
            Qt::BlockingQueuedConnection);
        if (!opened) {
            if (error)
                *error = reason;
            return false;
        }
    }
    return true;
}

void PhoneWorkers::handle(const PhoneApi::Request &request, QObject *context, std::function<void(PhoneApi::Reply)> done)
{
    Worker *chosen = nullptr;
    for (const std::unique_ptr<Worker> &worker : m_workers) {
        // Strictly fewer, so the earliest worker wins a tie: with 2, 1 and 1 calls in hand, the
        // second is chosen.
        if (!chosen || worker->busy.load() < chosen->busy.load())
            chosen = worker.get();
    }
    if (!chosen) {
        // With no workers, done runs at once on the calling thread, not through context.
        done(PhoneJson::databaseFailed());
        return;
    }
    // Counted when queued, not when begun, so that calls arriving together spread over the
    // workers.
    ++chosen->busy;
    QMetaObject::invokeMethod(
        &chosen->context,
        [chosen, request, context, done = std::move(done)] {
            const PhoneApi::Reply reply = chosen->api->handle(request);
            --chosen->busy;
            QMetaObject::invokeMethod(context, [done, reply] { done(reply); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

#pragma once

#include "data/ConnectionSettings.h"
#include "data/ReadControl.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class Database;
class Messages;
class QThread;

// Reads that take long (the close of a year, the count of a history's
// range) run here, on a second connection of their own and a thread of
// their own, so that the screen that asked goes on answering meanwhile.
//
// The connection is opened at the first read with the settings and account
// of the program's own connection (embedded, a second attachment of the same
// process; over the network, one more attachment), is kept for the reads
// after it, and is closed by close() or when this goes. Its transactions are
// read-only and keep the query layer's answer time-out (and a LongWork the
// read sets).
//
// One read at a time: start() cancels the read in progress. Cancelling cuts
// the statement running on the server and drops whatever the read would
// have delivered. What a read returns is delivered on this object's thread
// (the screen's); so are its progress and its failure: a statement that
// fails, or a connection that cannot be opened, is shown once, through the
// messages given here, never from the worker's thread.
class BackgroundRead final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackgroundRead)

public:
    // main: the connection whose settings and account the second one opens
    // with, and whose log gets the second one's lines.
    BackgroundRead(Database &main, Messages &messages, QObject *parent = nullptr);
    ~BackgroundRead() override;

    // Runs work on the second connection, on the worker's thread, instead of
    // the read in progress. done runs here with what work returned, unless
    // the read was cancelled or replaced meanwhile; with nothing when work
    // returned nothing or the connection could not be opened (the reason has
    // then been shown). what names the read in the log.
    template <typename T>
    void start(const QString &what, std::function<std::optional<T>(Database &, ReadControl &)> work,
               std::function<void(std::optional<T>)> done)
    {
        auto result = std::make_shared<std::optional<T>>();
        startJob(
            what, [work = std::move(work), result](Database &db, ReadControl &control) { *result = work(db, control); },
            [done = std::move(done), result] { done(std::move(*result)); });
    }

    // The read in progress stops; nothing is delivered.
    void cancel();
    // Cancels, and closes the second connection: the next read opens it again.
    void close();
    bool isRunning() const { return m_current != 0; }
    bool isOpen() const;

signals:
    // The read in progress got through step of steps.
    void progress(int step, int steps);

private:
    class Worker;
    struct Job;
    struct Shared;

    void startJob(const QString &what, std::function<void(Database &, ReadControl &)> run,
                  std::function<void()> deliver);
    void finish(quint64 id, const QString &failure);
    void stepped(quint64 id, int step, int steps);
    void stopCurrent();

    Database &m_main;
    Messages &m_messages;
    std::shared_ptr<Shared> m_shared;
    QThread *m_thread = nullptr;
    Worker *m_worker = nullptr;
    quint64 m_lastId = 0;
    quint64 m_current = 0; // the read whose result is awaited; 0: none
    std::function<void()> m_deliver;
    std::shared_ptr<std::atomic<bool>> m_stop; // of the read in progress
};

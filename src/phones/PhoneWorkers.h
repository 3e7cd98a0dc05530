#pragma once

#include "data/ConnectionSettings.h"
#include "phones/PhoneApi.h"

#include <QImage>
#include <QRecursiveMutex>

#include <functional>
#include <memory>
#include <vector>

class Log;
class PhoneSessions;
class PrintingFacility;
class QObject;

// The threads that do the phones' work, each with its own connection to the
// database and its own PhoneApi, so that phones are served side by side and
// the server station's screen never waits for one. A call goes to the
// thread with the fewest calls in hand; its reply comes back on the thread
// of the connection that asked. What the threads share is made for it: the
// sessions and counts (PhoneSessions, locked), the log (Log), and the
// station's printers, which the phones use one document at a time.
class PhoneWorkers final
{
    Q_DISABLE_COPY_MOVE(PhoneWorkers)

public:
    // Enough for the phones of a busy evening to be served at once.
    static constexpr int kDefaultCount = 8;

    struct Setup
    {
        ConnectionSettings settings;
        DatabaseCredentials credentials;
        Log *log = nullptr;
        PhoneSessions *sessions = nullptr;
        quint16 idStation = 0;
        PrintingFacility *printing = nullptr;
        // what the account tickets print; called on the workers' threads
        std::function<QImage()> logo;
    };

    PhoneWorkers(Setup setup, int count = kDefaultCount);
    ~PhoneWorkers();

    // Starts the threads and opens their connections; false with the reason
    // in *error when one could not be opened.
    bool start(QString *error);

    // The reply to request, handed to done on context's thread; context
    // outlives the workers.
    void handle(const PhoneApi::Request &request, QObject *context, std::function<void(PhoneApi::Reply)> done);

private:
    struct Worker;

    Setup m_setup;
    int m_count;
    std::vector<std::unique_ptr<Worker>> m_workers;
    QRecursiveMutex m_printingMutex;
};

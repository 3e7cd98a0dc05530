/*
 * Keeps at most one phone server and matches it to the current settings. update() reads them, then
 * stops, keeps or replaces the server, comparing what is asked now with the address, port, station
 * and printers remembered from its start. A server is put in m_running once it has started, so an
 * empty m_running means that nothing is served.
 */
#include "phones/PhoneService.h"

#include "data/Database.h"
#include "data/Log.h"
#include "phones/PhoneServer.h"

#include <QDir>
#include <QUrl>

using namespace Qt::StringLiterals;

struct PhoneService::Running
{
    std::unique_ptr<PhoneServer> server;
    // These hold what was asked for, not what the server reports, so that the next update()
    // compares like with like.
    QHostAddress address;
    quint16 port = 0;
    quint16 idStation = 0;
    PrintingFacility *printing = nullptr;
};

PhoneService::PhoneService(Log &log, QString dataFolder) : m_log(log), m_dataFolder(std::move(dataFolder)) {}

PhoneService::~PhoneService() = default;

QString PhoneService::certificateFolder(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(u"phones"_s);
}

void PhoneService::update(bool serve, Database &stationDb, quint16 idStation, PrintingFacility &printing)
{
    const std::optional<PhoneServer::Options> options =
        serve ? PhoneServer::configured(stationDb, certificateFolder(m_dataFolder)) : std::nullopt;
    if (!options) {
        stop();
        return;
    }
    if (isListening() && m_running->idStation == idStation && m_running->address == options->address &&
        m_running->port == options->port && m_running->printing == &printing) {
        // the business's logo may have changed meanwhile
        m_running->server->setLogo(m_logo ? m_logo() : QImage());
        return;
    }
    // The old server goes before the new one starts, since both may want the same address and
    // port, for example when only the station changed.
    stop();
    auto running = std::make_unique<Running>();
    QString error;
    running->server = std::make_unique<PhoneServer>(stationDb, idStation, printing, *options);
    running->server->setLogo(m_logo ? m_logo() : QImage());
    // On failure the local running is destroyed and m_running stays empty, so the next update()
    // tries again.
    if (!running->server->start(&error)) {
        m_log.append(u"ERROR: Servidor de teléfonos: "_s + error);
        return;
    }
    running->address = options->address;
    running->port = options->port;
    running->idStation = idStation;
    running->printing = &printing;
    QUrl url;
    url.setScheme(u"https"_s);
    url.setHost(options->address.toString());
    url.setPort(options->port);
    m_log.append(u"Servidor de teléfonos en "_s + url.toString());
    m_running = std::move(running);
}

void PhoneService::stop()
{
    m_running.reset();
}

bool PhoneService::isListening() const
{
    return m_running && m_running->server && m_running->server->isListening();
}

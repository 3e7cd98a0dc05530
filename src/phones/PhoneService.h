#pragma once

#include <QImage>
#include <QString>

#include <functional>

#include <memory>

class Database;
class Log;
class PrintingFacility;

// The phones' server as the server station runs it: connections of its own
// to the database, on threads of its own (a phone's request never waits
// behind, nor shows a box on, the station's own work, nor the station behind
// a phone), the general settings read at each update, the server started,
// kept or stopped to match them. Failures go to the station's log; the
// station keeps working without the phones.
class PhoneService final
{
    Q_DISABLE_COPY_MOVE(PhoneService)

public:
    // dataFolder: the user's data folder, where the certificate is made.
    PhoneService(Log &log, QString dataFolder);
    ~PhoneService();

    // serve: this is the server station and stationDb, its connection, is
    // open. The server listens when serve is true and the settings (read on
    // stationDb) turn it on with an address; a server already listening as
    // asked keeps its sessions. Its own connections are opened only then.
    // printing: the station's printers, which print what the phones send.
    void update(bool serve, Database &stationDb, quint16 idStation, PrintingFacility &printing);
    void stop();
    // The picture of the station's top bar, for the tickets phones ask for:
    // read at every update, on the station's thread.
    void setLogo(std::function<QImage()> logo) { m_logo = std::move(logo); }
    bool isListening() const;

    // Where the server station keeps its certificate, in the data folder.
    static QString certificateFolder(const QString &dataFolder);

private:
    struct Running;

    Log &m_log;
    QString m_dataFolder;
    std::function<QImage()> m_logo;
    std::unique_ptr<Running> m_running;
};

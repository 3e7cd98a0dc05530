#pragma once

#include "data/Session.h"
#include "phones/PhoneServer.h"
#include "shell/StationRegistry.h"
#include "support/DatabaseFixture.h"
#include "support/RecordingPrinting.h"

#include <QTemporaryDir>

#include <memory>

// The server station the phones' tests talk to: a fresh demo database with
// the station registered as the server, its three printers recorded, and its
// phones' server on 127.0.0.1 on any free port.
struct PhoneStation
{
    QTemporaryDir certificates; // made once per test program: openssl takes a while
    std::unique_ptr<DatabaseFixture> fixture;
    RecordingPrinting printing{{QStringLiteral("Cocina"), QStringLiteral("Barra"), QStringLiteral("Tickets")}};
    std::unique_ptr<PhoneServer> server;
    quint16 idPc = 0;

    Database &db() { return fixture->db(); }

    // The database and the station, its printers set ("Cocina", "Barra",
    // "Tickets" in DejaVu Sans); false when they could not be made.
    bool open()
    {
        if (!certificates.isValid())
            return false;
        fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Demo);
        TSession station;
        station.processorId = QStringLiteral("BFEBFBFF000906EA");
        if (!StationRegistry::registerStation(db(), station, QStringLiteral("servidor")))
            return false;
        idPc = station.idPc;
        printing.documents.clear();
        return db().execSQL(QStringLiteral("UPDATE stations SET kitchen = 'Cocina', bar = 'Barra', ticket = 'Tickets', "
                                           "fontKitchen = 'DejaVu Sans', fontBar = 'DejaVu Sans', "
                                           "fontTicket = 'DejaVu Sans' WHERE id = :id"),
                            {idPc});
    }

    // What every test's server listens on; the rest as a test wants it.
    PhoneServer::Options options() const
    {
        PhoneServer::Options options;
        options.address = QHostAddress(QHostAddress::LocalHost);
        options.port = 0;
        options.certificateFolder = certificates.path();
        return options;
    }

    // A new server (the one before it stopped); the reason when it did not start.
    QString start(const PhoneServer::Options &options)
    {
        server = std::make_unique<PhoneServer>(db(), idPc, printing, options);
        QString error;
        return server->start(&error) ? QString() : (error.isEmpty() ? QStringLiteral("not started") : error);
    }

    void close()
    {
        server.reset();
        fixture.reset();
    }
};

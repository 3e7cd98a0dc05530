#pragma once

#include "data/SqlStatement.h"

#include <QList>
#include <QString>

#include <optional>

class Database;

// A mobile device as it registered itself (the mobile application writes the
// row), with the alias and the authorisation given here.
class TDevice final
{
public:
    qint32 id = 0;
    QString mark; // the brand
    QString model;
    QString codeDevice; // the device's own code
    QString alias;
    bool isAuthorized = false;

    QString toString() const;
};

// The mobile devices, as their editor keeps them: only the alias and the
// authorisation change here, and a device can be deleted. An alias, when not
// empty, names one device only. Widget-free; TFrDevices shows it.
namespace Devices {

QString aliasTaken(const QString &alias);

// Every device, by brand, each logged.
QList<TDevice> load(Database &db);

// Whether another device has the alias; never for an empty one.
bool isAliasTaken(Database &db, const QString &alias, qint32 idDevice);

// Writes a device's alias and authorisation; false when the database failed
// (its box was shown).
bool save(Database &db, const TDevice &device);

// Deletes a device; false when the database failed.
bool remove(Database &db, qint32 idDevice);

// What changes when a phone registers, is let go, deleted or authorized:
// the window reads the list again only when it changed. Empty when the
// database failed.
QString mark(Database &db);

const QList<SqlStatement> &statements();

} // namespace Devices

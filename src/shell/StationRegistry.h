#pragma once

#include "data/SqlStatement.h"

#include <QString>

#include <optional>

class Database;
struct TSession;

// This PC's row of stations, found by the station code computed from the
// processor identifier, and inserted the first time the PC connects.
struct StationInfo
{
    quint16 id = 0;
    QString name;
    bool isTouch = false;
    bool isScrollWidthed = false;
};

namespace StationRegistry {

// Thrown when the processor identifier cannot give a station code: without a
// code the station cannot know its row, so the connection fails.
struct InvalidProcessorId
{
    QString processorId;
};

// Finds the station by its code and fills the session; nothing when no row
// has the code (the session is left unchanged).
std::optional<StationInfo> load(Database &db, TSession &session);

// Loads the station, inserting its row first (computer name and code) when
// there is none. Runs only while the session has no station.
std::optional<StationInfo> registerStation(Database &db, TSession &session, const QString &computerName);

// The statements of the calls above.
const QList<SqlStatement> &statements();

} // namespace StationRegistry

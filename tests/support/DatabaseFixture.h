#pragma once

#include "data/Database.h"
#include "data/Log.h"
#include "support/RecordingMessages.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>

#include <optional>

// A test's own database, opened through the program's query layer: a copy of
// a template, the recording messages and the log the layer reports to, and
// the open connection. Embedded, the copy lives in a temporary folder; on the
// private server, in the server's data folder until the fixture ends. A copy
// that cannot be made or opened stops the test run, as a missing template
// does.
class DatabaseFixture final
{
    Q_DISABLE_COPY_MOVE(DatabaseFixture)

public:
    enum class Where { Embedded, OnServer };

    explicit DatabaseFixture(TestDatabase::Kind kind, Where where = Where::Embedded);
    ~DatabaseFixture();

    Database &db() { return m_db; }
    RecordingMessages &messages() { return m_messages; }
    Log &log() { return m_log; }
    // The database file (on the server: its path there).
    const QString &path() const { return m_path; }

private:
    std::optional<QTemporaryDir> m_dir; // embedded only
    QString m_path;
    RecordingMessages m_messages;
    Log m_log;
    Database m_db;
};

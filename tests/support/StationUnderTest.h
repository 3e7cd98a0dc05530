#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

class Messages;
class TFrMain;

// A station as the tests play it: a main window working in a temporary
// folder on a copy of the demo database, started up to its login page.
class StationUnderTest final
{
    Q_DISABLE_COPY_MOVE(StationUnderTest)

public:
    explicit StationUnderTest(Messages &messages);
    // A station of several: its working folder holds only the given
    // data.ini, and it is the computer whose identifier is processorId.
    StationUnderTest(Messages &messages, const QString &dataIni, const QByteArray &processorId);
    ~StationUnderTest();

    TFrMain &window() { return *m_window; }

    // Shows the window and waits for the login page, connected.
    bool start();

    // Logs in through the login page's boxes; true when the floor shows.
    bool logIn(const QString &user, const QString &password);

    // Chooses a table on the floor, by its description; true when the
    // account section shows.
    bool openTable(const QString &description);

private:
    QTemporaryDir m_dir;
    QString m_previousDir;
    QByteArray m_processorId = "BFEBFBFF000906EA";
    std::unique_ptr<TFrMain> m_window;
};

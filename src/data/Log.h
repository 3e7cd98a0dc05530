#pragma once

#include <QObject>
#include <QString>
#include <QThread>

// The program's log: SQL texts, the text forms of loaded records and a few
// markers. The main window shows it in its log memo; tests read the lines.
// Parameter values and secrets never go here.
//
// A line is kept (the log file writes it) or only shown: the text forms of
// records loaded, the plain queries that loaded them and the statements of
// the server station's rounds every few seconds would fill the file within a
// busy day, and say nothing the writes or a failure's own lines do not.
//
// Any thread may append (a read in the background logs its statements):
// lineAppended is always emitted on the log's own thread, so whoever listens
// (the memo, the log file, a test's list) never sees a line from another
// thread. A line appended from another thread arrives at the log's next turn
// of its event loop, after the lines of that thread before it.
class Log final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Log)

public:
    enum class Kind { Kept, Shown };

    explicit Log(QObject *parent = nullptr) : QObject(parent) {}

    void append(const QString &line, Kind kind = Kind::Kept)
    {
        if (QThread::currentThread() == thread())
            emit lineAppended(line, kind);
        else
            QMetaObject::invokeMethod(this, [this, line, kind] { emit lineAppended(line, kind); },
                                      Qt::QueuedConnection);
    }
    // A record's text form, as it was loaded: shown, not kept.
    void appendRecord(const QString &line) { append(line, Kind::Shown); }

signals:
    void lineAppended(const QString &line, Log::Kind kind);
};

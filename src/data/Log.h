#pragma once

#include <QObject>
#include <QString>
#include <QThread>

// The program's log: SQL texts, the text forms of loaded records and a few
// markers. The main window shows it in its log memo; tests read the lines.
// Parameter values and secrets never go here.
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
    explicit Log(QObject *parent = nullptr) : QObject(parent) {}

    void append(const QString &line)
    {
        if (QThread::currentThread() == thread())
            emit lineAppended(line);
        else
            QMetaObject::invokeMethod(this, [this, line] { emit lineAppended(line); }, Qt::QueuedConnection);
    }

signals:
    void lineAppended(const QString &line);
};

#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

class Log;

// The log on disk, for the administrator: every line of the program's log,
// each prefixed with the local time (ISO 8601, milliseconds and offset) and
// the process id, in DIR/velarmo.log.
//
// Lines are gathered in memory and written at most a second later, at once
// when a line tells of an error (it starts with "Error" or "ERROR"), when the
// buffer grows past a few kilobytes, and when the writer goes. Past maxBytes
// the file is renamed velarmo.log.1 (the older ones shift up, the oldest
// beyond keep is removed) and a new one begun. The folder is made 0700 and the
// files 0600: the log holds SQL texts and record texts of the business.
//
// Writing never stops the program: the first failure is reported on stderr
// (as a Qt warning) and the writer stays quiet from then on.
class LogFile final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LogFile)

public:
    struct Options
    {
        QString directory = defaultDirectory();
        qint64 maxBytes = 5 * 1024 * 1024;
        int keep = 5;       // rotated files kept besides the current one
        int flushMs = 1000; // the longest a line waits in memory
        int bufferBytes = 16 * 1024;
    };

    explicit LogFile(QObject *parent = nullptr);
    explicit LogFile(Options options, QObject *parent = nullptr);
    ~LogFile() override;

    // $XDG_STATE_HOME/velarmo, or ~/.local/state/velarmo when it is unset or
    // not an absolute path.
    static QString defaultDirectory();
    static QString fileName() { return QStringLiteral("velarmo.log"); }
    QString filePath() const;

    // Writes every line the log gets from now on that it keeps. A line only
    // shown is written after all when an error follows it at once: the
    // statement that failed stays beside its failure.
    void follow(Log &log);

    void write(const QString &line);
    // Hands what is gathered to the system.
    void flush();

    // False once a write failed (the writer has gone quiet).
    bool isWorking() const { return !m_failed; }

private:
    void appendPrefix(qint64 msecs);
    bool openFile();
    void rotate();
    void fail(const QString &what);

    Options m_options;
    QFile m_file;
    QByteArray m_buffer;
    QTimer m_timer;
    qint64 m_size = 0; // of the open file, with what is written to it
    bool m_failed = false;
    QString m_lastShown; // the line before, when it was only shown
    QByteArray m_pid;
    // the time prefix up to the seconds, made again when the second changes
    qint64 m_second = -1;
    QByteArray m_secondText;
    QByteArray m_offsetText;
};

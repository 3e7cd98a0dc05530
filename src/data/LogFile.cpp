/*
 * Turns log lines into timestamped UTF-8 text, gathers them in m_buffer and appends them in
 * batches to a file that rotates by size. follow() feeds write(), which adds a prefix and the
 * line, then either flushes or starts the timer that will. flush() opens the file on first use,
 * rotates when the batch would not fit, and writes. Every failure ends in fail(), which sets
 * m_failed; after that write() and flush() drop what they are given.
 */
#include "data/LogFile.h"

#include "data/Log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto kOwnerOnlyFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// A line that tells of an error goes to disk at once.
bool isErrorLine(const QString &line)
{
    return line.startsWith(u"Error"_s) || line.startsWith(u"ERROR"_s);
}

// Takes 0 to 99 only: a value of 100 or more would give a character past '9'.
void appendTwoDigits(QByteArray &out, int value)
{
    out.append(char('0' + value / 10));
    out.append(char('0' + value % 10));
}

// "+01:00", or "Z" at UTC
QByteArray offsetText(int seconds)
{
    // Whole minutes from here on: -12600 seconds gives 210 minutes, so "-03:30".
    if (seconds == 0)
        return "Z"_ba;
    QByteArray out(seconds < 0 ? "-" : "+");
    const int minutes = qAbs(seconds) / 60;
    appendTwoDigits(out, minutes / 60);
    out.append(':');
    appendTwoDigits(out, minutes % 60);
    return out;
}

} // namespace

LogFile::LogFile(QObject *parent) : LogFile(Options{}, parent) {}

LogFile::LogFile(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_pid(QByteArray::number(QCoreApplication::applicationPid()))
{
    // flush() runs once the size reaches bufferBytes, so the line that crosses the limit needs
    // some room beyond it to avoid a reallocation.
    m_buffer.reserve(m_options.bufferBytes + 1024);
    m_timer.setSingleShot(true);
    m_timer.setInterval(m_options.flushMs);
    connect(&m_timer, &QTimer::timeout, this, &LogFile::flush);
}

LogFile::~LogFile()
{
    // Lines still waiting for the timer would be lost without this last flush.
    flush();
}

QString LogFile::defaultDirectory()
{
    // QStandardPaths knows the state folder only from Qt 6.7 on.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + u"/.local/state"_s;
    return base + u"/velarmo"_s;
}

QString LogFile::filePath() const
{
    return m_options.directory + u'/' + fileName();
}

void LogFile::follow(Log &log)
{
    connect(&log, &Log::lineAppended, this, [this](const QString &line, Log::Kind kind) {
        if (kind == Log::Kind::Shown) {
            m_lastShown = line;
            return;
        }
        // Only the line directly before an error is kept back: each shown line replaces the one
        // held, and any other line drops it. It gets its time prefix here, so it carries the time
        // of the error and not its own.
        if (!m_lastShown.isEmpty() && isErrorLine(line))
            write(m_lastShown);
        m_lastShown.clear();
        write(line);
    });
}

void LogFile::appendPrefix(qint64 msecs)
{
    const qint64 second = msecs / 1000;
    // Formatting a date is slow next to copying bytes, so lines within one second share the text.
    // The offset is made again with it, which picks up a change to or from summer time.
    if (second != m_second) {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(second);
        m_secondText = local.toString(u"yyyy-MM-ddTHH:mm:ss"_s).toLatin1();
        m_offsetText = offsetText(local.offsetFromUtc());
        m_second = second;
    }
    const int millis = int(msecs % 1000);
    m_buffer.append(m_secondText);
    m_buffer.append('.');
    // Three digits with leading zeros: 1234007 ms leaves 7, written as '0' and then "07".
    m_buffer.append(char('0' + millis / 100));
    appendTwoDigits(m_buffer, millis % 100);
    m_buffer.append(m_offsetText);
    m_buffer.append(" ["_ba);
    m_buffer.append(m_pid);
    m_buffer.append("] "_ba);
}

void LogFile::write(const QString &line)
{
    if (m_failed)
        return;
    appendPrefix(QDateTime::currentMSecsSinceEpoch());
    // one line per entry: the lines of a box's text are joined
    if (line.contains(u'\n') || line.contains(u'\r')) {
        // Empty lines vanish in the join: "A\r\n\r\nB" becomes "A | B".
        QString joined = line;
        joined.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
        m_buffer.append(joined.split(u'\n', Qt::SkipEmptyParts).join(u" | "_s).toUtf8());
    } else {
        m_buffer.append(line.toUtf8());
    }
    m_buffer.append('\n');
    // The timer is not restarted while it runs, so flushMs counts from the first waiting line and
    // a steady stream of lines cannot put the write off.
    if (isErrorLine(line) || m_buffer.size() >= m_options.bufferBytes)
        flush();
    else if (!m_timer.isActive())
        m_timer.start();
}

void LogFile::flush()
{
    m_timer.stop();
    if (m_buffer.isEmpty() || m_failed) {
        m_buffer.clear();
        return;
    }
    if (!m_file.isOpen() && !openFile())
        return;
    // An empty file is never rotated, so a batch larger than maxBytes still gets written, whole,
    // to a fresh file. With maxBytes at 1000, 900 bytes on file and a batch of 200 rotate first.
    if (m_size > 0 && m_size + m_buffer.size() > m_options.maxBytes) {
        rotate();
        if (m_failed)
            return;
    }
    if (m_file.write(m_buffer) != m_buffer.size() || !m_file.flush()) {
        fail(u"no se pudo escribir en %1: %2"_s.arg(filePath(), m_file.errorString()));
        return;
    }
    m_size += m_buffer.size();
    m_buffer.clear();
}

bool LogFile::openFile()
{
    const QString dir = m_options.directory;
    if (!QFileInfo(dir).isDir()) {
        const QString parent = QFileInfo(dir).absolutePath();
        // Only the last folder gets the owner-only mode; missing parents are made with the default
        // one.
        if (!QDir().mkpath(parent) || !QDir().mkdir(dir, kOwnerOnlyFolder)) {
            fail(u"no se pudo crear la carpeta %1"_s.arg(dir));
            return false;
        }
    } else {
        QFile::setPermissions(dir, kOwnerOnlyFolder);
    }
    m_file.setFileName(filePath());
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append, kOwnerOnly)) {
        fail(u"no se pudo abrir %1: %2"_s.arg(filePath(), m_file.errorString()));
        return false;
    }
    // a file made by an earlier version, or by hand, is closed to others too
    m_file.setPermissions(kOwnerOnly);
    // Appending goes on in a file left by an earlier run, so its bytes count towards maxBytes.
    m_size = m_file.size();
    return true;
}

void LogFile::rotate()
{
    m_file.close();
    const QString base = filePath();
    QFile::remove(base + u'.' + QString::number(m_options.keep));
    // From the highest number down, because QFile::rename does not overwrite: with keep at 5, .4
    // moves to the freed .5, then .3 to .4, and so on until .1 is free. With keep at 0 the loop
    // does nothing and the current file is simply removed.
    for (int n = m_options.keep - 1; n >= 1; --n) {
        const QString from = base + u'.' + QString::number(n);
        if (QFile::exists(from))
            QFile::rename(from, base + u'.' + QString::number(n + 1));
    }
    const bool moved = m_options.keep > 0 ? QFile::rename(base, base + u".1"_s) : QFile::remove(base);
    if (!moved) {
        fail(u"no se pudo renombrar %1"_s.arg(base));
        return;
    }
    // A failure here sets m_failed, which flush() checks after the call.
    openFile();
}

void LogFile::fail(const QString &what)
{
    if (m_failed)
        return;
    m_failed = true;
    m_buffer.clear();
    m_buffer.squeeze();
    m_file.close();
    qWarning("Velarmo: el registro deja de escribirse en disco: %s", qPrintable(what));
}

/*
 * Collects log lines in m_pending and writes them to the text edit in one go when a zero-interval
 * timer fires. The first line after a flush starts the timer and later ones join it; a direct
 * flush() stops it, so the lines are not shown twice.
 */
#include "widgets/LogMemo.h"

#include <QTimer>

LogMemo::LogMemo(QWidget *parent) : QPlainTextEdit(parent), m_flush(new QTimer(this))
{
    setReadOnly(true);
    setMaximumBlockCount(kMaxLines);
    m_flush->setSingleShot(true);
    m_flush->setInterval(0);
    connect(m_flush, &QTimer::timeout, this, &LogMemo::flush);
}

void LogMemo::appendLine(const QString &line)
{
    m_pending.append(line);
    if (!m_flush->isActive())
        m_flush->start();
}

void LogMemo::flush()
{
    m_flush->stop();
    if (m_pending.isEmpty())
        return;
    // only the last kMaxLines can stay: a burst that long replaces them all
    if (m_pending.size() >= kMaxLines) {
        // With 5200 lines waiting, the oldest 200 go.
        m_pending.remove(0, m_pending.size() - kMaxLines);
        setPlainText(m_pending.join(u'\n'));
        moveCursor(QTextCursor::End);
    } else {
        appendPlainText(m_pending.join(u'\n'));
    }
    m_pending.clear();
}

void LogMemo::clearLines()
{
    m_flush->stop();
    m_pending.clear();
    clear();
}

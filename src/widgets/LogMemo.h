#pragma once

#include <QPlainTextEdit>
#include <QStringList>

class QTimer;

// A read-only memo for the program's log. A screen build may log hundreds of
// lines; each line shown on its own would cost a layout and a repaint, so the
// lines of one event-loop turn are shown together when it ends. The memo
// keeps the last kMaxLines lines, so a long day does not fill the memory.
class LogMemo final : public QPlainTextEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LogMemo)

public:
    static constexpr int kMaxLines = 5000;

    explicit LogMemo(QWidget *parent = nullptr);

    void appendLine(const QString &line);
    // Shows the lines still waiting (the event loop does it by itself).
    void flush();
    // Empties the memo, lines still waiting included.
    void clearLines();

private:
    QStringList m_pending;
    QTimer *m_flush = nullptr;
};

#pragma once

#include <QObject>
#include <QString>

// The program's log: SQL texts, the text forms of loaded records and a few
// markers. The main window shows it in its log memo; tests read the lines.
// Parameter values and secrets never go here.
class Log final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Log)

public:
    explicit Log(QObject *parent = nullptr) : QObject(parent) {}

    void append(const QString &line) { emit lineAppended(line); }

signals:
    void lineAppended(const QString &line);
};

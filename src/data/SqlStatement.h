#pragma once

#include <QList>
#include <QString>

// One SQL text the program runs and what it is for. Every module that runs SQL
// keeps its texts as named constants beside the calls and lists them in one
// statements() function, so that a test prepares exactly what the program
// sends to the database, not a copy that drifts from it.
struct SqlStatement
{
    const char *purpose;
    QString sql;
};

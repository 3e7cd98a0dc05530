#pragma once

#include "data/MasterRecords.h"
#include "data/Money.h"
#include "data/SqlStatement.h"

#include <QColor>
#include <QList>
#include <QString>

class Database;

// The floor of the restaurant: every available table at its stored place,
// green when free and salmon when occupied (the database keeps isFree).
namespace FloorPlan {

inline const QColor freeColour{0x90, 0xEE, 0x90};
inline const QColor occupiedColour{0xFA, 0x80, 0x72};
inline QColor colour(bool isFree)
{
    return isFree ? freeColour : occupiedColour;
}

// What a table's open accounts say at a glance.
struct TableStory
{
    int accounts = 0;    // open accounts; 0: nothing to tell
    Money total;         // their totals
    int minutesOpen = 0; // since the oldest of them was opened, by the database's clock
    QString waiter;      // who opened them (the first by name when several did)
    int waiters = 0;     // how many did
    bool isUnsent = false; // an item was added and not sent
    bool operator==(const TableStory &) const = default;
};

struct Floor
{
    QList<TTable> tables;           // available, not deleted, in id order
    QList<TableStory> stories;      // one per table, in the same order
    bool showAssignedUsers = false; // the opening rule goes by assigned users
};

// Reads the floor, the tables and what their open accounts say, in one
// statement for the whole floor; every table's text form goes to the log.
Floor load(Database &db);

// The lines a table's panel shows under its caption: the total, the time
// open and the waiter, and "sin enviar"; none for a table without accounts.
QStringList storyLines(const TableStory &story);
// "5 min", "1 h 05".
QString elapsedText(int minutes);
// "maria", "maria +1".
QString waiterText(const TableStory &story);

// The caption of a table's panel: its description and, when the floor shows
// assigned users and the table has one, the user's name in brackets on a
// second line.
QString caption(const TTable &table, bool showAssignedUsers);

// The status text: "1 mesa", "12 mesas".
QString countText(qsizetype tables);

struct Position
{
    quint16 id = 0;
    int x = 0;
    int y = 0;
    bool operator==(const Position &) const = default;
};

// Writes every table's position as one unit of work: when one update fails,
// the stored floor stays as it was.
bool savePositions(Database &db, const QList<Position> &positions);

// The statements load and savePositions run.
const QList<SqlStatement> &statements();

} // namespace FloorPlan

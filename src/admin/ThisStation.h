#pragma once

#include "data/SqlStatement.h"

#include <QList>
#include <QString>

#include <optional>

class Database;

// This station's own row of stations: its name, whether it is a touch
// station, whether the program starts with the desktop session, and the
// three printouts (the account ticket, the kitchen's and the bar's requests)
// with their printer and font. The tickets read their printer and font when
// they print, so a save counts from the next ticket. Widget-free;
// TFrThisStation shows it.
namespace ThisStation {

// The longest name that can be typed.
inline constexpr int kNameLength = 24;

// Where one printout goes and the font it is printed with. An empty printer
// is one not configured; an empty font, the printer's own.
struct Printout
{
    QString printer;
    QString font;
    int size = 10; // points
    bool isBold = false;
    bool isItalic = false;
    bool operator==(const Printout &) const = default;
};

struct Values
{
    QString name;
    bool isTouch = false;
    bool isScrollWidthed = false;
    bool isStartUp = false;
    Printout ticket;
    Printout kitchen;
    Printout bar;
    bool operator==(const Values &) const = default;
};

// The station's stored values; nothing when its row cannot be read (the
// error box was shown) or there is none.
std::optional<Values> load(Database &db, quint16 idStation);

// Why the name cannot be saved for the station: empty once trimmed, or
// another station's name as typed. Nothing when it can.
std::optional<QString> nameRefusal(Database &db, quint16 idStation, const QString &name);

// Writes the station's row, the name as typed; false when the database
// failed (its box was shown).
bool save(Database &db, quint16 idStation, const Values &values);

const QList<SqlStatement> &statements();

} // namespace ThisStation

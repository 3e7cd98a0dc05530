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

// How a printer is driven: through its queue's driver, or by the program in
// ESC/POS on a raw queue (a receipt printer Debian has no driver for).
enum class Kind { Driver = 0, EscPos = 1 };

// The rolls an ESC/POS printer takes, and the dots its head prints across
// each as a rule (its own count may differ: any multiple of 8 in range).
inline constexpr int kPapersMm[] = {80, 58};
int usualDots(int paperMm);
inline constexpr int kFewestDots = 64;
inline constexpr int kMostDots = 832;
// The font sizes a printout may take, in points: below 6 a ticket cannot be
// read, above 72 a line does not fit a roll.
inline constexpr int kSmallestFontSize = 6;
inline constexpr int kLargestFontSize = 72;

// Where one printout goes and the font it is printed with. An empty printer
// is one not configured; an empty font, the printer's own.
struct Printout
{
    QString printer;
    QString font;
    int size = 10; // points
    bool isBold = false;
    bool isItalic = false;
    Kind kind = Kind::Driver;
    int paperMm = 80;
    int dots = 576;
    bool operator==(const Printout &) const = default;
};

// The drawer on the ticket printer's port: the pin and the pulse in ms, in
// steps of 2 ms up to 510 (what the printer counts).
inline constexpr int kLongestPulseMs = 510;

struct Values
{
    QString name;
    bool isTouch = false;
    bool isScrollWidthed = false;
    bool isStartUp = false;
    Printout ticket;
    Printout kitchen;
    Printout bar;
    int drawerPin = 2;
    int drawerOnMs = 50;
    int drawerOffMs = 500;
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

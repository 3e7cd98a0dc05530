#pragma once

#include "data/SqlStatement.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class Database;

// The establishment's identity, as the one row of config keeps it: printed on
// the account tickets, its name in the main window's caption and its logo at
// the top.
class TBusiness final
{
public:
    QString businessName;
    QString streetAndNumber;
    QString suburb;
    QString cp;
    QString town;
    QString rfc;
    QString phone;
    QByteArray logo; // the stored picture's bytes; empty when none

    QString toString() const;
};

// Reading and writing the business's data. Widget-free; TFrBusinessData shows
// it.
namespace BusinessData {

// The longest texts the columns hold.
inline constexpr int kBusinessNameLength = 64;
inline constexpr int kStreetAndNumberLength = 64;
inline constexpr int kSuburbLength = 32;
inline constexpr int kCpLength = 8;
inline constexpr int kTownLength = 64;
inline constexpr int kRfcLength = 16;
inline constexpr int kPhoneLength = 32;

// The stored data with the logo; its text form goes to the log. Empty texts
// when the row cannot be read (the error box was shown).
TBusiness load(Database &db);

// Writes the seven texts and, when logo is given, the logo (empty bytes store
// NULL), as one unit of work: a logo that cannot be written leaves the texts
// as they were too. False when the database failed (its box was shown).
bool save(Database &db, const TBusiness &business, const std::optional<QByteArray> &logo);

const QList<SqlStatement> &statements();

} // namespace BusinessData

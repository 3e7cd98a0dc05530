#pragma once

#include "data/Money.h"
#include "data/Records.h"
#include "data/SqlStatement.h"
#include "platform/Printing.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

class Database;
class Log;

// The customer's account ticket: a pre-bill while the account is open, and
// with the ways of pay and the change once it is closed.

// Everything the ticket shows, read from the database before anything is
// drawn.
struct AccountTicket final
{
    // The business header; an empty field prints no line.
    struct Business
    {
        QString name;
        QString streetAndNumber;
        QString suburb;
        QString cp;
        QString town;
        QString rfc;
        QString phone;
    };

    // The client's address is printed only with a street.
    struct Client
    {
        QString name;
        QString streetAndNumber;
        QString suburb;
        QString cross1;
        QString cross2;
        QString phone;
    };

    qint32 idAccount = 0;
    PrintFont font; // the station's ticket font
    Business business;
    bool isOpen = true;
    QDateTime date; // the close date, or the database's now while open
    qint64 idClient = 0;
    QString table;
    QString service;
    Money subtotal;
    Money discount; // a fraction: 0.125 prints "desc(12.5%)"
    Money discountAmount;
    Money total; // an open account's (four places), what a closed one was charged
    Money change;
    QString userName;    // who opened the account
    QString stationName; // the printing station, after "Equipo: "
    Client client;       // empty when the client has no row
    QList<TAccountItem> items;
    QList<TPay> pays; // closed accounts only
};

// Reads what every ticket of station idStation begins with: its ticket font
// and the business header. False when a read failed (the query layer has
// shown its box).
bool loadTicketHeading(Database &db, quint16 idStation, PrintFont &font, AccountTicket::Business &business);

// Reads the ticket of an account as station idStation prints it (its ticket
// font and its name), and logs each item and payment. Nothing when the account
// has no row (the box "La cuenta N no existe." is shown) or a read failed (the
// query layer has shown its box).
std::optional<AccountTicket> loadAccountTicket(Database &db, qint32 idAccount, quint16 idStation);

// Draws the ticket on a document already begun, top to bottom on one page:
// the logo over the middle of the page (a null logo is left out), the
// business, the account, the items in a column that wraps long descriptions,
// the totals, and the ways of pay of a closed account. Logs the fallback
// font's name, size and characters per line. A text wider than the room left
// of its anchor starts at the left edge instead of outside the page.
void drawAccountTicket(PrintSurface &surface, const AccountTicket &ticket, const QImage &logo, Log &log);

// Prints an account's ticket on this station's ticket printer. idStation:
// this station (its printer and font settings, and its name after
// "Equipo: "). logo: the picture the main window shows in its top bar (the
// business logo or the built-in one); always printed.
//
// Returns false when nothing was printed: the ticket printer is not configured
// or not installed, the account has no row, a read failed, or the job could
// not start or failed. Each of these has shown its error box through
// db.messages(); nothing is begun before every read has succeeded.
bool PrintAccount(Database &db, PrintingFacility &printing, qint32 idAccount, quint16 idStation, const QImage &logo);

// The statements the account ticket runs.
const QList<SqlStatement> &accountTicketStatements();

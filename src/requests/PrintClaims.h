#pragma once

#include "data/SqlStatement.h"

#include <QElapsedTimer>
#include <QList>

class Database;
class PrintingFacility;

// A stored request is printed by one running program at a time: the one that
// holds its claim (printingSince, printingBy = Database::holderId()). Only
// the holder renews its claim or gives it back; whoever prints it marks it
// printed, which no later give-back undoes.
//
// A claim lapses kLapseSeconds after it was taken or last renewed: the
// holder died, hangs, or lost its network between storing the request and
// printing it. The server station's watch then takes the claim over and
// prints the request, whatever became of its account meanwhile (charged,
// moved, split).
//
// The holder times its claim from just before the statement that took or
// renewed it was sent, so it never thinks its claim younger than the server
// does. Once the ticket is read, just before it goes out, a claim older than
// kRenewAfterSeconds is renewed; a ticket goes out only while its claim is
// at most kPrintWithinSeconds old, which leaves the rest of the claim to
// mark it printed. A mark the network lost is tried again from the event
// loop, without holding the waiter, until a little after the claim lapsed.
// A slow printer queue is never taken for a dead station, and a ticket
// printed here is not printed again by the server station unless the
// network stays out for the rest of its claim.
//
// Why these figures: a ticket is drawn, handed to CUPS and its job followed
// for at most 2 s (QtPrinting::JobWaitMs), and a statement waits at most the
// answer time-out (10 s by default) before the next try. The watch looks
// every ServerStation::kWatchIntervalMs, so a request of a dead station goes
// out at most kLapseSeconds plus that interval after its claim was taken.
namespace PrintClaims {

inline constexpr int kLapseSeconds = 15;
inline constexpr int kRenewAfterSeconds = 5;
inline constexpr int kPrintWithinSeconds = 7;

struct Claim
{
    bool isBar = false;
    qint32 idRequest = 0;
    // when its ticket does not go out here, its claim is left to lapse, so
    // the server station prints it (a void, and what must go out before it:
    // the kitchen must hear it), instead of given back for a later "Pedir"
    bool leaveToServer = false;
};

// Whether this station has its printer of the destination installed.
bool canPrint(Database &db, PrintingFacility &printing, bool isBar, quint16 idStation);

// Whether this station's printer of the destination may print now: an
// ESC/POS one that says it has no paper, its cover open or is offline may
// not (its requests wait, claimed by nobody, until it says it can).
bool isReady(Database &db, PrintingFacility &printing, bool isBar, quint16 idStation);

// Inside the unit of work in progress (the request's account locked first):
// the request is this program's to print. False when the statement failed.
bool take(Database &db, const Claim &claim);

// Inside the unit of work in progress (the account locked first): takes the
// account's requests of the destination that were stored and never printed
// (their station stopped, or their printer failed) and whose claim is not in
// force, in the order they were stored; appends them to claims. False when a
// statement failed.
bool takeUnprinted(Database &db, qint32 idAccount, bool isBar, QList<Claim> &claims);

// The ticket went out (printed: marked so for good) or did not (the claim
// given back, when it is still this program's).
void release(Database &db, const Claim &claim, bool printed);

// After the claims' unit of work committed: prints each request on this
// station's printer of its destination, in order, and marks it printed or
// gives it back (a refused job: for a later "Pedir" or the requests
// history). claimedAt: when the claims were taken. A request whose claim
// another program took over meanwhile is left to it; one that did not go
// out is left to lapse when Claim::leaveToServer says so, or when its
// ESC/POS printer said it cannot print now (the watch prints it when it
// can). The requests printed.
QList<qint32> printClaimed(Database &db, PrintingFacility &printing, const QList<Claim> &claims, quint16 idStation,
                  QElapsedTimer claimedAt);

// The server station's watch: takes over the claims that lapsed, for the
// destinations this station has a printer for that is ready, and prints
// those requests. A request whose ESC/POS printer said it could not print
// is left to lapse rather than given back, so that this watch prints it as
// soon as the printer is back.
// The number of requests printed.
int takeOverLapsed(Database &db, PrintingFacility &printing, quint16 idStation);

const QList<SqlStatement> &statements();

} // namespace PrintClaims

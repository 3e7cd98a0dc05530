#pragma once

#include "data/SqlStatement.h"

#include <QtGlobal>

class Database;
class PrintingFacility;

// "Pedir": every unsent item of an account goes out, the bar's items as one
// bar request and the others as one kitchen request (the kitchen first), and
// each request prints on this station's printer of its destination.
//
// Sending is one unit of work that locks the account first and claims the
// items that are unsent in the stored rows at that moment, so stations
// pressing "Pedir" on one account at once send each item exactly once. The
// same unit claims the account's requests that were stored but never printed
// (a station stopped before printing, or its printer failed) and prints them
// too. A request records whether it was printed; while a station prints it,
// no other takes it, unless that claim lapsed (PrintClaims.h: the server
// station takes it over).
//
// A destination whose printer is not installed shows its error box and keeps
// its items unsent; the other destination goes on. A failed print leaves the
// request stored and unprinted, for the next "Pedir" on the account or the
// request history.
//
// Returns false when the account had nothing unsent and nothing unprinted.
bool SendRequests(Database &db, PrintingFacility &printing, qint32 idAccount, quint16 idUser, quint16 idStation);

// The statements SendRequests runs itself, kitchen and bar each (the account's
// lock and the printing of a request are listed by their own modules).
const QList<SqlStatement> &sendRequestsStatements();

#pragma once

#include <QtGlobal>

class Database;
class PrintingFacility;

// "Pedir": every unsent item of an account goes out, the bar's items as one
// bar request and the others as one kitchen request (the kitchen first), and
// each request prints on this station's printer of its destination.
//
// A destination whose printer is not installed shows its error box and keeps
// its items unsent; the other destination goes on. Each destination's request,
// its item links and the items' marks are written as one unit of work, so a
// failure leaves no half-written request and the items unsent. The ticket is
// printed after the request is stored: a failed print leaves it stored, to be
// printed again from the request history.
//
// Returns false when the account had nothing unsent.
bool SendRequests(Database &db, PrintingFacility &printing, qint32 idAccount, quint16 idUser, quint16 idStation);

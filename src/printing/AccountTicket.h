#pragma once

#include <QImage>
#include <QtGlobal>

class Database;
class PrintingFacility;

// Prints an account's ticket (open: a pre-bill; closed: with the ways of pay
// and the change) on this station's ticket printer. idStation: this station
// (its printer and font settings, and its name after "Equipo: "). logo: the
// picture the main window shows in its top bar (the business logo or the
// built-in one); always printed.
//
// Returns false when nothing was printed: the ticket printer is not configured
// or not installed, the account has no row, a read failed, or the job could
// not start or failed. Each of these has shown its error box through
// db.messages(); nothing is begun before every read has succeeded.
bool PrintAccount(Database &db, PrintingFacility &printing, qint32 idAccount, quint16 idStation, const QImage &logo);

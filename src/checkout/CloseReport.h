#pragma once

#include "checkout/CashClose.h"
#include "data/Money.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The figures of a close as the lines every output of it shows, in one
// order: the window's grid, the ticket, the PDF and the CSV file. Widget-free.
namespace CloseReport {

// One figure: a count or quantity, an amount, or both (a way of pay: how
// many payments and how much).
struct Line
{
    QString section;
    QString label;
    std::optional<Money> quantity;
    std::optional<Money> amount;

    // As the screen, the ticket and the PDF show them: "1,234" and "$1,234.50";
    // empty when the line has none.
    QString shownQuantity() const;
    QString shownAmount() const;

    friend bool operator==(const Line &, const Line &) = default;
};

QList<Line> lines(const CashClose::Figures &figures);
// One drawer session's figures, under section: the float, what came in and
// went out, what it should hold and, once closed, what was counted and the
// difference ("Sobrante" above 0, "Faltante" below, signed).
QList<Line> sessionLines(const QString &section, const Drawer::Session &session);
// What the ticket of a session's close shows: when it was opened and
// closed, its figures and, counted by denominations, the pieces of each.
QList<Line> sessionReport(const Drawer::Session &session, const Drawer::Count &count);
// The sections of lines, in order, each once.
QStringList sections(const QList<Line> &lines);

// What the heading of a report says: the range ("Del 05/03/2024" or "Del
// 05/03/2024 al 06/03/2024"), whose figures they are ("Todos los usuarios" or
// "Usuario: maria") and when it was made.
struct Heading
{
    QString businessName;
    QString range;
    QString user;
    QDateTime madeAt;
};
Heading heading(const CashClose::Filter &filter, const QString &userName, const QString &businessName,
                const QDateTime &madeAt);

// The name a file of the report is proposed with: "corte-2024-03-05" or
// "corte-2024-03-05-al-2024-03-06", plus suffix.
QString fileName(const CashClose::Filter &filter, const QString &suffix);

// The lines as CSV (RFC 4180, UTF-8, CRLF): a header, then one row per line,
// "sección,concepto,cantidad,importe" with plain decimals (a dot, no
// thousands separators, no currency sign, no trailing zeros) and the fields
// that need it quoted.
QByteArray csv(const QList<Line> &lines);

// The report as a PDF page (letter size; more pages when it needs them), with
// the heading and one table per section, the numbers as the screen shows
// them. False when the file could not be written.
bool writePdf(const QString &file, const Heading &heading, const QList<Line> &lines);

} // namespace CloseReport

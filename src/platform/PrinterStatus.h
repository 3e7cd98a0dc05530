#pragma once

#include "platform/Printing.h"

#include <QList>
#include <QString>

#include <optional>

// Asking receipt printers on the network how they are, in their own words
// (EscPos::statusRequest), on their raw port. A waiter is never kept long:
// every printer asked at once is connected to and answers within one
// bounded wait, and one that does not is taken as ready (its queue tells
// later when the job fails). Widget-free.
namespace PrinterStatus {

// The whole wait, however many printers are asked.
inline constexpr int kWaitMs = 800;

struct Address
{
    QString host;
    quint16 port = 9100;
    bool operator==(const Address &) const = default;
};

// Where a queue's device URI reaches its printer when the printer is on the
// network ("socket://192.168.1.50:9100", the port 9100 when left out);
// nothing for any other device (a USB printer is CUPS's alone).
std::optional<Address> networkAddress(const QString &deviceUri);

// One state per printer, in order: Unknown for a printer not given (no
// address) or that did not answer within waitMs.
QList<PrinterState> ask(const QList<std::optional<Address>> &printers, int waitMs = kWaitMs);

} // namespace PrinterStatus

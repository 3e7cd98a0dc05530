#pragma once

#include "phones/PhoneApi.h"

#include <QImage>

#include <functional>
#include <optional>

class Database;
class PhoneFloor;
class PrintingFacility;
struct TSession;

// What a waiter logged in does on an account (PhoneFloor's rule of which he
// may touch), answered with the account as it is then:
//   POST   /api/accounts/{id}/items             {article, qty}: at the catalogue's price
//   PUT    /api/accounts/{id}/items/{item}      {qty, price?}: the item dialog's rules
//   PUT    /api/accounts/{id}/items/{item}/note {note}
//   DELETE /api/accounts/{id}/items/{item}      {reason} when a sent item is voided and the business asks
//   POST   /api/accounts/{id}/send              "Pedir", printed by the server station; what went out
//   POST   /api/accounts/{id}/ticket            "Cuenta": printed by the server station at once
class PhoneItems final
{
    Q_DISABLE_COPY_MOVE(PhoneItems)

public:
    // idStation and printing: the server station, which prints what is sent;
    // floor: the account a call works on.
    PhoneItems(Database &db, PhoneFloor &floor, quint16 idStation, PrintingFacility &printing);

    // The picture printed on the account tickets.
    void setLogo(std::function<QImage()> logo) { m_logo = std::move(logo); }

    // The reply when the request is one of the routes above; nothing otherwise.
    std::optional<PhoneApi::Reply> route(const PhoneApi::Request &request, const TSession &session);

private:
    PhoneApi::Reply addItem(const TSession &session, qint32 idAccount, const QJsonObject &body);
    PhoneApi::Reply changeItem(const TSession &session, qint32 idAccount, qint32 idItem, const QJsonObject &body);
    PhoneApi::Reply removeItem(const TSession &session, qint32 idAccount, qint32 idItem, const QJsonObject &body);
    PhoneApi::Reply setNote(const TSession &session, qint32 idAccount, qint32 idItem, const QJsonObject &body);
    PhoneApi::Reply send(const TSession &session, qint32 idAccount);
    PhoneApi::Reply askTicket(const TSession &session, qint32 idAccount);

    Database &m_db;
    PhoneFloor &m_floor;
    quint16 m_idStation;
    PrintingFacility &m_printing;
    std::function<QImage()> m_logo;
};

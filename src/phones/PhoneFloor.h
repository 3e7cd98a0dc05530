#pragma once

#include "data/MasterRecords.h" // TTable
#include "phones/PhoneApi.h"

#include <memory>
#include <optional>

class Database;
class ServiceModel;
struct TSession;

// The floor, its tables' accounts and an account, for a waiter logged in.
// He works on the accounts of the tables the opening rule lets him take, as
// on a station; an account of another table answers as missing.
//   GET  /api/floor                 the tables, and which the waiter may take
//   GET  /api/tables/{id}/accounts  its open accounts and the next default alias
//   POST /api/tables/{id}/accounts  {alias, persons}: opens one (the account dialog's checks)
//   GET  /api/accounts/{id}         header, totals ("0.00"), items, what the waiter may do
class PhoneFloor final
{
    Q_DISABLE_COPY_MOVE(PhoneFloor)

public:
    explicit PhoneFloor(Database &db);
    ~PhoneFloor();

    // The reply when the request is one of the routes above; nothing otherwise.
    std::optional<PhoneApi::Reply> route(const PhoneApi::Request &request, const TSession &session);

    // The account's table and items loaded in model() when the account exists
    // on a table the waiter may take and is open; otherwise the refusal.
    std::optional<PhoneApi::Reply> loadAccount(const TSession &session, qint32 idAccount);
    // The account loaded, as GET /api/accounts/{id} answers it.
    PhoneApi::Reply accountReply(const TSession &session);
    // The account a call works on.
    ServiceModel &model() { return *m_model; }

    static const QList<SqlStatement> &statements();

private:
    PhoneApi::Reply floor(const TSession &session);
    PhoneApi::Reply tableAccounts(const TSession &session, quint16 idTable);
    PhoneApi::Reply openAccount(const TSession &session, quint16 idTable, const QJsonObject &body);
    // The table when it is on the floor and the waiter may take it.
    std::optional<TTable> workableTable(const TSession &session, quint16 idTable,
                                        std::optional<PhoneApi::Reply> *refused);

    Database &m_db;
    std::unique_ptr<ServiceModel> m_model;
};

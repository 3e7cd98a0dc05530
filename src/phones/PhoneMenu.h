#pragma once

#include "phones/PhoneApi.h"

#include <optional>

class Database;

// The menu, for a waiter logged in: only what is available.
//   GET  /api/menu                   the categories
//   GET  /api/menu/{category}        its articles, and which have a picture
//   GET  /api/articles/{id}/picture  at most 160 px, PNG or JPEG; 404 without one
class PhoneMenu final
{
    Q_DISABLE_COPY_MOVE(PhoneMenu)

public:
    explicit PhoneMenu(Database &db) : m_db(db) {}

    // The reply when the request is one of the routes above; nothing otherwise.
    std::optional<PhoneApi::Reply> route(const PhoneApi::Request &request);

    static const QList<SqlStatement> &statements();

private:
    PhoneApi::Reply menu();
    PhoneApi::Reply menuCategory(quint16 idCategory);
    PhoneApi::Reply picture(quint16 idArticle);

    Database &m_db;
};

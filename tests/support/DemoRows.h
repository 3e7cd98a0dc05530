#pragma once

#include "data/Money.h"

#include <QString>

class Database;

// Rows the tests add to the demo database, written through the program's
// query layer. Demo users: admin is 1, maria 2, jose 3; client 1 is the
// general public.
namespace DemoRows {

// The id of the table or article with that description; 0 when there is none.
quint16 tableId(Database &db, const QString &description);
quint16 articleId(Database &db, const QString &description);

// An account as a waiter opens it; what is left out is what the database
// gives a new account. (Every member has an initializer, so that a
// designated initializer may leave any of them out without a warning.)
struct Account
{
    QString table = QStringLiteral("Mesa 1"); // its description
    QString alias = QStringLiteral("cliente 1");
    quint16 idUser = 2; // maria
    Money discount{};   // a fraction: 0.15 is 15 %
    quint16 idClient = 1;
    QString service{};
    int persons = 1;
    bool isOpen = true;
};
qint32 openAccount(Database &db, const Account &account = {});

// An item of an account; its amount is quantity times price, as the program
// stores it.
struct Item
{
    qint32 idAccount = 0;
    quint16 idArticle = 0;
    Money qty = Money::fromInt(1);
    Money price{};
    QString note{};
    bool isBar = false;
    // the kitchen or bar request that sent it; 0 while unsent
    qint32 idKitchen = 0;
    qint32 idBar = 0;
};
qint32 addItem(Database &db, const Item &item);

// A station row with nothing but its name and code (no printers).
quint16 addStation(Database &db, const QString &name, const QString &code);

} // namespace DemoRows

#pragma once

#include "data/Money.h"
#include "data/Row.h"

#include <QDateTime>
#include <QString>

// The records of accounts, payments and requests built from database rows.
// Plain copies of column values: nothing is written back through them. Each
// has a text form for the log; texts go in unescaped, so the lines are JSON
// only as long as the texts hold no double quote. Money is written with two
// decimals there, and stays at four in the fields.

// One line of an account.
class TAccountItem final
{
public:
    qint32 id = 0; // 0 for an item not yet stored
    qint32 idAccount = 0;
    Money qty;
    quint16 idArticle = 0;
    QString article;
    Money price;
    Money amount;
    QString note;
    bool isBar = false;
    qint32 idKitchen = 0; // 0 while unsent
    qint32 idBar = 0;     // 0 while unsent

    TAccountItem() = default;
    TAccountItem(qint32 id, qint32 idAccount, Money qty, quint16 idArticle, const QString &article, Money price,
                 Money amount, const QString &note, bool isBar, qint32 idKitchen, qint32 idBar);
    // The lines of closed accounts and tickets.
    TAccountItem(Money qty, const QString &article, Money price, Money amount);

    // "SELECT ai.id, ai.qty, ai.id_article, a.description, ai.price, ai.amount,
    // ai.note, ai.isBar, COALESCE(ai.id_kitchen, ai.id_bar, 0) ..." (the shown
    // account): the last column is both request ids.
    static TAccountItem fromShownAccountRow(const TArrayOfVariant &row, qint32 idAccount);
    // "SELECT i.id, i.qty, i.id_article, a.description, i.price, i.amount,
    // i.note, i.isBar, COALESCE(i.id_kitchen, 0), COALESCE(i.id_bar, 0) ..."
    // (the destination of a split).
    static TAccountItem fromSplitRow(const TArrayOfVariant &row, qint32 idAccount);
    // "SELECT qty, article, price, amount FROM p_getItemsAccount_lite(...)"
    static TAccountItem fromLiteRow(const TArrayOfVariant &row);

    QString toString() const;
};

// An account as an entry of a list of aliases.
class TAccountLite final
{
public:
    qint32 id = 0;
    QString aliasName;

    TAccountLite() = default;
    TAccountLite(qint32 id, const QString &aliasName);

    QString toString() const;
};

// An account. dateClose is null while the account is open (the database's
// zero date) and is then written as 30/12/1899 12:00 a. m.
class TAccount final
{
public:
    qint32 id = 0;
    quint16 idTable = 0;
    QString table;
    quint16 idClient = 0;
    QString client;
    QString aliasName;
    QString service;
    quint8 persons = 0;
    QDateTime dateOpen;
    QDateTime dateClose;
    bool isOpen = false;
    Money subtotal;
    Money discount; // a fraction: 0.15 is 15 %
    Money discountAmount;
    Money total;
    Money totalWaysPay;
    Money change;
    QString user;
    QString userCashed;

    TAccount() = default;
    // Note the order: service before aliasName.
    TAccount(qint32 id, quint16 idTable, const QString &table, quint16 idClient, const QString &client,
             const QString &service, const QString &aliasName, quint8 persons, const QDateTime &dateOpen,
             const QDateTime &dateClose, bool isOpen, Money subtotal, Money discount, Money discountAmount, Money total,
             Money totalWaysPay, Money change, const QString &user, const QString &userCashed);
    // The accounts of the selected table.
    TAccount(qint32 id, const QString &aliasName);
    // The shown account.
    TAccount(qint32 id, quint16 idClient, const QString &service, const QString &aliasName, quint8 persons,
             const QDateTime &dateOpen, const QString &user, Money subtotal, Money discount, Money discountAmount,
             Money total);

    // "SELECT id, aliasName FROM accounts WHERE isOpen AND id_table = ..."
    static TAccount fromAliasRow(const TArrayOfVariant &row);
    // "SELECT a.id, a.id_client, a.service, a.aliasName, a.persons,
    // a.dateOpen, u.userName, a.subtotal, a.discount, a.discountAmount,
    // a.total ..."
    static TAccount fromShownAccountRow(const TArrayOfVariant &row);
    // The accounts history: the nineteen columns in the order of the full
    // constructor, the close date of an open account as 1899-12-30.
    static TAccount fromHistoryRow(const TArrayOfVariant &row);

    QString toString() const;
    // "TAccount(A)": the accounts of the selected table.
    QString toStringA() const;
    // "TAccount(B)": the shown account.
    QString toStringB() const;
};

// One payment line.
class TPay final
{
public:
    qint32 id = 0; // a running number while charging
    qint32 idAccount = 0;
    quint16 idWayPay = 0;
    QString description;
    Money amount; // toward the account, change included
    bool isReturnChange = false;
    Money tip; // on top of the amount: never a sale

    TPay() = default;
    TPay(qint32 id, qint32 idAccount, quint16 idWayPay, const QString &description, Money amount, bool isReturnChange,
         Money tip = {});
    // Payments of closed accounts and tickets.
    TPay(const QString &description, Money amount, Money tip = {});

    // (description, amount, tip): the payments of an account in the history
    // and on the ticket.
    static TPay fromLiteRow(const TArrayOfVariant &row);

    QString toString() const;
};

// A kitchen or bar request.
class TRequest final
{
public:
    qint32 id = 0;
    qint32 idAccount = 0;
    QDateTime dateCreated;
    QString tableName;
    quint8 persons = 0;
    QString service;
    QString userName;    // who sent it
    QString stationName; // where from
    bool isCanceled = false;

    TRequest() = default;
    TRequest(qint32 id, qint32 idAccount, const QDateTime &dateCreated, const QString &tableName, quint8 persons,
             const QString &service, const QString &userName, const QString &stationName, bool isCanceled);

    // The request history: "SELECT k.id, k.id_account, k.dateCreated,
    // t.description, a.persons, a.service, u.userName, COALESCE(s.name, ''),
    // k.isCanceled ..."
    static TRequest fromHistoryRow(const TArrayOfVariant &row);
    // The request ticket: "SELECT r.id, r.id_account, r.dateCreated,
    // t.description, a.persons, a.service, u.userName, r.isCanceled ...";
    // the station name is read apart and stays empty here.
    static TRequest fromTicketRow(const TArrayOfVariant &row);

    QString toString() const;
};

// A line of a request.
class TRequestItem final
{
public:
    Money qty;
    QString article;
    QString note;

    TRequestItem() = default;
    TRequestItem(Money qty, const QString &article, const QString &note);

    // "SELECT ai.qty, a.description, ai.note FROM kitchen_items ..." (or bar_items)
    static TRequestItem fromRow(const TArrayOfVariant &row);

    QString toString() const;
};

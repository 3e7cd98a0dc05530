#pragma once

#include "data/Row.h"

#include <QString>
#include <QStringView>

// The master-data records needed before their editors: users (login and the
// user filters), tables (the floor plan) and ways of pay (charging). Plain
// copies of column values, with text forms for the log.

class TUser final
{
public:
    qint32 id = 0;
    QString username;
    QString namefull;
    QString phone;
    bool isAdmin = false;
    bool isEditPriceArticleOfAccount = false;
    bool isDelArticleOfAccount = false;
    bool isCancelAccounts = false;
    bool isCashier = false;
    bool isAuthorized = false;
    QString pass; // never filled: passwords are not read back

    TUser() = default;
    TUser(qint32 id, const QString &username, const QString &namefull, const QString &phone, bool isAdmin,
          bool isEditPriceArticleOfAccount, bool isDelArticleOfAccount, bool isCancelAccounts, bool isCashier,
          bool isAuthorized, const QString &pass);
    // Lists of user names: every other field false or empty.
    TUser(qint32 id, const QString &username);

    // "SELECT id, username FROM users ..." (login, user filters, drop-downs).
    static TUser fromLoginRow(const TArrayOfVariant &row);
    // "SELECT id, username, namefull, phone, isAuthorized FROM users ..." (the
    // users editor); the permissions come from the permissions JSON apart.
    static TUser fromEditorRow(const TArrayOfVariant &row);

    // The permissions string of the permissions JSON: each of its first five
    // characters that is "1" grants, in order, administrator, modify prices,
    // remove items, cancel accounts and charge accounts; anything else denies.
    void setPermissions(QStringView flags);
    QString permissions() const;

    QString toString() const;
    // "TUserLite": for records built with the short constructor.
    QString toShortString() const;
};

class TTable final
{
public:
    quint16 id = 0;
    QString description;
    bool isFree = false;
    bool isAvailable = false;
    bool isDeleted = false;
    qint32 x = 0;
    qint32 y = 0;
    quint16 idUserAsigned = 0; // 0 when no user is assigned
    QString userAsigned;

    TTable() = default;
    TTable(quint16 id, const QString &description, bool isFree, bool isAvailable, bool isDeleted, qint32 x, qint32 y,
           quint16 idUserAsigned, const QString &userAsigned);
    // The tables editor.
    TTable(quint16 id, const QString &description, bool isAvailable, quint16 idUserAsigned);

    // The floor plan: "SELECT t.id, t.description, t.isFree, t.x, t.y,
    // COALESCE(t.id_userAsigned, 0), COALESCE(u.userName, '') ... WHERE NOT
    // t.isDeleted AND t.isAvailable": every table listed is available.
    static TTable fromFloorRow(const TArrayOfVariant &row);
    // The tables editor: "SELECT id, description, isAvailable,
    // COALESCE(id_userAsigned, 0) FROM tables ...".
    static TTable fromEditorRow(const TArrayOfVariant &row);

    QString toString() const;
    // The keys of the tables editor: id, description, isAvailable, idUserAsigned.
    QString toShortString() const;
};

class TWayPay final
{
public:
    quint16 id = 0;
    QString description;
    bool isReturnChange = false; // paying with it can give change
    bool isDeleted = false;

    TWayPay() = default;
    TWayPay(quint16 id, const QString &description, bool isReturnChange, bool isDeleted);

    // "SELECT id, description, isReturnChange FROM waysPay WHERE NOT isDeleted ...".
    static TWayPay fromRow(const TArrayOfVariant &row);

    QString toString() const;
};

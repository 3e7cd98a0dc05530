#pragma once

#include "data/Audit.h"
#include "data/Permissions.h"

#include <QString>

// TSession: who is logged in on this station, what the user may do, and which
// station this is. One instance lives for the whole run; every view reads it.
struct TSession
{
    QString processorId;
    quint16 idUser = 0;
    quint16 lastUserId = 0;
    QString userName;
    bool isAdmin = false;
    bool isEditPriceArticleOfAccount = false;
    bool isDelArticleOfAccount = false;
    bool isCancelAccounts = false;
    bool isCashier = false;
    quint16 idPc = 0;
    QString stationCode;
    bool isThisServer = false;
    bool isTouch = false;
    bool isScrollWidthed = false;

    // This user on this station, as the audit trail names who acted.
    Audit::Actor actor(const QString &reason = QString()) const { return {idUser, idPc, reason}; }

    Permissions permissions() const
    {
        return {isAdmin, isEditPriceArticleOfAccount, isDelArticleOfAccount, isCancelAccounts, isCashier};
    }

    void setPermissions(const Permissions &p)
    {
        isAdmin = p.isAdmin;
        isEditPriceArticleOfAccount = p.isEditPriceArticleOfAccount;
        isDelArticleOfAccount = p.isDelArticleOfAccount;
        isCancelAccounts = p.isCancelAccounts;
        isCashier = p.isCashier;
    }

    // Logging out remembers the user for the login page and clears the user
    // and the permissions; the station stays as it is.
    void logOut()
    {
        lastUserId = idUser;
        idUser = 0;
        userName.clear();
        setPermissions({});
    }
};

#pragma once

#include "data/MasterRecords.h"

#include <QDate>
#include <QList>
#include <QObject>

class QBoxLayout;
class QComboBox;
class QDateEdit;
class QLabel;
class QWidget;

// The filters along the top of the histories ("Cuentas", "Cocina", "Bar"):
// "Desde" and "Hasta" days and the "Usuario" list. An administrator may list
// everybody ("Todos") or one user; anybody else sees only his own rows and
// has no list to choose from. Named after the history they filter:
// DtFirst<name>, DtLast<name>, LbUsers<name>, CbUsers<name>.
class DaysUserFilter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DaysUserFilter)

public:
    // Makes the controls in parent and puts them on strip.
    DaysUserFilter(const QString &name, QWidget *parent, QBoxLayout *strip);

    // Today for both days and the users after "Todos" (the filter's signal
    // is not sent): an administrator on "Todos", anybody else on his own name.
    void reset(const QList<TUser> &users, bool isAdmin, quint16 idUser);
    QDate first() const;
    QDate last() const;
    // 0 for everybody; a user who is not an administrator is always himself.
    quint16 idUser() const;
    // The users behind the list, after "Todos".
    const QList<TUser> &users() const { return m_users; }

    QDateEdit *DtFirst = nullptr;
    QDateEdit *DtLast = nullptr;
    QLabel *LbUsers = nullptr;
    QComboBox *CbUsers = nullptr;

signals:
    // A day or the user changed: the history loads again.
    void changed();

private:
    QList<TUser> m_users;
    bool m_isAdmin = false;
    quint16 m_idUser = 0;
};

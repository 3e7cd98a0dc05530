#pragma once

#include <QObject>
#include <QPointer>

class AccountSection;
class Database;
class Messages;
class QWidget;
class ServiceModel;
class TFrChargeAccount;
class TFrDivAccount;
struct TSession;

// What the shown account's checkout buttons open: "Cobrar" (the charge
// window) and "Dividir" (the split window). The windows are made when first
// needed, over the main window, and the account section shows the table again
// after them.
class Checkout final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Checkout)

public:
    Checkout(Database &db, TSession &session, Messages &messages, ServiceModel &service, AccountSection &account,
             QWidget *window, QObject *parent = nullptr);
    ~Checkout() override;

    // "Cobrar": the shown account, read again, in the charge window. Only
    // administrators and cashiers charge.
    void charge();

    TFrChargeAccount *chargeWindow();

    // "Dividir": the shown account, read again, in the split window; after
    // "Aceptar" the account section shows the source again, and the new
    // account, when one was made, in its selector.
    void divide();

    TFrDivAccount *divideWindow();

private:
    // Reads the table again and tells whether the shown account is still open.
    bool isShownAccountOpen();

    Database &m_db;
    TSession &m_session;
    Messages &m_messages;
    ServiceModel &m_service;
    AccountSection &m_account;
    QWidget *m_window;
    QPointer<TFrChargeAccount> m_charge;
    QPointer<TFrDivAccount> m_divide;
};

/*
 * Opens the charge and split windows for the account on display and brings the account section up
 * to date afterwards. Both paths start with isShownAccountOpen, which reloads the table, so the
 * windows get current figures. ServiceModel holds the chosen account that these steps share; the
 * windows report back through signals connected once, when each is created.
 */
#include "checkout/Checkout.h"

#include "checkout/Drawer.h"
#include "checkout/UnChargeAccount.h"
#include "checkout/UnDivAccount.h"
#include "data/AccountLock.h"
#include "data/Messages.h"
#include "data/Session.h"
#include "floor/ServiceModel.h"
#include "ordering/AccountSection.h"

using namespace Qt::StringLiterals;

// The references are kept, so the objects passed in must outlive this one.
Checkout::Checkout(Database &db, TSession &session, Messages &messages, ServiceModel &service, AccountSection &account,
                   QWidget *window, QObject *parent)
    : QObject(parent), m_db(db), m_session(session), m_messages(messages), m_service(service), m_account(account),
      m_window(window)
{
    setObjectName(u"Checkout"_s);
}

Checkout::~Checkout() = default;

bool Checkout::isShownAccountOpen()
{
    // Remembered before the reload, which may leave another account chosen; a different id
    // afterwards means this one is no longer open.
    const qint32 idAccount = m_service.idAccount();
    if (idAccount == 0)
        return false;
    m_account.loadAccountsOfTableSelected();
    if (m_service.idAccount() == idAccount)
        return true;
    m_messages.showWarning(u"Cuenta"_s, kAccountNotOpen);
    return false;
}

void Checkout::charge()
{
    if (!m_session.isAdmin && !m_session.isCashier)
        return;
    // the total charged is the one stored now, shown again behind the window
    if (!isShownAccountOpen())
        return;
    TFrChargeAccount *window = chargeWindow();
    // Has to follow the reload: this total is the one chargeAccount later compares with the stored
    // one.
    window->setAccount(m_service.idAccount(), m_service.account().total);
    window->exec();
}

TFrChargeAccount *Checkout::chargeWindow()
{
    // The QPointer turns null if the window is destroyed, and then it is built and connected
    // again.
    if (!m_charge) {
        m_charge = new TFrChargeAccount(
            m_db, m_session, m_messages, [this](qint32 idAccount) { m_account.printAccount(idAccount); }, m_window);
        connect(m_charge, &TFrChargeAccount::accountClosed, this, [this] {
            // Cleared before the reload, so that the closed account is not still the chosen one
            // when the table is read.
            m_service.setIdAccount(0);
            m_account.loadAccountsOfTableSelected();
        });
        connect(m_charge, &TFrChargeAccount::accountChanged, this, [this] { m_account.loadAccountsOfTableSelected(); });
        connect(m_charge, &TFrChargeAccount::cashTaken, this, [this] {
            // a station without a drawer port has no drawer the program opens
            if (Drawer::kick(m_db, m_account.printing(), m_session.idPc) == Drawer::Kick::Failed)
                m_messages.showWarning(u"Cobrar cuenta"_s, Drawer::message(Drawer::Kick::Failed));
        });
    }
    return m_charge;
}

void Checkout::divide()
{
    // the split starts from the items stored now, shown again behind the window
    if (!isShownAccountOpen())
        return;
    // Kept in a local because the window's signals reload the table while exec runs, and the
    // chosen account may change by then.
    const qint32 idSource = m_service.idAccount();
    TFrDivAccount *window = divideWindow();
    window->setAccount(m_service.idTable(), m_service.tableDescription(), m_service.tableIsFree(), idSource,
                       m_service.account().aliasName, m_service.accounts());
    if (window->exec() != QDialog::Accepted)
        return;
    // The source is chosen again before the reload, so the list is read with it as the current
    // account.
    if (window->outcome().created) {
        // the source stays shown; the selector lists the new account
        m_service.setIdAccount(idSource);
        m_account.loadAccountsOfTableSelected();
    } else {
        m_account.CbAccountsOfTableChange();
    }
}

TFrDivAccount *Checkout::divideWindow()
{
    if (!m_divide) {
        m_divide = new TFrDivAccount(m_db, m_session, m_messages, m_window);
        connect(m_divide, &TFrDivAccount::accountChanged, this, [this] { m_account.loadAccountsOfTableSelected(); });
        connect(m_divide, &TFrDivAccount::accountClosed, this, [this] { m_account.loadAccountsOfTableSelected(); });
    }
    return m_divide;
}

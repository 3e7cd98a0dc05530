#pragma once

#include "checkout/Charge.h"
#include "data/MasterRecords.h"

#include <QDialog>

#include <functional>

class Database;
class Grid;
class Messages;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QWidget;
struct TSession;

// TFrChargeAccount, "Cobrar cuenta": the cashier gathers pay lines against
// the shown account's total on the first page, "Cobrar" closes the account
// (Charge::chargeAccount) and the second page shows the change, with the
// ticket to print. The window only shows a Charge::Payment and asks the core.
class TFrChargeAccount final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrChargeAccount)

public:
    // print: prints the account ticket of an account id ("Imprimir").
    TFrChargeAccount(Database &db, const TSession &session, Messages &messages, std::function<void(qint32)> print,
                     QWidget *parent = nullptr);

    // The account to charge and its total as the cashier sees it.
    void setAccount(qint32 idAccount, Money total);
    const Charge::Payment &payment() const { return m_payment; }
    // Set once the account has been closed here, until the window closes.
    bool isCharged() const { return m_charged; }

    void FormShow();
    void CbWaysPayChange();
    void EdAmountChange();
    void BtnTipClick(int percent);
    void BtnAddPayClick();
    void BtnDelPayClick();
    void BtnOkClick();
    void BtnPrintClick();
    void BtnExitClick();
    void BtnCancelClick();

    QStackedWidget *PcChargeAccount = nullptr;
    QWidget *TsPays = nullptr;
    QLabel *PnTotal = nullptr;
    QComboBox *CbWaysPay = nullptr;
    QLineEdit *EdAmount = nullptr;
    // the line's tip, typed or one of Charge::kTipPercents of what is due
    QLineEdit *EdTip = nullptr;
    QList<QToolButton *> BtnTips;
    QToolButton *BtnAddPay = nullptr;
    QGroupBox *GbPays = nullptr;
    QToolButton *BtnDelPay = nullptr;
    Grid *SgPays = nullptr;
    QLabel *SbPays = nullptr;
    // Shown instead of the ways of pay when there is none.
    QLabel *LbNoWaysPay = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;
    QWidget *TsChange = nullptr;
    QLabel *LbTotal = nullptr;
    QLabel *LbTotalPays = nullptr;
    QLabel *LbChange = nullptr;
    QLabel *LbTips = nullptr;
    QPushButton *BtnPrint = nullptr;
    QPushButton *BtnExit = nullptr;

signals:
    // The account left the table's open ones (charged here, or found charged
    // or cancelled elsewhere): the table is to be shown without it.
    void accountClosed();
    // Another station changed the account's items: it is to be shown again.
    void accountChanged();
    // The account was charged here and a line was paid in cash: the
    // station's drawer is to open.
    void cashTaken();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void loadPays();
    void showTotal();
    void popup(const QString &message);

    Database &m_db;
    const TSession &m_session;
    Messages &m_messages;
    std::function<void(qint32)> m_print;
    Charge::Payment m_payment;
    QList<TWayPay> m_waysPay; // parallel to the items of CbWaysPay
    bool m_selectLast = false;
    bool m_charged = false;
};

#pragma once

#include "checkout/Split.h"

#include <QDialog>
#include <QPointer>

class Database;
class Grid;
class Messages;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;
class TFrDivAccountQty;
struct TSession;

// TFrDivAccount, "Dividir cuenta": the shown account's items on the left
// ("Origen"), the chosen destination's on the right ("Destino": a new account
// or another open account of the table). The arrows move a quantity of the
// selected row across (asked in TFrDivAccountQty); "Aceptar" stores the split
// (Split::apply). The window only shows a Split::Moves and asks the core.
class TFrDivAccount final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrDivAccount)

public:
    TFrDivAccount(Database &db, const TSession &session, Messages &messages, QWidget *parent = nullptr);

    // The shown account and its table as the main window has them, before
    // showing.
    void setAccount(quint16 idTable, const QString &tableDescription, bool tableIsFree, qint32 idAccount,
                    const QString &aliasName, const QList<TAccount> &accountsOfTable);
    const Split::Moves &moves() const { return m_moves; }
    // What "Aceptar" stored, after an accepted showing.
    const Split::Outcome &outcome() const { return m_outcome; }
    TFrDivAccountQty *qtyDialog();

    void FormShow();
    void CbAccountsDestinationChange();
    void BtnToDestinationClick();
    void BtnToSourceClick();
    void BtnOkClick();
    void BtnCancelClick();

    QLabel *PnTableSelected = nullptr;
    QGroupBox *GbSource = nullptr;
    QLabel *PnAliasNameSource = nullptr;
    Grid *SgSource = nullptr;
    QFrame *SbSource = nullptr;
    QLabel *SbSourceCount = nullptr; // panel 0
    QLabel *SbSourceSum = nullptr;   // panel 1
    QToolButton *BtnToDestination = nullptr;
    QToolButton *BtnToSource = nullptr;
    QGroupBox *GbDestination = nullptr;
    QWidget *PnTableSelected2 = nullptr;
    QComboBox *CbAccountsDestination = nullptr;
    Grid *SgDestination = nullptr;
    QFrame *SbDestination = nullptr;
    QLabel *SbDestinationCount = nullptr;
    QLabel *SbDestinationSum = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

signals:
    // Another station changed either account: the shown one is to be read again.
    void accountChanged();
    // Either account was charged or cancelled elsewhere: the table is to be shown again.
    void accountClosed();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void moveSelected(Split::Side from, Grid *grid);
    void showLines();

    Database &m_db;
    const TSession &m_session;
    Messages &m_messages;
    QPointer<TFrDivAccountQty> m_qtyDialog;

    quint16 m_idTable = 0;
    QString m_tableDescription;
    bool m_tableIsFree = false;
    qint32 m_idSource = 0;
    QString m_aliasSource;
    QList<TAccount> m_accountsOfTable;

    QList<TAccountItem> m_sourceItems;  // as read when the window showed
    QList<TAccountLite> m_destinations; // behind CbAccountsDestination; entry 0 is the new account
    Split::Moves m_moves;
    Split::Outcome m_outcome;
};

#pragma once

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSplitter;
class QTabWidget;

// TabAccountOpen, "Cuenta y menú": on the left the open account of the
// selected table (its selector row, header, client and items), on the right
// the menu. "Ninguna mesa seleccionada" shows behind them while they are
// hidden.
class AccountOpenPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccountOpenPage)

public:
    explicit AccountOpenPage(QWidget *parent = nullptr);

    QLabel *LbAnyAccount = nullptr;
    QSplitter *SpAccountOpen = nullptr;
    QGroupBox *GbAccountOpen = nullptr;
    QTabWidget *PcAccountOpen = nullptr;
    QWidget *TsAccountOpen = nullptr;
    QWidget *TsClientOpen = nullptr;
    // selector row
    QWidget *PnTableSelected = nullptr;
    QPushButton *BtnTableSelected = nullptr;
    QComboBox *CbAccountsOfTable = nullptr;
    QPushButton *BtnAddAccount = nullptr;
    // header
    QWidget *PnAccountHeader = nullptr;
    QPushButton *BtnEditAccount = nullptr;
    QPushButton *BtnDelAccountOpen = nullptr;
    // items and menu
    QWidget *PnItemsOpen = nullptr;
    QWidget *PnMenu = nullptr;

    // The table button: the table's description on its free or occupied colour.
    void showTable(const QString &description, bool isFree);
    // Whether a table is selected (the account group and the menu show).
    void setTableShown(bool shown);
    // Whether the table has open accounts (the client tab, the header, the
    // items and the menu show; otherwise only the selector row).
    void setAccountsShown(bool shown);

protected:
    void resizeEvent(QResizeEvent *event) override;
};

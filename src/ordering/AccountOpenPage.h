#pragma once

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class Grid;
class TAccount;
class TAccountItem;
namespace AccountView {
struct Buttons;
}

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
    QLabel *LbIdOpen = nullptr;
    QLabel *LbClientOpen = nullptr;
    QLabel *LbDiscountOpen = nullptr;
    QLabel *LbPersonsOpen = nullptr;
    QLabel *LbServiceOpen = nullptr;
    QLabel *LbDateOpenOpen = nullptr;
    QLabel *LbUserOpen = nullptr;
    QPushButton *BtnEditAccount = nullptr;
    QPushButton *BtnDelAccountOpen = nullptr;
    // client tab
    QLabel *LbClient = nullptr;
    QLabel *LbStreetAndNumber = nullptr;
    QLabel *LbCross1 = nullptr;
    QLabel *LbCross2 = nullptr;
    QLabel *LbSuburb = nullptr;
    QLabel *LbPhone = nullptr;
    QPushButton *BtnFindClient = nullptr;
    // items, totals and the account's buttons
    QWidget *PnItemsOpen = nullptr;
    Grid *SgItemsOpen = nullptr;
    QWidget *PnTotalsOpen = nullptr;
    QLabel *LbSubtotalOpen = nullptr;
    QLabel *LbDiscountAmountOpen = nullptr;
    QLabel *LbTotalOpen = nullptr;
    // the quantity the next tap on an article adds ("3" then the article:
    // 3 of it); empty adds 1
    QLineEdit *EdTapQty = nullptr;
    QLabel *LbTapQty = nullptr; // "×"
    QPushButton *BtnNote = nullptr;
    QPushButton *BtnEditQty = nullptr;
    QPushButton *BtnDelItem = nullptr;
    QPushButton *BtnRequest = nullptr;
    QPushButton *BtnDivAccount = nullptr;
    QPushButton *BtnPrintAccountOpen = nullptr;
    QPushButton *BtnChargeAccount = nullptr;
    // the menu
    QWidget *PnMenu = nullptr;

    // The header and the totals of the shown account.
    void showAccount(const TAccount &account);
    // The client tab (and the header's client).
    void showClient(const QStringList &clientColumns);
    // The items grid, with the row of selectedItem selected when it is there.
    void showItems(const QList<TAccountItem> &items, qint32 selectedItem);
    // The grid row's item, or -1 when no item row is selected.
    int selectedItemIndex() const;
    void showButtons(const AccountView::Buttons &buttons);
    // Puts the menu widget in its place.
    void setMenu(QWidget *menu);

    // The table button: the table's description on its free or occupied colour.
    void showTable(const QString &description, bool isFree);
    // Whether a table is selected (the account group and the menu show).
    void setTableShown(bool shown);
    // Whether the table has open accounts (the client tab, the header, the
    // items and the menu show; otherwise only the selector row).
    void setAccountsShown(bool shown);

    // The account's share of the page: room for the items grid to show
    // whole names (kAccountWidth), half of a wider page, and never less than
    // kMenuWidth left for the menu.
    static constexpr int kAccountWidth = 660;
    static constexpr int kMenuWidth = 364;
    static int accountWidthFor(int pageWidth);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_splitterMoved = false; // the waiter chose the shares himself
};

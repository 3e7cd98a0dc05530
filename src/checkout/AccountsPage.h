#pragma once

#include <QWidget>

class DaysUserFilter;
class Grid;
class PagedGrid;
class QBoxLayout;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class TAccount;
class TAccountItem;
class TPay;
namespace AccountsHistory {
class Model;
}

// TabAccounts, "Cuentas": the filters and buttons along the top, the grid of
// accounts on the left, the selected account's items, totals and payments on
// the right.
class AccountsPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccountsPage)

public:
    explicit AccountsPage(QWidget *parent = nullptr);

    // The grid shows the model's rows, with the history's colours.
    void setModel(AccountsHistory::Model *model);
    // The row of the grid's current index, -1 when none.
    int selectedRow() const;

    // The selected account's totals, lines and, when closed, payments; the
    // totals salmon while it is open.
    void showAccount(const TAccount &account, const QList<TAccountItem> &items, const QList<TPay> &pays);

    QWidget *PnAccountsTop = nullptr;
    DaysUserFilter *Filter = nullptr; // its controls below
    QDateEdit *DtFirstAccounts = nullptr;
    QDateEdit *DtLastAccounts = nullptr;
    QLabel *LbUsersAccounts = nullptr;
    QComboBox *CbUsersAccounts = nullptr;
    QToolButton *BtnReopenAccount = nullptr;
    QToolButton *BtnShowAccount = nullptr;
    QWidget *PnBtnsPrintDelAccount = nullptr;
    QToolButton *BtnDelAccount = nullptr;
    QToolButton *BtnPrintAccount = nullptr;
    PagedGrid *SgAccounts = nullptr;
    QWidget *PnItemsAndPays = nullptr;
    QGroupBox *GbAccount = nullptr;
    Grid *SgItems = nullptr;
    QWidget *PnTotals = nullptr;
    QLabel *LbSubtotalClosed = nullptr;
    QLabel *LbDiscountAmountClosed = nullptr;
    QLabel *LbTotalClosed = nullptr;
    QGroupBox *GbPays = nullptr;
    Grid *SgPays = nullptr;
    QLabel *SbPays[2] = {};

    // Narrower than this, the selected account's panel goes under the list
    // (its items beside its payments): the list's eleven columns need the
    // whole width of a 1024-pixel screen.
    static constexpr int kSideBySideWidth = 1280;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool sideBySide);

    QBoxLayout *m_body = nullptr;
    QBoxLayout *m_itemsAndPays = nullptr;
    bool m_sideBySide = true;
};

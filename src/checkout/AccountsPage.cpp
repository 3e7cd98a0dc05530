/*
 * Builds the widgets of the accounts list and of the detail panel, and fills them from values
 * handed in; it runs no query and connects no button. The constructor creates the widgets once and
 * ends in arrange(), which resizeEvent() calls again as the width changes. The grid draws its rows
 * from the model given to setModel(), while the detail panel holds plain text that stays until the
 * next showAccount(). The caller therefore keeps the two in step: it takes selectedRow(), looks
 * the account up and passes it back with its lines and payments.
 */
#include "checkout/AccountsPage.h"

#include "checkout/AccountsHistory.h"
#include "data/Formats.h"
#include "data/Records.h"
#include "widgets/DaysUserFilter.h"
#include "widgets/Grid.h"
#include "widgets/PagedGrid.h"
#include "widgets/WindowLook.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using AccountsHistory::Model;

namespace {

// Used for the selected open row and for the totals panel alike, so the two match on screen.
const QColor kSalmon(0xFA, 0x80, 0x72);
const QColor kLightGreen(0x90, 0xEE, 0x90);
const QColor kLavenderBlush(0xFF, 0xF0, 0xF5);
const QColor kHoneydew(0xF0, 0xFF, 0xF0);

QLabel *amount(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

AccountsPage::AccountsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"TabAccounts"_s);

    PnAccountsTop = new QWidget(this);
    PnAccountsTop->setObjectName(u"PnAccountsTop"_s);
    BtnReopenAccount = speedButton(u"BtnReopenAccount"_s, u"Reabrir"_s, u"Reabrir cuenta"_s, PnAccountsTop);
    BtnShowAccount = speedButton(u"BtnShowAccount"_s, u"Mostrar"_s, u"Mostrar cuenta"_s, PnAccountsTop);
    // Delete and print sit in a widget of their own so that both can be hidden at once when the
    // list is empty; the delete button is also shown or hidden by itself.
    PnBtnsPrintDelAccount = new QWidget(PnAccountsTop);
    PnBtnsPrintDelAccount->setObjectName(u"PnBtnsPrintDelAccount"_s);
    BtnDelAccount = speedButton(u"BtnDelAccount"_s, u"Eliminar"_s, u"Eliminar cuenta"_s, PnBtnsPrintDelAccount);
    BtnPrintAccount = speedButton(u"BtnPrintAccount"_s, u"Imprimir"_s, u"Imprimir cuenta"_s, PnBtnsPrintDelAccount);
    auto *printDel = new QHBoxLayout(PnBtnsPrintDelAccount);
    printDel->setContentsMargins(0, 0, 0, 0);
    printDel->addWidget(BtnDelAccount);
    printDel->addWidget(BtnPrintAccount);

    auto *top = new QHBoxLayout(PnAccountsTop);
    top->setContentsMargins(4, 4, 4, 4);
    Filter = new DaysUserFilter(u"Accounts"_s, PnAccountsTop, top);
    // These four point at the filter's own controls; they are shortcuts, not further widgets.
    DtFirstAccounts = Filter->DtFirst;
    DtLastAccounts = Filter->DtLast;
    LbUsersAccounts = Filter->LbUsers;
    CbUsersAccounts = Filter->CbUsers;
    top->addStretch();
    top->addWidget(BtnReopenAccount);
    top->addWidget(BtnShowAccount);
    top->addWidget(PnBtnsPrintDelAccount);

    SgAccounts = new PagedGrid(this);
    SgAccounts->setObjectName(u"SgAccounts"_s);
    // open accounts salmon when selected and lavender blush otherwise,
    // closed ones light green and honeydew; the open mark in "Abierta"
    SgAccounts->setRowColour([](const QModelIndex &index, bool selected) {
        // The colour is asked of the model through a role, as the "Abierta" column has no text to
        // go by.
        const bool isOpen = index.data(Model::IsOpenRole).toBool();
        return selected ? (isOpen ? kSalmon : kLightGreen) : (isOpen ? kLavenderBlush : kHoneydew);
    });
    SgAccounts->setMarkColumn(Model::IsOpen, Model::IsOpenRole, notePicture());

    PnItemsAndPays = new QWidget(this);
    PnItemsAndPays->setObjectName(u"PnItemsAndPays"_s);
    GbAccount = new QGroupBox(u"Cuenta seleccionada"_s, PnItemsAndPays);
    GbAccount->setObjectName(u"GbAccount"_s);
    SgItems = new Grid({{u"Cant"_s, Grid::Kind::Number},
                        {u"Descripción"_s, Grid::Kind::Text},
                        {u"Precio"_s, Grid::Kind::Number},
                        {u"Importe"_s, Grid::Kind::Number}},
                       GbAccount);
    SgItems->setObjectName(u"SgItems"_s);
    SgItems->setStretchColumn(1);
    PnTotals = new QWidget(GbAccount);
    PnTotals->setObjectName(u"PnTotals"_s);
    // A plain child widget does not paint its own background by default; without this the colour
    // that showAccount() puts in the palette would not be seen.
    PnTotals->setAutoFillBackground(true);
    LbSubtotalClosed = amount(u"LbSubtotalClosed"_s, PnTotals);
    LbDiscountAmountClosed = amount(u"LbDiscountAmountClosed"_s, PnTotals);
    LbTotalClosed = amount(u"LbTotalClosed"_s, PnTotals);
    QFont totalFont(u"Segoe UI Semibold"_s);
    totalFont.setBold(true);
    totalFont.setPointSize(12);
    LbTotalClosed->setFont(totalFont);
    auto *totals = new QGridLayout(PnTotals);
    totals->setContentsMargins(4, 2, 4, 2);
    totals->setVerticalSpacing(0);
    const std::pair<QString, QLabel *> totalRows[] = {
        {u"subtotal"_s, LbSubtotalClosed}, {u"descuento"_s, LbDiscountAmountClosed}, {u"Total"_s, LbTotalClosed}};
    int row = 0;
    for (const auto &[caption, value] : totalRows) {
        totals->addWidget(new QLabel(caption, PnTotals), row, 0, Qt::AlignRight);
        totals->addWidget(value, row, 1);
        ++row;
    }
    // The caption column takes the spare width, which pushes the right-aligned captions up against
    // their amounts.
    totals->setColumnStretch(0, 1);
    auto *accountBox = new QVBoxLayout(GbAccount);
    accountBox->addWidget(SgItems, 1);
    accountBox->addWidget(PnTotals);

    GbPays = new QGroupBox(u"Forma de pago"_s, PnItemsAndPays);
    GbPays->setObjectName(u"GbPays"_s);
    SgPays = new Grid({{u"Descripción"_s, Grid::Kind::Text}, {u"Importe"_s, Grid::Kind::Number}}, GbPays);
    SgPays->setObjectName(u"SgPays"_s);
    SgPays->setStretchColumn(0);
    auto *statusBar = new QHBoxLayout;
    statusBar->setSpacing(2);
    for (int panel = 0; panel < 2; ++panel) {
        SbPays[panel] = new QLabel(GbPays);
        SbPays[panel]->setObjectName(u"SbPays%1"_s.arg(panel));
        SbPays[panel]->setFrameShape(QFrame::StyledPanel);
        SbPays[panel]->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // each panel half of the bar
        statusBar->addWidget(SbPays[panel], 1);
    }
    auto *paysBox = new QVBoxLayout(GbPays);
    paysBox->addWidget(SgPays);
    paysBox->addLayout(statusBar);

    m_itemsAndPays = new QVBoxLayout(PnItemsAndPays);
    m_itemsAndPays->setContentsMargins(0, 0, 0, 0);
    m_itemsAndPays->addWidget(GbAccount, 1);
    m_itemsAndPays->addWidget(GbPays);

    m_body = new QHBoxLayout;
    m_body->addWidget(SgAccounts, 1);
    m_body->addWidget(PnItemsAndPays);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PnAccountsTop);
    layout->addLayout(m_body, 1);
    // The member starts out true and arrange() returns at once when asked for the layout it
    // already has; without this line the call below would do nothing and the panel would start
    // without its fixed sizes.
    m_sideBySide = false;
    arrange(true);
}

void AccountsPage::resizeEvent(QResizeEvent *event)
{
    // At 1280 pixels the panel stands beside the list, at 1279 under it.
    arrange(width() >= kSideBySideWidth);
    QWidget::resizeEvent(event);
}

// Switches between the two layouts by turning the existing box layouts round; no widget is created
// or moved to another parent. Resizing that does not cross the threshold ends at the first check,
// so the sizes are set only on a real change.
void AccountsPage::arrange(bool sideBySide)
{
    if (sideBySide == m_sideBySide)
        return;
    m_sideBySide = sideBySide;
    // beside the list, 340 pixels wide; or under it, 300 high, the items on
    // the left and the payments on the right
    m_body->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // The inner layout runs across the outer one: stacked when the panel is a column, in a row
    // when it is a strip.
    m_itemsAndPays->setDirection(sideBySide ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // In the column the items take the spare height and the payments none; in the strip both have
    // stretch 1 and share the width.
    m_itemsAndPays->setStretchFactor(GbPays, sideBySide ? 0 : 1);
    if (sideBySide) {
        // A fixed size sets both the minimum and the maximum, so each branch must first release
        // both limits of the dimension the other one fixed. Left in place, the 300-pixel height
        // would still hold in the column, or the 340-pixel width in the strip.
        SgPays->setFixedHeight(110);
        PnItemsAndPays->setMinimumHeight(0);
        PnItemsAndPays->setMaximumHeight(QWIDGETSIZE_MAX);
        PnItemsAndPays->setFixedWidth(340);
    } else {
        SgPays->setMinimumHeight(0);
        SgPays->setMaximumHeight(QWIDGETSIZE_MAX);
        PnItemsAndPays->setMinimumWidth(0);
        PnItemsAndPays->setMaximumWidth(QWIDGETSIZE_MAX);
        PnItemsAndPays->setFixedHeight(300);
    }
}

void AccountsPage::setModel(Model *model)
{
    // A view gets a new selection model along with its model, so connections to selectionModel()
    // have to be made after this call.
    SgAccounts->setModel(model);
}

int AccountsPage::selectedRow() const
{
    const QModelIndex current = SgAccounts->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Replaces the whole content of the detail panel, so nothing of the account shown before remains.
// The amounts come from the account as given; nothing is added up here from the lines or payments.
void AccountsPage::showAccount(const TAccount &account, const QList<TAccountItem> &items, const QList<TPay> &pays)
{
    LbSubtotalClosed->setText(Formats::money(account.subtotal));
    LbDiscountAmountClosed->setText(Formats::money(shownDiscount(account.subtotal, account.total)));
    LbTotalClosed->setText(Formats::money(account.total));
    QPalette colours = PnTotals->palette();
    // For a closed account the colour is taken from the page, not from the panel, whose own
    // palette may still hold the salmon of the last open one.
    colours.setColor(QPalette::Window, account.isOpen ? kSalmon : palette().color(QPalette::Window));
    PnTotals->setPalette(colours);

    QList<QStringList> itemRows;
    for (const TAccountItem &item : items)
        itemRows.append(
            {Formats::quantity(item.qty), item.article, Formats::money(item.price), Formats::money(item.amount)});
    SgItems->setRows(itemRows);

    // An open account hides the payments box, yet the rows and sums below are still set, so the
    // box holds no old payments when it is shown again.
    GbPays->setVisible(!account.isOpen);
    QList<QStringList> payRows;
    for (const TPay &pay : pays)
        payRows.append({pay.description, Formats::money(pay.amount)});
    // Tips go in a second pass so that they follow all the payments. Two payments, 100 with a tip
    // of 10 and 50 without, give three rows: 100, 50, then "Propina" with 10.
    for (const TPay &pay : pays)
        if (!pay.tip.isZero())
            payRows.append({u"Propina "_s + pay.description, Formats::money(pay.tip)});
    SgPays->setRows(payRows);
    SbPays[0]->setText(u"Suma "_s + Formats::money(account.totalWaysPay));
    SbPays[1]->setText(u"Cambio "_s + Formats::money(account.change));
}

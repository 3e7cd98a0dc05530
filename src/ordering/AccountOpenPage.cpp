/*
 * Lays out an open account beside the menu in a splitter and displays the account data handed to
 * it. The constructor creates the widgets once; later calls replace texts, rows and visibility,
 * and nothing here reads the database or connects a button to an action. setTableShown switches
 * between the centred notice and the two panes, and setAccountsShown then narrows the panes to
 * what a table without accounts needs, so their order matters. showAccount, showClient and
 * showItems fill the page, and selectedItemIndex reads the choice back from the grid. Until the
 * user drags the splitter, each resize recomputes both pane widths.
 */
#include "ordering/AccountOpenPage.h"

#include "data/Formats.h"
#include "data/Records.h"
#include "floor/FloorPlan.h"
#include "ordering/AccountView.h"
#include "widgets/Grid.h"
#include "widgets/TouchInput.h"
#include "widgets/WindowLook.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The button colour tells the target: this one marks buttons for the account as a whole, the next
// one buttons for the selected item.
const QColor kAccountButtons{0xA9, 0xE8, 0xEB};
const QColor kItemButtons{0xC5, 0xCC, 0xF1};

// A flat button normally paints no background until it is pressed. Filling it from the palette's
// Button role keeps the colour visible, so later recolouring has to go through that same role, as
// showTable does.
QPushButton *flatButton(QWidget *parent, const QString &name, const QString &caption, const QColor &colour)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setAutoFillBackground(true);
    QPalette pal = button->palette();
    pal.setColor(QPalette::Button, colour);
    button->setPalette(pal);
    return button;
}

QPushButton *accountButton(QWidget *parent, const QString &name, const QString &caption)
{
    QPushButton *button = flatButton(parent, name, caption, kAccountButtons);
    button->setFixedSize(90, 35);
    return button;
}

// Framed, centred label for a value in the account header. It starts empty and gets its text from
// showAccount, or from showClient for the client's name.
QLabel *valueLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::StyledPanel);
    return label;
}

} // namespace

AccountOpenPage::AccountOpenPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"TabAccountOpen"_s);

    LbAnyAccount = new QLabel(u"Ninguna mesa seleccionada"_s, this);
    LbAnyAccount->setObjectName(u"LbAnyAccount"_s);
    LbAnyAccount->setAlignment(Qt::AlignCenter);
    QFont big = LbAnyAccount->font();
    big.setPixelSize(27);
    LbAnyAccount->setFont(big);

    // The page has no layout of its own: this splitter and the notice label are both stretched
    // over the whole page in resizeEvent, and setTableShown decides which of them has something to
    // show.
    SpAccountOpen = new QSplitter(Qt::Horizontal, this);
    GbAccountOpen = new QGroupBox(u"Cuenta abierta"_s, SpAccountOpen);
    GbAccountOpen->setObjectName(u"GbAccountOpen"_s);
    // Same floor as in accountWidthFor. If one changes without the other, the computed split and
    // the width the splitter really grants no longer agree.
    GbAccountOpen->setMinimumWidth(480);
    PnMenu = new QWidget(SpAccountOpen);
    PnMenu->setObjectName(u"PnMenu"_s);
    auto *menuLayout = new QVBoxLayout(PnMenu);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    // The order of these two calls fixes the pane indexes: 0 is the account, 1 the menu. The
    // stretch factor and the size lists here and in resizeEvent rely on it.
    SpAccountOpen->addWidget(GbAccountOpen);
    SpAccountOpen->addWidget(PnMenu);
    SpAccountOpen->setStretchFactor(1, 1);
    // Starting sizes until the first resizeEvent replaces them with widths that fit the page.
    SpAccountOpen->setSizes({kAccountWidth, 800});
    // The signal comes from moving the handle, not from setSizes, so the automatic sizing in
    // resizeEvent does not switch itself off. Once set, the flag is not cleared in this code and
    // the user's split is kept.
    connect(SpAccountOpen, &QSplitter::splitterMoved, this, [this] { m_splitterMoved = true; });

    // the tabs "Cuenta" and "Cliente"
    PcAccountOpen = new QTabWidget(GbAccountOpen);
    PcAccountOpen->setObjectName(u"PcAccountOpen"_s);
    PcAccountOpen->setFixedHeight(148);
    TsAccountOpen = new QWidget(PcAccountOpen);
    TsAccountOpen->setObjectName(u"TsAccountOpen"_s);
    TsClientOpen = new QWidget(PcAccountOpen);
    TsClientOpen->setObjectName(u"TsClientOpen"_s);
    PcAccountOpen->addTab(TsAccountOpen, u"Cuenta"_s);
    PcAccountOpen->addTab(TsClientOpen, u"Cliente"_s);

    PnTableSelected = new QWidget(TsAccountOpen);
    PnTableSelected->setObjectName(u"PnTableSelected"_s);
    PnTableSelected->setFixedHeight(40);
    // Built directly instead of through flatButton because its colour is not fixed: showTable sets
    // it from the table's state.
    BtnTableSelected = new QPushButton(PnTableSelected);
    BtnTableSelected->setObjectName(u"BtnTableSelected"_s);
    BtnTableSelected->setFlat(true);
    BtnTableSelected->setAutoFillBackground(true);
    BtnTableSelected->setFixedSize(100, 36);
    BtnTableSelected->setToolTip(u"Cambiar de mesa"_s);
    CbAccountsOfTable = new QComboBox(PnTableSelected);
    CbAccountsOfTable->setObjectName(u"CbAccountsOfTable"_s);
    CbAccountsOfTable->setFixedWidth(200);
    QFont comboFont = CbAccountsOfTable->font();
    comboFont.setPixelSize(15);
    CbAccountsOfTable->setFont(comboFont);
    BtnAddAccount = accountButton(PnTableSelected, u"BtnAddAccount"_s, u"Nueva"_s);
    auto *row = new QHBoxLayout(PnTableSelected);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(BtnTableSelected);
    row->addWidget(CbAccountsOfTable);
    row->addStretch();
    row->addWidget(BtnAddAccount);

    PnAccountHeader = new QWidget(TsAccountOpen);
    PnAccountHeader->setObjectName(u"PnAccountHeader"_s);
    auto *header = new QGridLayout(PnAccountHeader);
    header->setContentsMargins(0, 0, 0, 0);
    header->setVerticalSpacing(0);
    // The labels do not exist yet, so the list holds the addresses of the member pointers and the
    // loop below stores the new labels through them.
    const QList<std::pair<QString, QLabel **>> fields = {
        {u"Orden"_s, &LbIdOpen},     {u"Cliente"_s, &LbClientOpen},   {u"Desc"_s, &LbDiscountOpen},
        {u"Pers"_s, &LbPersonsOpen}, {u"Servicio"_s, &LbServiceOpen}, {u"Inició"_s, &LbDateOpenOpen},
        {u"Atiende"_s, &LbUserOpen}};
    // Matched to the fields above by position; both lists must keep the same length and order, or
    // a label gets another one's object name.
    const QStringList names = {u"LbIdOpen"_s,      u"LbClientOpen"_s,   u"LbDiscountOpen"_s, u"LbPersonsOpen"_s,
                               u"LbServiceOpen"_s, u"LbDateOpenOpen"_s, u"LbUserOpen"_s};
    for (int i = 0; i < fields.size(); ++i) {
        auto *caption = new QLabel(fields.at(i).first, PnAccountHeader);
        caption->setAlignment(Qt::AlignCenter);
        *fields.at(i).second = valueLabel(PnAccountHeader, names.at(i));
        header->addWidget(caption, 0, i);
        header->addWidget(*fields.at(i).second, 1, i);
    }
    // The client's name is the longest value, so its column takes the spare width of the header.
    header->setColumnStretch(1, 2);
    BtnEditAccount = accountButton(PnAccountHeader, u"BtnEditAccount"_s, u"Modificar"_s);
    BtnDelAccountOpen = accountButton(PnAccountHeader, u"BtnDelAccountOpen"_s, u"Cancelar"_s);
    auto *accountButtons = new QHBoxLayout;
    accountButtons->addStretch();
    accountButtons->addWidget(BtnEditAccount);
    accountButtons->addWidget(BtnDelAccountOpen);
    // The row of buttons spans all seven field columns, so the buttons do not widen any single
    // one.
    header->addLayout(accountButtons, 2, 0, 1, int(fields.size()));

    auto *accountTab = new QVBoxLayout(TsAccountOpen);
    accountTab->setContentsMargins(2, 2, 2, 2);
    accountTab->setSpacing(2);
    accountTab->addWidget(PnTableSelected);
    accountTab->addWidget(PnAccountHeader);
    // without accounts only the selector row shows, at the top
    accountTab->addStretch();

    // the client tab
    auto *client = new QGridLayout(TsClientOpen);
    client->setContentsMargins(4, 2, 4, 2);
    client->setVerticalSpacing(1);
    const QList<std::tuple<QString, QString, QLabel **>> clientFields = {
        {u"Cliente"_s, u"LbClient"_s, &LbClient}, {u"Calle y No"_s, u"LbStreetAndNumber"_s, &LbStreetAndNumber},
        {u"Cruce 1"_s, u"LbCross1"_s, &LbCross1}, {u"Cruce 2"_s, u"LbCross2"_s, &LbCross2},
        {u"Colonia"_s, u"LbSuburb"_s, &LbSuburb}, {u"Teléfono"_s, u"LbPhone"_s, &LbPhone}};
    // Six fields fill two caption and value column pairs of three rows, top to bottom. For i = 4
    // ("Colonia") the row is 4 % 3 = 1 and the caption column (4 / 3) * 2 = 2, with its value in
    // column 3. A seventh field would start a third pair in row 0.
    for (int i = 0; i < clientFields.size(); ++i) {
        const auto &[caption, name, label] = clientFields.at(i);
        *label = new QLabel(TsClientOpen);
        (*label)->setObjectName(name);
        client->addWidget(new QLabel(caption, TsClientOpen), i % 3, (i / 3) * 2);
        client->addWidget(*label, i % 3, (i / 3) * 2 + 1);
    }
    BtnFindClient = new QPushButton(u"Buscar"_s, TsClientOpen);
    BtnFindClient->setObjectName(u"BtnFindClient"_s);
    client->addWidget(BtnFindClient, 3, 3, Qt::AlignRight);

    // the items, their totals and the account's buttons
    PnItemsOpen = new QWidget(GbAccountOpen);
    PnItemsOpen->setObjectName(u"PnItemsOpen"_s);
    using Kind = Grid::Kind;
    // The columns are listed in the order of AccountView's column constants, which setPicture and
    // setStretchColumn use below as indexes. The cells showItems passes on must follow the same
    // order.
    SgItemsOpen = new Grid({{AccountView::headers.at(AccountView::Qty), Kind::Number},
                            {AccountView::headers.at(AccountView::Article), Kind::Text},
                            {AccountView::headers.at(AccountView::Price), Kind::Number},
                            {AccountView::headers.at(AccountView::Amount), Kind::Number},
                            {AccountView::headers.at(AccountView::Note), Kind::Boolean},
                            {AccountView::headers.at(AccountView::Request), Kind::Text}},
                           PnItemsOpen);
    SgItemsOpen->setObjectName(u"SgItemsOpen"_s);
    SgItemsOpen->verticalHeader()->setDefaultSectionSize(24);
    QFont gridFont(u"Segoe UI"_s);
    gridFont.setPixelSize(16);
    SgItemsOpen->setFont(gridFont);
    SgItemsOpen->setPicture(AccountView::Note, notePicture());
    // the description takes the room left, so quantity, amount, note and
    // request always stay in view
    SgItemsOpen->setStretchColumn(AccountView::Article);

    PnTotalsOpen = new QWidget(PnItemsOpen);
    PnTotalsOpen->setObjectName(u"PnTotalsOpen"_s);
    PnTotalsOpen->setFixedHeight(59);
    auto *totals = new QGridLayout(PnTotalsOpen);
    totals->setContentsMargins(4, 0, 4, 0);
    totals->setVerticalSpacing(0);
    LbSubtotalOpen = new QLabel(PnTotalsOpen);
    LbSubtotalOpen->setObjectName(u"LbSubtotalOpen"_s);
    LbDiscountAmountOpen = new QLabel(PnTotalsOpen);
    LbDiscountAmountOpen->setObjectName(u"LbDiscountAmountOpen"_s);
    LbTotalOpen = new QLabel(PnTotalsOpen);
    LbTotalOpen->setObjectName(u"LbTotalOpen"_s);
    QFont totalFont(u"Segoe UI Semibold"_s);
    totalFont.setBold(true);
    totalFont.setPointSize(13);
    LbTotalOpen->setFont(totalFont);
    const QList<std::pair<QString, QLabel *>> totalRows = {
        {u"subtotal"_s, LbSubtotalOpen}, {u"descuento"_s, LbDiscountAmountOpen}, {u"Total"_s, LbTotalOpen}};
    for (int i = 0; i < totalRows.size(); ++i) {
        totalRows.at(i).second->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        totals->addWidget(new QLabel(totalRows.at(i).first, PnTotalsOpen), i, 0, Qt::AlignRight);
        totals->addWidget(totalRows.at(i).second, i, 1);
    }
    // The caption column takes the spare width and its captions are right-aligned, so captions and
    // amounts sit together at the right edge.
    totals->setColumnStretch(0, 1);

    auto *buttonColumn = new QWidget(PnItemsOpen);
    // With margins of 3 on both sides, 100 leaves 94 for the buttons. The quantity row fills the
    // same width: 64 for the field, 4 spacing and 26 for the "×".
    buttonColumn->setFixedWidth(100);
    BtnNote = flatButton(buttonColumn, u"BtnNote"_s, u"Nota"_s, kItemButtons);
    BtnEditQty = flatButton(buttonColumn, u"BtnEditQty"_s, u"Modificar"_s, kItemButtons);
    BtnDelItem = flatButton(buttonColumn, u"BtnDelItem"_s, u"Quitar"_s, kItemButtons);
    BtnRequest = flatButton(buttonColumn, u"BtnRequest"_s, u"Pedir"_s, kAccountButtons);
    BtnDivAccount = flatButton(buttonColumn, u"BtnDivAccount"_s, u"Dividir"_s, kAccountButtons);
    BtnPrintAccountOpen = flatButton(buttonColumn, u"BtnPrintAccountOpen"_s, u"Imprimir"_s, kAccountButtons);
    BtnChargeAccount = flatButton(buttonColumn, u"BtnChargeAccount"_s, u"Cobrar"_s, kAccountButtons);
    EdTapQty = new QLineEdit(buttonColumn);
    EdTapQty->setObjectName(u"EdTapQty"_s);
    EdTapQty->setPlaceholderText(u"Cant."_s);
    EdTapQty->setToolTip(u"Cantidad del siguiente artículo que toques"_s);
    EdTapQty->setAlignment(Qt::AlignCenter);
    // Seven characters still hold a grouped number with a decimal, such as "1,250.5".
    EdTapQty->setMaxLength(7);
    EdTapQty->setFixedSize(64, 35);
    QFont qtyFont = EdTapQty->font();
    qtyFont.setPixelSize(16);
    EdTapQty->setFont(qtyFont);
    TouchInput::setNumeric(EdTapQty);
    LbTapQty = new QLabel(u"×"_s, buttonColumn);
    LbTapQty->setObjectName(u"LbTapQty"_s);
    LbTapQty->setFont(qtyFont);
    LbTapQty->setAlignment(Qt::AlignCenter);
    LbTapQty->setFixedSize(26, 35);
    auto *tapQty = new QHBoxLayout;
    tapQty->setSpacing(4);
    tapQty->addWidget(EdTapQty);
    tapQty->addWidget(LbTapQty);
    auto *column = new QVBoxLayout(buttonColumn);
    column->setContentsMargins(3, 0, 3, 0);
    column->addLayout(tapQty);
    for (QPushButton *b : {BtnNote, BtnEditQty, BtnDelItem}) {
        b->setFixedSize(94, 35);
        column->addWidget(b);
    }
    // The stretch keeps the item buttons at the top and the account buttons at the bottom, also
    // when showButtons hides some of them.
    column->addStretch();
    for (QPushButton *b : {BtnRequest, BtnDivAccount, BtnPrintAccountOpen}) {
        b->setFixedSize(94, 35);
        column->addWidget(b);
    }
    BtnChargeAccount->setFixedSize(94, 50);
    column->addWidget(BtnChargeAccount);

    auto *gridAndTotals = new QVBoxLayout;
    gridAndTotals->setSpacing(0);
    gridAndTotals->addWidget(SgItemsOpen, 1);
    gridAndTotals->addWidget(PnTotalsOpen);
    auto *items = new QHBoxLayout(PnItemsOpen);
    items->setContentsMargins(0, 0, 0, 0);
    items->addLayout(gridAndTotals, 1);
    items->addWidget(buttonColumn);

    auto *group = new QVBoxLayout(GbAccountOpen);
    group->addWidget(PcAccountOpen);
    group->addWidget(PnItemsOpen, 1);
    // While the items panel is visible its stretch factor takes the free height and this spacer
    // gets none. When setAccountsShown hides the panel, the spacer takes over and keeps the tabs
    // at the top.
    group->addStretch();

    // Starts with the notice showing, as no table has been chosen yet.
    setTableShown(false);
}

// Changes the table button alone; the panes stay as they are until setTableShown and
// setAccountsShown are called. The colour comes from FloorPlan, so the button matches the floor
// plan's colour for a free or taken table.
void AccountOpenPage::showTable(const QString &description, bool isFree)
{
    BtnTableSelected->setText(description);
    QPalette pal = BtnTableSelected->palette();
    pal.setColor(QPalette::Button, FloorPlan::colour(isFree));
    BtnTableSelected->setPalette(pal);
}

// Also sets the menu's visibility, which setAccountsShown sets too, so the later call wins.
// Calling this with true after setAccountsShown(false) would bring the menu back for a table
// without accounts.
void AccountOpenPage::setTableShown(bool shown)
{
    GbAccountOpen->setVisible(shown);
    PnMenu->setVisible(shown);
    LbAnyAccount->setVisible(!shown);
}

// Without accounts, the table button, the account selector and "Nueva" stay reachable, while the
// client tab, header, items and menu are hidden.
void AccountOpenPage::setAccountsShown(bool shown)
{
    // Goes back to the "Cuenta" tab in both cases: it holds the table and account selector, and
    // the client tab may be about to disappear.
    PcAccountOpen->setCurrentIndex(0);
    PcAccountOpen->setTabVisible(1, shown);
    PnAccountHeader->setVisible(shown);
    PnItemsOpen->setVisible(shown);
    PnMenu->setVisible(shown);
}

// Fills the header and totals from the record as given. The client's name in the header is not
// touched here; it comes from showClient, so both are needed when the account changes.
void AccountOpenPage::showAccount(const TAccount &account)
{
    LbIdOpen->setText(Formats::number(account.id));
    LbServiceOpen->setText(account.service);
    LbPersonsOpen->setText(QString::number(account.persons));
    LbDateOpenOpen->setText(Formats::time(account.dateOpen));
    LbDiscountOpen->setText(AccountView::discountText(account.discount));
    LbUserOpen->setText(account.user);
    LbSubtotalOpen->setText(Formats::money(account.subtotal));
    // The amount is worked out from subtotal and total, the two figures shown around it, not from
    // the discount field displayed in the header.
    LbDiscountAmountOpen->setText(Formats::money(shownDiscount(account.subtotal, account.total)));
    LbTotalOpen->setText(Formats::currency(account.total));
}

// Columns are taken by position: client, street, two crossings, suburb, phone. QStringList::value
// gives an empty string past the end, so an empty list clears all the labels and a list of one
// entry sets the name and blanks the other five.
void AccountOpenPage::showClient(const QStringList &columns)
{
    const QList<QLabel *> labels = {LbClient, LbStreetAndNumber, LbCross1, LbCross2, LbSuburb, LbPhone};
    for (int i = 0; i < labels.size(); ++i)
        labels.at(i)->setText(columns.value(i));
    LbClientOpen->setText(columns.value(0));
}

// Replaces the grid's rows and selects the item with the given id, so a selection can survive a
// reload even if the item moved to another row. An id of 0 means no selection, as does an id no
// longer in the list.
void AccountOpenPage::showItems(const QList<TAccountItem> &items, qint32 selectedItem)
{
    QList<QStringList> rows;
    rows.reserve(items.size());
    int selectedRow = -1;
    for (int r = 0; r < items.size(); ++r) {
        rows.append(AccountView::cells(items.at(r)));
        if (selectedItem != 0 && items.at(r).id == selectedItem)
            selectedRow = r;
    }
    // The rows must be in place before selecting, since selectedRow counts in the new list.
    SgItemsOpen->setRows(rows);
    if (selectedRow >= 0)
        SgItemsOpen->selectRow(selectedRow);
    else
        SgItemsOpen->clearSelection();
}

// Returns the top row of the first selected range. With nothing selected it falls back to the row
// of the current cell, which is -1 when there is none, so callers must check for a negative result
// before using it as an index.
int AccountOpenPage::selectedItemIndex() const
{
    const QList<QTableWidgetSelectionRange> ranges = SgItemsOpen->selectedRanges();
    if (!ranges.isEmpty())
        return ranges.first().topRow();
    return SgItemsOpen->currentRow();
}

// Applies visibility already decided in AccountView::Buttons. "Nueva", the account's "Modificar"
// and "Buscar" are not covered; they follow the panel or tab that contains them.
void AccountOpenPage::showButtons(const AccountView::Buttons &b)
{
    BtnDelAccountOpen->setVisible(b.cancelAccount);
    BtnRequest->setVisible(b.request);
    BtnDivAccount->setVisible(b.divide);
    BtnPrintAccountOpen->setVisible(b.print);
    BtnNote->setVisible(b.note);
    BtnChargeAccount->setVisible(b.charge);
    BtnEditQty->setVisible(b.editQty);
    BtnDelItem->setVisible(b.delItem);
}

// Makes PnMenu the parent, and so the owner, of the widget. A second call would add another widget
// below the first, not replace it.
void AccountOpenPage::setMenu(QWidget *menu)
{
    menu->setParent(PnMenu);
    PnMenu->layout()->addWidget(menu);
}

// The account gets half the page, but at least kAccountWidth; that is then cut back so kMenuWidth
// remains for the menu. The floor of 480 is applied last and wins over the menu: a page 400 wide
// still yields 480.
int AccountOpenPage::accountWidthFor(int pageWidth)
{
    return std::max(480, std::min(std::max(kAccountWidth, pageWidth / 2), pageWidth - kMenuWidth));
}

void AccountOpenPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LbAnyAccount->setGeometry(rect());
    SpAccountOpen->setGeometry(rect());
    if (!m_splitterMoved) {
        const int account = accountWidthFor(width());
        // The handle's own width is taken off the menu's share. On a page narrower than the
        // account's width the difference is negative, and the menu is given 0.
        SpAccountOpen->setSizes({account, std::max(0, width() - account - SpAccountOpen->handleWidth())});
    }
}

/*
 * Runs the dialog that charges an account, as two pages of a stack: the pay lines, then the
 * change. m_payment holds the account, its total and the lines entered; adding or removing a line
 * changes it, and loadPays() redraws the first page from it. BtnOkClick() hands it to
 * Charge::chargeAccount() and, by the outcome, shows the change, lets the cashier go on, or
 * closes. setAccount() has to come before the window is shown, because FormShow() starts a fresh
 * payment from the id and total it finds. After a charge, accountClosed() goes out only once the
 * dialog has closed.
 */
#include "checkout/UnChargeAccount.h"

#include "data/Database.h"
#include "data/Formats.h"
#include "data/Log.h"
#include "data/Messages.h"
#include "data/Session.h"
#include "widgets/Grid.h"
#include "widgets/TouchInput.h"
#include "widgets/WindowLook.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const auto kNoWaysPay = u"No hay formas de pago: un administrador debe dar de alta al menos una para poder cobrar."_s;

// Enter in the amount box adds a line; it never charges or leaves.
QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    return pushButton(name, text, 100, 34, parent);
}

// The font is left to the constructor, which gives captions and values of the change page the same
// large one.
QLabel *bigValue(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

// Builds both pages and the connections; the ways of pay are read at each show, not here. `print`
// may be empty, in which case "Imprimir" does nothing.
TFrChargeAccount::TFrChargeAccount(Database &db, const TSession &session, Messages &messages,
                                   std::function<void(qint32)> print, QWidget *parent)
    : QDialog(parent), m_db(db), m_session(session), m_messages(messages), m_print(std::move(print))
{
    setObjectName(u"FrChargeAccount"_s);
    setModal(true);
    setWindowTitle(u"Cobrar cuenta"_s);
    setFixedSize(420, 530);
    setBackground(this, Qt::white);

    PcChargeAccount = new QStackedWidget(this);
    PcChargeAccount->setObjectName(u"PcChargeAccount"_s);

    // the pay lines
    TsPays = new QWidget(PcChargeAccount);
    TsPays->setObjectName(u"TsPays"_s);
    PnTotal = new QLabel(TsPays);
    PnTotal->setObjectName(u"PnTotal"_s);
    PnTotal->setAlignment(Qt::AlignCenter);
    PnTotal->setMinimumHeight(44);
    QFont totalFont(u"Segoe UI Semibold"_s);
    totalFont.setBold(true);
    totalFont.setPixelSize(20);
    PnTotal->setFont(totalFont);
    // A label does not paint its own background by default; without this the Window colour set
    // below would not show, leaving white text on the white dialog.
    PnTotal->setAutoFillBackground(true);
    QPalette totalColours = PnTotal->palette();
    totalColours.setColor(QPalette::Window, QColor(0x2f, 0x4f, 0x6f));
    totalColours.setColor(QPalette::WindowText, Qt::white);
    PnTotal->setPalette(totalColours);

    CbWaysPay = new QComboBox(TsPays);
    CbWaysPay->setObjectName(u"CbWaysPay"_s);
    EdAmount = new QLineEdit(TsPays);
    TouchInput::setNumeric(EdAmount);
    EdAmount->setObjectName(u"EdAmount"_s);
    EdAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EdAmount->setMaxLength(15);
    EdTip = new QLineEdit(TsPays);
    TouchInput::setNumeric(EdTip);
    EdTip->setObjectName(u"EdTip"_s);
    EdTip->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EdTip->setMaxLength(15);
    // One button for each percentage, in the order of the list. The lambda captures `percent` by
    // value, since the loop variable is gone when the button is clicked.
    for (const int percent : Charge::kTipPercents) {
        auto *tip = new QToolButton(TsPays);
        tip->setObjectName(u"BtnTip%1"_s.arg(percent));
        tip->setText(u"%1 %"_s.arg(percent));
        tip->setToolTip(u"Propina del %1 % del total"_s.arg(percent));
        tip->setMinimumWidth(44);
        BtnTips.append(tip);
        connect(tip, &QToolButton::clicked, this, [this, percent] { BtnTipClick(percent); });
    }
    BtnAddPay = speedButton(u"BtnAddPay"_s, u"Agregar"_s, u"Agregar cuenta"_s, TsPays);
    // Stays hidden until FormShow() finds no way of pay to offer.
    LbNoWaysPay = new QLabel(kNoWaysPay, TsPays);
    LbNoWaysPay->setObjectName(u"LbNoWaysPay"_s);
    LbNoWaysPay->setWordWrap(true);
    LbNoWaysPay->setStyleSheet(u"color: #b00000;"_s);
    LbNoWaysPay->hide();

    GbPays = new QGroupBox(u"Cantidad pagada"_s, TsPays);
    GbPays->setObjectName(u"GbPays"_s);
    BtnDelPay = speedButton(u"BtnDelPay"_s, u"Elimnar"_s, u"Eliminar cuenta"_s, GbPays);
    SgPays = new Grid({{u"Forma de pago"_s, Grid::Kind::Text},
                       {u"Importe"_s, Grid::Kind::Number},
                       {u"Propina"_s, Grid::Kind::Number}},
                      GbPays);
    SgPays->setObjectName(u"SgPays"_s);
    SbPays = new QLabel(GbPays);
    SbPays->setObjectName(u"SbPays"_s);
    SbPays->setAlignment(Qt::AlignCenter);
    SbPays->setFrameShape(QFrame::StyledPanel);
    SbPays->setMinimumHeight(22);

    BtnOk = button(u"BtnOk"_s, u"Cobrar"_s, TsPays);
    BtnCancel = button(u"BtnCancel"_s, u"Cancelar"_s, TsPays);

    auto *entry = new QGridLayout;
    entry->addWidget(new QLabel(u"Forma de pago"_s, TsPays), 0, 0);
    entry->addWidget(CbWaysPay, 0, 1, 1, 2);
    entry->addWidget(new QLabel(u"Importe"_s, TsPays), 1, 0);
    entry->addWidget(EdAmount, 1, 1);
    entry->addWidget(BtnAddPay, 1, 2);
    entry->addWidget(new QLabel(u"Propina"_s, TsPays), 2, 0);
    auto *tips = new QHBoxLayout;
    tips->addWidget(EdTip, 1);
    for (QToolButton *tip : std::as_const(BtnTips))
        tips->addWidget(tip);
    entry->addLayout(tips, 2, 1, 1, 2);
    entry->setColumnStretch(1, 1);

    auto *strip = new QHBoxLayout;
    strip->addStretch();
    strip->addWidget(BtnDelPay);
    auto *pays = new QVBoxLayout(GbPays);
    pays->addLayout(strip);
    pays->addWidget(SgPays, 1);
    pays->addWidget(SbPays);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);

    auto *paysPage = new QVBoxLayout(TsPays);
    paysPage->setContentsMargins(0, 0, 0, 0);
    paysPage->addWidget(PnTotal);
    paysPage->addLayout(entry);
    paysPage->addWidget(LbNoWaysPay);
    paysPage->addWidget(GbPays, 1);
    paysPage->addLayout(buttons);

    // the change
    TsChange = new QWidget(PcChargeAccount);
    TsChange->setObjectName(u"TsChange"_s);
    LbTotal = bigValue(u"LbTotal"_s, TsChange);
    LbTotalPays = bigValue(u"LbTotalPays"_s, TsChange);
    LbChange = bigValue(u"LbChange"_s, TsChange);
    LbTips = bigValue(u"LbTips"_s, TsChange);
    BtnPrint = button(u"BtnPrint"_s, u"Imprimir"_s, TsChange);
    BtnExit = button(u"BtnExit"_s, u"Salir"_s, TsChange);
    QFont bigFont(u"Segoe UI"_s);
    bigFont.setPixelSize(28);
    auto *amounts = new QGridLayout;
    // Captions and value labels are paired so that the loop below lays out one row for each and
    // the order on screen is the order here.
    const std::pair<QString, QLabel *> rows[] = {
        {u"Total"_s, LbTotal}, {u"Su pago"_s, LbTotalPays}, {u"Su cambio"_s, LbChange}, {u"Propina"_s, LbTips}};
    int row = 0;
    for (const auto &[caption, value] : rows) {
        auto *label = new QLabel(caption, TsChange);
        label->setFont(bigFont);
        value->setFont(bigFont);
        amounts->addWidget(label, row, 0);
        amounts->addWidget(value, row, 1);
        ++row;
    }
    amounts->setColumnStretch(1, 1);
    auto *changeButtons = new QHBoxLayout;
    changeButtons->addStretch();
    changeButtons->addWidget(BtnPrint);
    changeButtons->addWidget(BtnExit);
    auto *changePage = new QVBoxLayout(TsChange);
    changePage->addStretch();
    changePage->addLayout(amounts);
    changePage->addStretch();
    changePage->addLayout(changeButtons);

    PcChargeAccount->addWidget(TsPays);
    PcChargeAccount->addWidget(TsChange);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PcChargeAccount);

    // activated() fires for a choice made by the user, not for changes made by code, so filling
    // the list in FormShow() does not move the focus.
    connect(CbWaysPay, &QComboBox::activated, this, &TFrChargeAccount::CbWaysPayChange);
    // textChanged() also fires when code sets the text, so "Agregar" follows the remainder that
    // loadPays() writes as well as what is typed.
    connect(EdAmount, &QLineEdit::textChanged, this, &TFrChargeAccount::EdAmountChange);
    // Enter in either box presses "Agregar", so keyboard and mouse share one path and a blank
    // amount adds nothing.
    for (QLineEdit *box : {EdAmount, EdTip})
        connect(box, &QLineEdit::returnPressed, this, [this] {
            if (BtnAddPay->isEnabled())
                BtnAddPay->click();
        });
    connect(BtnAddPay, &QToolButton::clicked, this, &TFrChargeAccount::BtnAddPayClick);
    connect(BtnDelPay, &QToolButton::clicked, this, &TFrChargeAccount::BtnDelPayClick);
    connect(BtnOk, &QPushButton::clicked, this, &TFrChargeAccount::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrChargeAccount::BtnCancelClick);
    connect(BtnPrint, &QPushButton::clicked, this, &TFrChargeAccount::BtnPrintClick);
    connect(BtnExit, &QPushButton::clicked, this, &TFrChargeAccount::BtnExitClick);
}

// Replaces the whole payment, so lines entered for an earlier account are dropped. Nothing on
// screen is refreshed until FormShow() runs.
void TFrChargeAccount::setAccount(qint32 idAccount, Money total)
{
    m_payment = Charge::Payment(idAccount, total);
}

void TFrChargeAccount::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFrChargeAccount::FormShow()
{
    centreOnScreen(this);
    m_charged = false;
    m_selectLast = false;
    // Keeps the account and its total but drops the lines, so each show starts with nothing paid.
    m_payment = Charge::Payment(m_payment.idAccount(), m_payment.total());
    showTotal();
    m_waysPay = Charge::loadWaysPay(m_db);
    // The list is filled in the order of m_waysPay, and BtnAddPayClick() uses the index of the one
    // in the other. Both must be changed together.
    CbWaysPay->clear();
    for (const TWayPay &way : std::as_const(m_waysPay))
        CbWaysPay->addItem(way.description);
    // With no ways of pay the amount box is disabled, and EdAmountChange() extends that to the tip
    // box, the tip buttons and "Agregar". This has to be settled before loadPays() below, which
    // ends by calling it.
    const bool hasWays = !m_waysPay.isEmpty();
    CbWaysPay->setEnabled(hasWays);
    EdAmount->setEnabled(hasWays);
    LbNoWaysPay->setVisible(!hasWays);
    if (hasWays)
        CbWaysPay->setCurrentIndex(0);
    PcChargeAccount->setCurrentWidget(TsPays);
    loadPays();
}

void TFrChargeAccount::showTotal()
{
    PnTotal->setText(u"Total "_s + Formats::currency(m_payment.due()));
}

// Redraws the entry boxes, the grid, the sums and the buttons from m_payment. It runs after each
// change to the lines and after a charge that left the dialog open.
void TFrChargeAccount::loadPays()
{
    m_db.log().append(u"_loadPays()"_s);
    // The box proposes what is still to be paid and has it selected, so Enter accepts it and
    // typing replaces it. The tip is cleared because it went with the line just added.
    EdAmount->setText(m_payment.remainderText());
    EdTip->clear();
    EdAmount->setFocus();
    EdAmount->selectAll();
    BtnDelPay->setVisible(!m_payment.lines().isEmpty());
    QList<QStringList> rows;
    for (const TPay &line : m_payment.lines()) {
        rows.append(
            {line.description, Formats::money(line.amount), line.tip.isZero() ? QString() : Formats::money(line.tip)});
        m_db.log().appendRecord(line.toString());
    }
    SgPays->setRows(rows);
    // m_selectLast is set by adding and reset by removing, so a new line is highlighted while a
    // deletion does not jump to the last row.
    if (m_selectLast && !rows.isEmpty())
        SgPays->selectRow(int(rows.size()) - 1);
    QString paid = u"Pagado "_s + Formats::currency(m_payment.paid());
    if (!m_payment.tips().isZero())
        paid += u"   Propinas "_s + Formats::currency(m_payment.tips());
    SbPays->setText(paid);
    // This also turns "Cobrar" back on after BtnOkClick() disabled it, provided the lines still
    // cover the account.
    BtnOk->setEnabled(m_payment.isCovered());
    // Called directly because textChanged() is not sent when the new text equals the old one, yet
    // the box may have been enabled or disabled since.
    EdAmountChange();
}

void TFrChargeAccount::popup(const QString &message)
{
    m_messages.showPopup(message, frameGeometry());
}

// Choosing a way of pay leads straight back to the amount, selected so that typing replaces it.
void TFrChargeAccount::CbWaysPayChange()
{
    EdAmount->setFocus();
    EdAmount->selectAll();
}

// Looks only at whether the amount is blank; whether it is a valid number is judged by
// Payment::add(). A tip without an amount leaves "Agregar" disabled.
void TFrChargeAccount::EdAmountChange()
{
    BtnAddPay->setEnabled(EdAmount->isEnabled() && !EdAmount->text().trimmed().isEmpty());
    EdTip->setEnabled(EdAmount->isEnabled());
    for (QToolButton *tip : std::as_const(BtnTips))
        tip->setEnabled(EdAmount->isEnabled());
}

void TFrChargeAccount::BtnTipClick(int percent)
{
    // Written as a plain number, not as currency, because BtnAddPayClick() passes this text to
    // add() as if it had been typed. It replaces a tip already in the box.
    EdTip->setText(m_payment.tipOf(percent).toPlainString());
    EdAmount->setFocus();
}

void TFrChargeAccount::BtnAddPayClick()
{
    // The index is -1 when the list is empty, so the bounds are checked before m_waysPay is read.
    const int index = CbWaysPay->currentIndex();
    if (index < 0 || index >= m_waysPay.size())
        return;
    // Both texts go in as typed, and add() decides. On a refusal loadPays() is not called, so the
    // boxes keep their text for correction.
    const auto added = m_payment.add(EdAmount->text(), m_waysPay.at(index), EdTip->text());
    if (added != Charge::Payment::Added::Added) {
        popup(Charge::message(added));
        // The cursor goes to the box at fault: the tip for InvalidTip, the amount for the other
        // refusals. TotalCovered leaves it where it was, as no correction of the text is called
        // for.
        if (added == Charge::Payment::Added::InvalidTip)
            EdTip->setFocus();
        else if (added != Charge::Payment::Added::TotalCovered)
            EdAmount->setFocus();
        return;
    }
    m_db.log().appendRecord(m_payment.lines().last().toString());
    // Must be set before loadPays(), which reads it to choose the row to highlight.
    m_selectLast = true;
    loadPays();
}

void TFrChargeAccount::BtnDelPayClick()
{
    // loadPays() writes one grid row for each line in the same order, so the grid row serves as
    // the index of the line. It is -1 when no row is current.
    const int row = SgPays->currentRow();
    if (row < 0 || row >= m_payment.lines().size())
        return;
    m_payment.remove(row);
    m_selectLast = false;
    loadPays();
}

void TFrChargeAccount::BtnOkClick()
{
    // a second press, or one queued while the first charged, finds it done
    if (m_charged || !m_payment.isCovered())
        return;
    // Disabled before the database work starts. The outcomes that break out of the switch reach
    // loadPays(), which decides afresh whether to enable it; a completed charge leaves it off.
    BtnOk->setEnabled(false);
    const Charge::Outcome outcome = Charge::chargeAccount(m_db, m_payment, m_session.idPc, m_session.idUser);
    switch (outcome.kind) {
    case Charge::Outcome::Kind::Charged:
        // Blocks a second charge and tells done() to announce the closed account. The signal waits
        // until then because the change is still on screen.
        m_charged = true;
        LbTotal->setText(Formats::money(m_payment.due()));
        LbTotalPays->setText(Formats::money(m_payment.paid()));
        LbChange->setText(Formats::money(m_payment.change()));
        LbTips->setText(Formats::money(m_payment.tips()));
        PcChargeAccount->setCurrentWidget(TsChange);
        BtnExit->setFocus();
        if (m_payment.takesCash())
            emit cashTaken();
        return;
    case Charge::Outcome::Kind::ChangeNotCovered:
        popup(Charge::message(outcome));
        break;
    case Charge::Outcome::Kind::AccountChanged:
        // the cashier sees the new total and decides again; the lines stay
        m_messages.showWarning(windowTitle(), Charge::message(outcome));
        // The new total is set before the header and lines are redrawn, since both come from
        // m_payment. If the total rose from 100 to 130, lines for 100 may no longer cover it, and
        // loadPays() then leaves "Cobrar" disabled.
        m_payment.setTotal(outcome.storedTotal);
        showTotal();
        emit accountChanged();
        break;
    case Charge::Outcome::Kind::NotOpen:
        m_messages.showWarning(windowTitle(), Charge::message(outcome));
        // Sent here because m_charged is still false, so the done() that reject() leads to will
        // not send it. Returning skips loadPays(), which would refill a page that is closing.
        emit accountClosed();
        reject();
        return;
    case Charge::Outcome::Kind::NotCovered:
    case Charge::Outcome::Kind::Failed:
        // the database's box has been shown; the account stays open, unpaid
        break;
    }
    // Reached by the outcomes that keep the dialog open. The lines entered are still in m_payment,
    // so the cashier can try again or change them.
    loadPays();
}

void TFrChargeAccount::BtnPrintClick()
{
    // Calling an empty std::function would throw, hence the test. The dialog stays open, so the
    // ticket can be printed more than once.
    if (m_print)
        m_print(m_payment.idAccount());
}

void TFrChargeAccount::BtnExitClick()
{
    accept();
}

void TFrChargeAccount::BtnCancelClick()
{
    reject();
}

// "Salir", "Cancelar", Escape and the title bar all end here, so a charged account is announced
// whichever way the change page is left.
void TFrChargeAccount::done(int result)
{
    // The flag is copied before it is reset, because the signal that depends on it is sent at the
    // very end.
    const bool charged = m_charged;
    m_charged = false;
    m_waysPay.clear();
    CbWaysPay->clear();
    // The lines go but the account and total stay, so the dialog can be shown again for the same
    // account without a new setAccount().
    m_payment = Charge::Payment(m_payment.idAccount(), m_payment.total());
    SgPays->setRows({});
    PcChargeAccount->setCurrentWidget(TsPays);
    QDialog::done(result);
    // Sent after QDialog::done(), so the dialog is already hidden when the listeners react.
    if (charged)
        emit accountClosed();
}

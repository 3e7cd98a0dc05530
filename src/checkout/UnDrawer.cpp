/*
 * Handles the station's cash drawer: opening it, putting cash in, taking it out, counting and
 * closing it, and listing the sessions of the chosen days. The act buttons only call showEntry,
 * which records the act in m_entry and shows its page; BtnAcceptClick then makes the matching
 * Drawer call. When that call is Done, m_current is taken from the session it returns and the
 * window is drawn again; otherwise refused decides whether the entry stays or the drawer is read
 * again. m_current is empty while no drawer is open here, and showCurrent enables the buttons from
 * it and the user's permissions.
 */
#include "checkout/UnDrawer.h"

#include "data/Database.h"
#include "data/FilterUsers.h"
#include "data/Formats.h"
#include "data/Messages.h"
#include "data/Session.h"
#include "widgets/DaysUserFilter.h"
#include "widgets/Grid.h"
#include "widgets/StorableFields.h"
#include "widgets/TouchInput.h"
#include "widgets/WindowLook.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Enter in an amount box accepts the entry; it never closes the window.
QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    return pushButton(name, text, 120, 34, parent);
}

QLineEdit *amountBox(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    TouchInput::setNumeric(edit);
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setMaxLength(18);
    return edit;
}

// "EdBill1000", "EdCoin050"
QString piecesName(const Drawer::Denomination &d)
{
    // A whole value is written without decimals and any other with two, and then the point is
    // dropped: 1000 gives "1000", 0.50 gives "0.50" and then "050".
    return (d.isCoin ? u"EdCoin"_s : u"EdBill"_s) +
           d.value.toString(d.value.units() % Money::Scale == 0 ? 0 : 2).remove(u'.');
}

// A denomination as its column lists it: "$1,000", "$0.50".
QString valueText(Money value)
{
    QString text = Formats::currency(value);
    // Only a text ending in ".00" loses its last three characters, so "$1,000.00" becomes "$1,000"
    // and "$0.50" stays whole.
    if (text.endsWith(u".00"_s))
        text.chop(3);
    return text;
}

// Says how the count differs from what was expected. It is empty when overShort has no value, a
// bare amount when the difference is zero, and otherwise a word and an amount.
QString difference(const Drawer::Session &s)
{
    const std::optional<Money> over = s.overShort();
    if (!over)
        return {};
    if (over->isZero())
        return Formats::currency(*over);
    // The word already carries the sign, so the amount is shown without it: -20 reads "Faltante
    // $20.00".
    return (over->isNegative() ? u"Faltante "_s : u"Sobrante "_s) + Formats::currency(over->abs());
}

} // namespace

TFrDrawer::TFrDrawer(Database &db, const TSession &session, Messages &messages, PrintingFacility &printing,
                     QWidget *parent)
    : QDialog(parent), m_db(db), m_session(session), m_messages(messages), m_printing(printing)
{
    setObjectName(u"FrDrawer"_s);
    setModal(true);
    setWindowTitle(u"Caja"_s);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setBackground(this, Qt::white);
    resize(980, 640);

    // the station's session
    GbCurrent = new QGroupBox(u"Caja de este equipo"_s, this);
    GbCurrent->setObjectName(u"GbCurrent"_s);
    LbState = new QLabel(GbCurrent);
    LbState->setObjectName(u"LbState"_s);
    LbState->setWordWrap(true);
    QFont bold = LbState->font();
    bold.setBold(true);
    LbState->setFont(bold);
    auto *figures = new QGridLayout;
    // Each caption is paired with the address of the member that will hold its label, so the loop
    // below can create the label and set the member in one step.
    const std::pair<QString, QLabel **> rows[] = {
        {u"Fondo inicial"_s, &LbFloat},         {u"Cuentas cobradas"_s, &LbAccounts},
        {u"Efectivo recibido"_s, &LbCashSales}, {u"Propinas en efectivo"_s, &LbTips},
        {u"Cambio entregado"_s, &LbChange},     {u"Efectivo ingresado"_s, &LbPutIn},
        {u"Efectivo retirado"_s, &LbTakenOut},  {u"Efectivo esperado"_s, &LbExpected},
    };
    // Matched to rows by position, so both lists must have the same length and order.
    const QString names[] = {u"LbFloat"_s,  u"LbAccounts"_s, u"LbCashSales"_s, u"LbTips"_s,
                             u"LbChange"_s, u"LbPutIn"_s,    u"LbTakenOut"_s,  u"LbExpected"_s};
    int row = 0;
    for (const auto &[caption, value] : rows) {
        figures->addWidget(new QLabel(caption, GbCurrent), row, 0);
        *value = new QLabel(GbCurrent);
        (*value)->setObjectName(names[row]);
        (*value)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        (*value)->setMinimumWidth(150);
        figures->addWidget(*value, row, 1);
        ++row;
    }
    // This has to come after the loop, which creates the label.
    LbExpected->setFont(bold);
    BtnOpen = button(u"BtnOpen"_s, u"Abrir caja"_s, GbCurrent);
    BtnPutIn = button(u"BtnPutIn"_s, u"Ingresar efectivo"_s, GbCurrent);
    BtnTakeOut = button(u"BtnTakeOut"_s, u"Retirar efectivo"_s, GbCurrent);
    BtnCloseDrawer = button(u"BtnCloseDrawer"_s, u"Cerrar caja"_s, GbCurrent);
    BtnOpenCashDrawer = button(u"BtnOpenCashDrawer"_s, u"Abrir cajón"_s, GbCurrent);
    auto *acts = new QGridLayout;
    acts->addWidget(BtnOpen, 0, 0);
    acts->addWidget(BtnCloseDrawer, 0, 1);
    acts->addWidget(BtnPutIn, 1, 0);
    acts->addWidget(BtnTakeOut, 1, 1);
    acts->addWidget(BtnOpenCashDrawer, 2, 0, 1, 2);
    auto *currentLayout = new QVBoxLayout(GbCurrent);
    currentLayout->addWidget(LbState);
    currentLayout->addLayout(figures);
    currentLayout->addStretch();
    currentLayout->addLayout(acts);

    // what the act chosen asks for
    GbEntry = new QGroupBox(this);
    GbEntry->setObjectName(u"GbEntry"_s);
    PcEntry = new QStackedWidget(GbEntry);
    PcEntry->setObjectName(u"PcEntry"_s);
    // An empty page, shown while no act is chosen, so the group keeps its place beside the
    // drawer's figures.
    TsNone = new QWidget(PcEntry);
    TsNone->setObjectName(u"TsNone"_s);

    TsAmount = new QWidget(PcEntry);
    TsAmount->setObjectName(u"TsAmount"_s);
    LbAmount = new QLabel(u"Importe"_s, TsAmount);
    LbAmount->setObjectName(u"LbAmount"_s);
    EdAmount = amountBox(u"EdAmount"_s, TsAmount);
    LbReason = new QLabel(u"Motivo"_s, TsAmount);
    LbReason->setObjectName(u"LbReason"_s);
    EdReason = new QLineEdit(TsAmount);
    EdReason->setObjectName(u"EdReason"_s);
    EdReason->setMaxLength(64);
    LbReason->setBuddy(EdReason);
    auto *amountLayout = new QGridLayout(TsAmount);
    amountLayout->addWidget(LbAmount, 0, 0);
    amountLayout->addWidget(EdAmount, 0, 1);
    amountLayout->addWidget(LbReason, 1, 0);
    amountLayout->addWidget(EdReason, 1, 1);
    amountLayout->setColumnStretch(1, 1);
    amountLayout->setRowStretch(2, 1);

    TsCount = new QWidget(PcEntry);
    TsCount->setObjectName(u"TsCount"_s);
    RbPieces = new QRadioButton(u"Por denominaciones"_s, TsCount);
    RbPieces->setObjectName(u"RbPieces"_s);
    RbTotal = new QRadioButton(u"Solo el total"_s, TsCount);
    RbTotal->setObjectName(u"RbTotal"_s);
    auto *how = new QButtonGroup(TsCount);
    how->addButton(RbPieces);
    how->addButton(RbTotal);
    auto *pieces = new QGridLayout;
    pieces->addWidget(new QLabel(u"Billetes"_s, TsCount), 0, 0, 1, 2);
    pieces->addWidget(new QLabel(u"Monedas"_s, TsCount), 0, 2, 1, 2);
    // Bills and coins count their rows apart, so the two lists stand side by side whatever order
    // the denominations come in.
    int bills = 0;
    int coins = 0;
    for (const Drawer::Denomination &d : Drawer::denominations()) {
        QLineEdit *edit = amountBox(piecesName(d), TsCount);
        // The box takes a number of pieces and not an amount, so it is kept shorter than amountBox
        // makes it.
        edit->setMaxLength(9);
        edit->setToolTip(d.name());
        // EdPieces keeps the order of Drawer::denominations(). readCount passes the texts on by
        // position alone, so this order must not change.
        EdPieces.append(edit);
        const int column = d.isCoin ? 2 : 0;
        // Row 0 holds the headings. The first bill and the first coin both go to row 1, the bill
        // in columns 0 and 1 and the coin in columns 2 and 3.
        const int at = 1 + (d.isCoin ? coins++ : bills++);
        auto *caption = new QLabel(valueText(d.value), TsCount);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        pieces->addWidget(caption, at, column);
        pieces->addWidget(edit, at, column + 1);
        connect(edit, &QLineEdit::textChanged, this, &TFrDrawer::countChanged);
    }
    pieces->setColumnStretch(1, 1);
    pieces->setColumnStretch(3, 1);
    EdCounted = amountBox(u"EdCounted"_s, TsCount);
    LbCountTotal = new QLabel(TsCount);
    LbCountTotal->setObjectName(u"LbCountTotal"_s);
    LbCountTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LbCountTotal->setFont(bold);
    auto *total = new QHBoxLayout;
    total->addWidget(RbTotal);
    total->addWidget(EdCounted, 1);
    auto *countLayout = new QVBoxLayout(TsCount);
    countLayout->addWidget(RbPieces);
    countLayout->addLayout(pieces);
    countLayout->addLayout(total);
    countLayout->addWidget(LbCountTotal);
    countLayout->addStretch();
    connect(EdCounted, &QLineEdit::textChanged, this, &TFrDrawer::countChanged);
    // The two radio buttons exclude each other, so this one's toggled signal covers both choices
    // and RbTotal needs no connection.
    connect(RbPieces, &QRadioButton::toggled, this, &TFrDrawer::countChanged);

    PcEntry->addWidget(TsNone);
    PcEntry->addWidget(TsAmount);
    PcEntry->addWidget(TsCount);
    BtnAccept = button(u"BtnAccept"_s, u"Aceptar"_s, GbEntry);
    BtnCancel = button(u"BtnCancel"_s, u"Cancelar"_s, GbEntry);
    auto *entryButtons = new QHBoxLayout;
    entryButtons->addStretch();
    entryButtons->addWidget(BtnAccept);
    entryButtons->addWidget(BtnCancel);
    auto *entryLayout = new QVBoxLayout(GbEntry);
    entryLayout->addWidget(PcEntry, 1);
    entryLayout->addLayout(entryButtons);

    // the sessions of the days chosen
    auto *strip = new QHBoxLayout;
    Filter = new DaysUserFilter(u"Drawer"_s, this, strip);
    strip->addStretch();
    // loadSessions fills the cells by position and has to follow this order.
    SgSessions = new Grid({{u"Equipo"_s, Grid::Kind::Text},
                           {u"Cajero"_s, Grid::Kind::Text},
                           {u"Abierta"_s, Grid::Kind::Text},
                           {u"Cerrada"_s, Grid::Kind::Text},
                           {u"Fondo"_s, Grid::Kind::Number},
                           {u"Esperado"_s, Grid::Kind::Number},
                           {u"Contado"_s, Grid::Kind::Number},
                           {u"Sobrante/Faltante"_s, Grid::Kind::Number}},
                          this);
    SgSessions->setObjectName(u"SgSessions"_s);
    SgSessions->setStretchColumn(0);
    BtnExit = button(u"BtnExit"_s, u"Salir"_s, this);

    auto *top = new QHBoxLayout;
    top->addWidget(GbCurrent, 5);
    top->addWidget(GbEntry, 6);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(BtnExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(strip);
    layout->addWidget(SgSessions, 1);
    layout->addLayout(bottom);

    connect(BtnOpen, &QPushButton::clicked, this, &TFrDrawer::BtnOpenClick);
    connect(BtnPutIn, &QPushButton::clicked, this, &TFrDrawer::BtnPutInClick);
    connect(BtnTakeOut, &QPushButton::clicked, this, &TFrDrawer::BtnTakeOutClick);
    connect(BtnCloseDrawer, &QPushButton::clicked, this, &TFrDrawer::BtnCloseDrawerClick);
    connect(BtnOpenCashDrawer, &QPushButton::clicked, this, &TFrDrawer::BtnOpenCashDrawerClick);
    connect(BtnAccept, &QPushButton::clicked, this, &TFrDrawer::BtnAcceptClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrDrawer::BtnCancelClick);
    // Enter in these boxes works as a click on BtnAccept. The boxes for pieces are not among them,
    // so Enter there does not start closing the drawer through this connection.
    for (QLineEdit *edit : {EdAmount, EdReason, EdCounted})
        connect(edit, &QLineEdit::returnPressed, BtnAccept, &QPushButton::click);
    connect(Filter, &DaysUserFilter::changed, this, &TFrDrawer::loadSessions);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::accept);
    // Starts with the empty page and with BtnAccept and BtnCancel hidden.
    showEntry(Entry::None);
}

void TFrDrawer::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Runs at each showing, so an act left half entered is dropped and the drawer is read again. The
// filter is set before loadSessions, which takes its days and user from it.
void TFrDrawer::FormShow()
{
    showEntry(Entry::None);
    Filter->reset(loadFilterUsers(m_db), Access::everyDrawer(m_session.permissions()), m_session.idUser);
    loadCurrent();
    loadSessions();
}

// Reads the open session of this station, whoever opened it; showCurrent then decides what the
// user may do with it.
void TFrDrawer::loadCurrent()
{
    m_current = Drawer::current(m_db, m_session.idPc);
    showCurrent();
}

void TFrDrawer::showCurrent()
{
    // The empty session lets the lines below read s without a test each. Its figures are not
    // shown, because amount and the accounts line give an empty text when m_current has no value.
    const Drawer::Session s = m_current.value_or(Drawer::Session{});
    LbState->setText(m_current ? u"Abierta por %1 el %2"_s.arg(s.user, Formats::dateTime(s.opened))
                               : u"No hay una caja abierta en este equipo."_s);
    const auto amount = [this](Money m) { return m_current ? Formats::currency(m) : QString(); };
    LbFloat->setText(amount(s.openingFloat));
    LbAccounts->setText(m_current ? Formats::number(s.accounts) : QString());
    LbCashSales->setText(amount(s.cashSales));
    LbTips->setText(amount(s.tips));
    LbChange->setText(amount(s.change));
    LbPutIn->setText(amount(s.putIn));
    LbTakenOut->setText(amount(s.takenOut));
    LbExpected->setText(amount(s.expected));

    const Permissions p = m_session.permissions();
    // An open drawer can be worked by the user who opened it, or by one with Access::everyDrawer.
    // If user 4 opened it, user 7 without that permission finds putting in, taking out and closing
    // disabled.
    const bool mayAct = m_current && (Access::everyDrawer(p) || s.idUser == m_session.idUser);
    // Opening needs that no drawer is open here, while BtnOpenCashDrawer depends on the permission
    // alone and works with or without a session.
    BtnOpen->setEnabled(!m_current && Access::drawer(p));
    BtnOpenCashDrawer->setEnabled(Access::drawer(p));
    for (QPushButton *b : {BtnPutIn, BtnTakeOut, BtnCloseDrawer})
        b->setEnabled(mayAct && Access::drawer(p));
}

void TFrDrawer::loadSessions()
{
    m_sessions = Drawer::sessions(m_db, Filter->first(), Filter->last(), Filter->idUser());
    QList<QStringList> rows;
    rows.reserve(m_sessions.size());
    // A session still open shows "abierta" in place of its closing time, and one without a count
    // leaves that cell empty.
    for (const Drawer::Session &s : std::as_const(m_sessions))
        rows.append({s.station, s.user, Formats::dateTime(s.opened),
                     s.isOpen() ? u"abierta"_s : Formats::dateTime(s.closed), Formats::currency(s.openingFloat),
                     Formats::currency(s.expected), s.counted ? Formats::currency(*s.counted) : QString(),
                     difference(s)});
    SgSessions->setRows(rows);
}

// Chooses the act BtnAcceptClick will carry out and prepares its page. m_entry and the visible
// page must always agree, so change either of them only through here.
void TFrDrawer::showEntry(Entry entry)
{
    m_entry = entry;
    switch (entry) {
    case Entry::None:
        GbEntry->setTitle(QString());
        PcEntry->setCurrentWidget(TsNone);
        break;
    case Entry::Open:
    case Entry::PutIn:
    // The three acts share one page and differ in their texts and in the reason, which is hidden
    // when the drawer is being opened.
    case Entry::TakeOut: {
        const bool isOpen = entry == Entry::Open;
        GbEntry->setTitle(isOpen                  ? u"Abrir caja"_s
                          : entry == Entry::PutIn ? u"Ingresar efectivo"_s
                                                  : u"Retirar efectivo"_s);
        LbAmount->setText(isOpen ? u"Fondo inicial"_s : u"Importe"_s);
        LbReason->setText(entry == Entry::TakeOut ? u"Motivo (obligatorio)"_s : u"Motivo"_s);
        LbReason->setVisible(!isOpen);
        EdReason->setVisible(!isOpen);
        // Emptied each time, so that an amount or a reason typed for one act cannot be accepted
        // for another.
        EdAmount->clear();
        EdReason->clear();
        PcEntry->setCurrentWidget(TsAmount);
        EdAmount->setFocus();
        break;
    }
    case Entry::Count:
        GbEntry->setTitle(u"Cerrar caja: efectivo contado"_s);
        for (QLineEdit *edit : std::as_const(EdPieces))
            edit->clear();
        EdCounted->clear();
        // Each count starts by pieces, even if the last one was typed as a total.
        RbPieces->setChecked(true);
        PcEntry->setCurrentWidget(TsCount);
        // Needed even after the calls above: setChecked emits nothing if the button was already
        // checked, and clearing an empty box emits nothing either.
        countChanged();
        // Comes last because a box has to be enabled to take the focus, and the boxes are disabled
        // while RbTotal is chosen. first() needs at least one denomination.
        EdPieces.first()->setFocus();
        break;
    }
    BtnAccept->setVisible(entry != Entry::None);
    BtnCancel->setVisible(entry != Entry::None);
}

void TFrDrawer::popup(const QString &message)
{
    m_messages.showPopup(message, frameGeometry());
}

void TFrDrawer::BtnOpenClick()
{
    showEntry(Entry::Open);
}

void TFrDrawer::BtnPutInClick()
{
    showEntry(Entry::PutIn);
}

void TFrDrawer::BtnTakeOutClick()
{
    showEntry(Entry::TakeOut);
}

void TFrDrawer::BtnCloseDrawerClick()
{
    showEntry(Entry::Count);
}

// Acts at once, without an entry page, and leaves m_entry and m_current alone. A result whose
// message is empty is passed over in silence.
void TFrDrawer::BtnOpenCashDrawerClick()
{
    const Drawer::Kick kick = Drawer::openByHand(m_db, m_printing, Drawer::cashier(m_session));
    if (kick == Drawer::Kick::Opened)
        popup(u"Cajón abierto."_s);
    else if (const QString why = Drawer::message(kick); !why.isEmpty())
        m_messages.showWarning(windowTitle(), why);
}

void TFrDrawer::BtnCancelClick()
{
    showEntry(Entry::None);
}

// Reads the count in whichever way is chosen. Both countChanged and BtnAcceptClick use it, so the
// total shown while typing and the one stored follow the same rules. Use *count only when the
// result is Done.
Drawer::Result TFrDrawer::readCount(Drawer::Count *count) const
{
    if (RbTotal->isChecked())
        return Drawer::countTotal(EdCounted->text(), count);
    // Empty boxes go along as empty texts, so the list has one entry for each denomination and the
    // positions stay right.
    QStringList texts;
    for (const QLineEdit *edit : EdPieces)
        texts.append(edit->text());
    return Drawer::countByPieces(texts, count);
}

// Runs at each change of a box or of the way of counting: it enables the boxes of the chosen way
// and shows the total so far, or why there is none.
void TFrDrawer::countChanged()
{
    const bool byPieces = RbPieces->isChecked();
    for (QLineEdit *edit : std::as_const(EdPieces))
        edit->setEnabled(byPieces);
    EdCounted->setEnabled(!byPieces);
    Drawer::Count count;
    const Drawer::Result read = readCount(&count);
    // An invalid count by pieces has its own text. With the total chosen and its box still empty,
    // an invalid amount shows nothing, so the cashier is not told of an error before typing. Other
    // results show their usual message.
    if (read == Drawer::Result::Done)
        LbCountTotal->setText(u"Total contado: "_s + Formats::currency(count.total));
    else if (read == Drawer::Result::InvalidAmount && byPieces)
        LbCountTotal->setText(Drawer::kInvalidPieces);
    else if (read == Drawer::Result::InvalidAmount && EdCounted->text().trimmed().isEmpty())
        LbCountTotal->setText(QString());
    else
        LbCountTotal->setText(Drawer::message(read));
}

// Sorts the results that are not Done by what the cashier can do about them.
void TFrDrawer::refused(const Drawer::Outcome &outcome)
{
    switch (outcome.result) {
    case Drawer::Result::InvalidAmount:
    case Drawer::Result::TooLarge:
    case Drawer::Result::CentsOnly:
    case Drawer::Result::ReasonRequired:
        // These concern what was typed, so the page stays open with its texts and can be
        // corrected.
        popup(Drawer::message(outcome));
        return;
    case Drawer::Result::AlreadyOpen:
    case Drawer::Result::NotOpen:
    case Drawer::Result::NotOwn:
    case Drawer::Result::NotAllowed:
        // another station (or window) changed the drawer: shown as it is now
        m_messages.showWarning(windowTitle(), Drawer::message(outcome));
        // The entry no longer fits the drawer, so it is dropped, and the drawer and the list are
        // both read again.
        showEntry(Entry::None);
        loadCurrent();
        loadSessions();
        return;
    case Drawer::Result::Done:
    case Drawer::Result::Failed:
        // A failure shows no message from here and leaves the entry page as it is. Done does not
        // get this far, because BtnAcceptClick calls this only for other results.
        return;
    }
}

// Carries out the act in m_entry. The early returns leave the page as it is with nothing stored;
// the calls that reach the core share the ending below the switch.
void TFrDrawer::BtnAcceptClick()
{
    const Drawer::Cashier cashier = Drawer::cashier(m_session);
    Drawer::Outcome outcome;
    switch (m_entry) {
    case Entry::None:
        return;
    case Entry::Open:
        outcome = Drawer::open(m_db, cashier, EdAmount->text());
        break;
    case Entry::PutIn:
    case Entry::TakeOut:
        // The session's id is needed below, so without an open drawer there is nothing to act on.
        if (!m_current)
            return;
        // The reason is checked before the movement is stored, and the focus goes back to the box
        // that has to be changed.
        if (const std::optional<StorableFields::Refused> refused = StorableFields::check(EdReason, EdReason->text())) {
            popup(refused->message);
            EdReason->setFocus();
            return;
        }
        // PutIn and TakeOut differ only in the direction passed. The amount goes as typed, and the
        // core's result says whether it could be used.
        outcome = Drawer::move(m_db, cashier, m_current->id,
                               m_entry == Entry::PutIn ? Drawer::Move::PutIn : Drawer::Move::TakeOut, EdAmount->text(),
                               EdReason->text());
        break;
    case Entry::Count: {
        if (!m_current)
            return;
        Drawer::Count count;
        // The count is read again from the boxes and not taken from the label, which is only for
        // showing.
        if (const Drawer::Result read = readCount(&count); read != Drawer::Result::Done) {
            popup(read == Drawer::Result::InvalidAmount && RbPieces->isChecked() ? Drawer::kInvalidPieces
                                                                                 : Drawer::message(read));
            return;
        }
        // Asked after the count has been found valid, so that the question can name the total.
        // Answering no keeps the page and its figures.
        if (!m_messages.askYesNo(u"Cerrar caja"_s,
                                 u"¿Cerrar la caja con %1 contados?"_s.arg(Formats::currency(count.total))))
            return;
        // Closing comes before printing, so no ticket is printed for a drawer that could not be
        // closed.
        outcome = Drawer::close(m_db, cashier, m_current->id, count);
        if (outcome.result == Drawer::Result::Done) {
            // closed whatever the printer does; the box says when it did not print
            Drawer::printSession(m_db, m_printing, m_session.idPc, outcome.session, count);
            // The :: is needed: the new variable's name is already in scope in its own initialiser
            // and would hide the function.
            const QString difference = ::difference(outcome.session);
            // difference may be empty, which leaves a space at the end of the text; trimmed
            // removes it.
            m_messages.showInfo(u"Cerrar caja"_s, u"Caja cerrada. Esperado %1, contado %2. %3"_s
                                                      .arg(Formats::currency(outcome.session.expected),
                                                           Formats::currency(count.total), difference)
                                                      .trimmed());
        }
        break;
    }
    }
    // Anything but Done ends here, before the page is closed, so that refused can choose to keep
    // what was typed.
    if (outcome.result != Drawer::Result::Done) {
        refused(outcome);
        return;
    }
    showEntry(Entry::None);
    // The returned session is used without reading the drawer again. After a close it is no longer
    // open, so m_current becomes empty and showCurrent offers "Abrir caja" to a user who may open
    // one; after the other acts it holds the new figures.
    m_current = outcome.session.isOpen() ? std::optional<Drawer::Session>(outcome.session) : std::nullopt;
    showCurrent();
    loadSessions();
}

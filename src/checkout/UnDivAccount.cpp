/*
 * Splits an open account by moving quantities of its items to another account of the table or to a
 * new one. The caller gives the account with setAccount before each showing; showEvent then runs
 * FormShow, which reads the items and the possible destinations, and CbAccountsDestinationChange
 * builds a fresh Split::Moves for the chosen one. The arrows change m_moves through moveSelected,
 * and showLines draws both sides from it. Nothing moved is stored until BtnOkClick hands m_moves
 * to Split::apply. done empties the lists and the grids but leaves m_outcome for the caller to
 * read.
 */
#include "checkout/UnDivAccount.h"

#include "checkout/UnDivAccountQty.h"
#include "data/Database.h"
#include "data/Formats.h"
#include "data/Log.h"
#include "data/Messages.h"
#include "data/Session.h"
#include "floor/FloorPlan.h"
#include "widgets/Grid.h"
#include "widgets/WindowLook.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

Grid *itemsGrid(const QString &name, QWidget *parent)
{
    // rowsOf fills the cells by position, so a column added or moved here has to be changed there
    // as well.
    auto *grid = new Grid({{u"Cant"_s, Grid::Kind::Number},
                           {u"Descripción"_s, Grid::Kind::Text},
                           {u"Precio"_s, Grid::Kind::Number},
                           {u"Importe"_s, Grid::Kind::Number}},
                          parent);
    grid->setObjectName(name);
    // a long article name gives way (elided, whole in its tooltip) so that
    // the amounts stay in view
    grid->setStretchColumn(1);
    return grid;
}

// A status bar of two panels, the first half the bar's width.
QFrame *statusBar(const QString &name, QLabel *&count, QLabel *&sum, QWidget *parent)
{
    auto *bar = new QFrame(parent);
    bar->setObjectName(name);
    const auto panel = [bar](const QString &panelName) {
        auto *label = new QLabel(bar);
        label->setObjectName(panelName);
        label->setAlignment(Qt::AlignCenter);
        label->setFrameShape(QFrame::StyledPanel);
        label->setMinimumHeight(22);
        return label;
    };
    // count and sum are references to the window's own pointers, so SbSourceCount, SbSourceSum and
    // the destination pair are null until this runs. The names come from the bar's: "SbSource"
    // gives "SbSourceCount" and "SbSourceSum".
    count = panel(name + u"Count"_s);
    sum = panel(name + u"Sum"_s);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(count, 1);
    layout->addWidget(sum, 1);
    return bar;
}

// A thick arrow pointing right (or left), big enough for a finger.
QIcon arrowIcon(bool right)
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2f, 0x4f, 0x6f));
    // The shaft runs from x 2 to 16 and is 8 high (y 12 to 20); the head spans y 3 to 29 at x 16
    // and ends in the tip at (30, 16).
    QPolygonF arrow{{2, 12}, {16, 12}, {16, 3}, {30, 16}, {16, 29}, {16, 20}, {2, 20}};
    // Mirrors the arrow with x' = 32 - x and leaves y alone: the tip goes from 30 to 2 and the
    // tail from 2 to 30, so both arrows fill the same part of the picture.
    if (!right)
        arrow = QTransform(-1, 0, 0, 1, 32, 0).map(arrow);
    p.drawPolygon(arrow);
    return {picture};
}

QToolButton *arrowButton(const QString &name, bool right, const QString &hint, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(arrowIcon(right));
    b->setIconSize(QSize(32, 32));
    b->setToolTip(hint);
    b->setFixedSize(52, 52);
    // the other arrow keeps its place when one is hidden
    QSizePolicy policy = b->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    b->setSizePolicy(policy);
    return b;
}

QLabel *banner(const QString &name, int height, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedHeight(height);
    // A label does not paint its palette's Window colour by itself; without this the colour
    // FormShow sets for the table's state would not be seen.
    label->setAutoFillBackground(true);
    QFont font(u"Segoe UI Semibold"_s);
    font.setBold(true);
    font.setPixelSize(16);
    label->setFont(font);
    return label;
}

// One row of texts per line, in the order of the lines, so that a grid row number is also an index
// into the list it came from. moveSelected depends on this.
QList<QStringList> rowsOf(const QList<Split::Line> &lines)
{
    QList<QStringList> rows;
    rows.reserve(lines.size());
    for (const Split::Line &line : lines)
        rows.append({Formats::quantity(line.item.qty), line.item.article, Formats::money(line.item.price),
                     Formats::money(line.item.amount)});
    return rows;
}

// Fills a grid, keeping the selected row where it was (or on the last one).
void fill(Grid *grid, const QList<Split::Line> &lines)
{
    // Read before setRows, which replaces the rows the selection refers to.
    const int selected = grid->currentRow();
    grid->setRows(rowsOf(lines));
    // If row 2 was selected and its line has gone, leaving two rows, clamp(2, 0, 1) selects row 1;
    // a row of -1 becomes 0. An empty list has to be left out, because clamp is undefined when the
    // upper bound is below the lower one.
    if (!lines.isEmpty())
        grid->selectRow(std::clamp(selected, 0, int(lines.size()) - 1));
}

} // namespace

// Only builds the widgets and connects them; reading the account is left to FormShow, so one
// window can be shown again for other accounts.
TFrDivAccount::TFrDivAccount(Database &db, const TSession &session, Messages &messages, QWidget *parent)
    : QDialog(parent), m_db(db), m_session(session), m_messages(messages)
{
    setObjectName(u"FrDivAccount"_s);
    setModal(true);
    setWindowTitle(u"Dividir cuenta"_s);
    setFixedSize(900, 560);
    setBackground(this, Qt::white);

    PnTableSelected = banner(u"PnTableSelected"_s, 36, this);

    GbSource = new QGroupBox(u"Origen"_s, this);
    GbSource->setObjectName(u"GbSource"_s);
    PnAliasNameSource = banner(u"PnAliasNameSource"_s, 30, GbSource);
    SgSource = itemsGrid(u"SgSource"_s, GbSource);
    SbSource = statusBar(u"SbSource"_s, SbSourceCount, SbSourceSum, GbSource);
    auto *source = new QVBoxLayout(GbSource);
    source->addWidget(PnAliasNameSource);
    source->addWidget(SgSource, 1);
    source->addWidget(SbSource);

    BtnToDestination = arrowButton(u"BtnToDestination"_s, true, u"Pasar al destino"_s, this);
    BtnToSource = arrowButton(u"BtnToSource"_s, false, u"Regresar al origen"_s, this);
    auto *arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(BtnToDestination);
    arrows->addSpacing(16);
    arrows->addWidget(BtnToSource);
    arrows->addStretch();

    GbDestination = new QGroupBox(u"Destino"_s, this);
    GbDestination->setObjectName(u"GbDestination"_s);
    PnTableSelected2 = new QWidget(GbDestination);
    PnTableSelected2->setObjectName(u"PnTableSelected2"_s);
    PnTableSelected2->setFixedHeight(30);
    CbAccountsDestination = new QComboBox(PnTableSelected2);
    CbAccountsDestination->setObjectName(u"CbAccountsDestination"_s);
    auto *chooser = new QHBoxLayout(PnTableSelected2);
    chooser->setContentsMargins(0, 0, 0, 0);
    chooser->addWidget(CbAccountsDestination);
    SgDestination = itemsGrid(u"SgDestination"_s, GbDestination);
    SbDestination = statusBar(u"SbDestination"_s, SbDestinationCount, SbDestinationSum, GbDestination);
    auto *destination = new QVBoxLayout(GbDestination);
    destination->addWidget(PnTableSelected2);
    destination->addWidget(SgDestination, 1);
    destination->addWidget(SbDestination);

    auto *sides = new QHBoxLayout;
    sides->addWidget(GbSource, 1);
    sides->addLayout(arrows);
    sides->addWidget(GbDestination, 1);

    BtnOk = new QPushButton(u"Aceptar"_s, this);
    BtnOk->setObjectName(u"BtnOk"_s);
    BtnOk->setDefault(true);
    BtnOk->setMinimumSize(100, 34);
    BtnCancel = new QPushButton(u"Cancelar"_s, this);
    BtnCancel->setObjectName(u"BtnCancel"_s);
    // A dialog's push button is otherwise auto-default and would take Enter while it has the
    // focus. Without that, Enter goes to BtnOk, the default button.
    BtnCancel->setAutoDefault(false);
    BtnCancel->setMinimumSize(100, 34);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PnTableSelected);
    layout->addLayout(sides, 1);
    layout->addLayout(okCancelRow(BtnOk, BtnCancel));

    // activated comes from the user's choice and not from clear, addItem or setCurrentIndex, so
    // FormShow can fill the combo without reading items for each step. It also comes when the same
    // entry is chosen again, which starts the split over too.
    connect(CbAccountsDestination, &QComboBox::activated, this, &TFrDivAccount::CbAccountsDestinationChange);
    connect(BtnToDestination, &QToolButton::clicked, this, &TFrDivAccount::BtnToDestinationClick);
    connect(BtnToSource, &QToolButton::clicked, this, &TFrDivAccount::BtnToSourceClick);
    connect(BtnOk, &QPushButton::clicked, this, &TFrDivAccount::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrDivAccount::BtnCancelClick);
}

// Stores the values without showing them; FormShow puts them on screen. done empties the list of
// accounts, so call this before every showing, not just the first.
void TFrDivAccount::setAccount(quint16 idTable, const QString &tableDescription, bool tableIsFree, qint32 idAccount,
                               const QString &aliasName, const QList<TAccount> &accountsOfTable)
{
    m_idTable = idTable;
    m_tableDescription = tableDescription;
    m_tableIsFree = tableIsFree;
    m_idSource = idAccount;
    m_aliasSource = aliasName;
    m_accountsOfTable = accountsOfTable;
}

// Created at the first move and then reused. The window is its parent and deletes it; the QPointer
// turns null if it goes earlier, and the next call makes another.
TFrDivAccountQty *TFrDivAccount::qtyDialog()
{
    if (!m_qtyDialog)
        m_qtyDialog = new TFrDivAccountQty(m_messages, this);
    return m_qtyDialog;
}

void TFrDivAccount::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFrDivAccount::FormShow()
{
    centreOnScreen(this);
    // Cleared at the start of a showing and not in done, because the caller reads outcome() after
    // the window has closed. A cancelled showing therefore does not return the result of an
    // earlier one.
    m_outcome = {};
    PnTableSelected->setText(m_tableDescription);
    QPalette colours = PnTableSelected->palette();
    colours.setColor(QPalette::Window, FloorPlan::colour(m_tableIsFree));
    PnTableSelected->setPalette(colours);
    PnAliasNameSource->setText(m_aliasSource);

    // Kept apart from m_moves so that another destination can start again from the same items
    // without reading the source account again.
    m_sourceItems = Split::loadItems(m_db, m_idSource);
    m_destinations = Split::destinations(Split::newAccountAlias(m_db, m_idTable), m_accountsOfTable, m_idSource);
    CbAccountsDestination->clear();
    // The entries go in with the order of m_destinations, since the combo's index is used directly
    // as an index into that list.
    for (const TAccountLite &entry : std::as_const(m_destinations)) {
        m_db.log().appendRecord(entry.toString());
        CbAccountsDestination->addItem(entry.aliasName);
    }
    CbAccountsDestination->setCurrentIndex(0);
    // Called by hand because setCurrentIndex does not emit activated; without it the grids would
    // stay empty until the user chose a destination.
    CbAccountsDestinationChange();
}

void TFrDivAccount::CbAccountsDestinationChange()
{
    const int index = CbAccountsDestination->currentIndex();
    // The index is -1 when the combo has no entries.
    if (index < 0 || index >= m_destinations.size())
        return;
    // every change of destination starts the split over
    const qint32 idDestination = m_destinations.at(index).id;
    // Built from m_sourceItems as last read, so whatever was moved towards the former destination
    // is dropped. The destination's items are read anew at each choice.
    m_moves = Split::Moves(m_idSource, m_sourceItems, idDestination, Split::loadItems(m_db, idDestination));
    // fill keeps the selected row, so the selection is put back to the top first; otherwise the
    // row chosen for the former destination would carry over.
    SgSource->setCurrentCell(0, 0);
    SgDestination->setCurrentCell(0, 0);
    showLines();
}

// Draws everything that depends on m_moves: rows, counts, sums and which buttons can be used. Each
// change to m_moves made while the window is open has to be followed by this call.
void TFrDivAccount::showLines()
{
    const QList<Split::Line> &source = m_moves.lines(Split::Side::Source);
    const QList<Split::Line> &destination = m_moves.lines(Split::Side::Destination);
    fill(SgSource, source);
    fill(SgDestination, destination);
    SbSourceCount->setText(Split::countText(source));
    SbSourceSum->setText(Split::sumText(source));
    SbDestinationCount->setText(Split::countText(destination));
    SbDestinationSum->setText(Split::sumText(destination));
    // An arrow is shown only while the side it takes from has lines, and "Aceptar" needs at least
    // one line at the destination.
    BtnToDestination->setVisible(!source.isEmpty());
    BtnToSource->setVisible(!destination.isEmpty());
    BtnOk->setEnabled(!destination.isEmpty());
    if (!destination.isEmpty())
        m_db.log().append(u"load itemsDestination..."_s);
}

// Asks for a quantity of the selected row and moves it in memory only. With a row of 3 the dialog
// offers 3; typing 1 passes 1 to move. Cancelling leaves m_moves as it was.
void TFrDivAccount::moveSelected(Split::Side from, Grid *grid)
{
    const int row = grid->currentRow();
    const QList<Split::Line> &lines = m_moves.lines(from);
    // There may be no selected row, and the index has to be valid before at() is used below.
    if (row < 0 || row >= lines.size())
        return;
    TFrDivAccountQty *dialog = qtyDialog();
    dialog->setItem(lines.at(row).item.article, lines.at(row).item.qty);
    if (dialog->exec() != QDialog::Accepted)
        return;
    // lines refers to the list inside m_moves, which this call may change, so it is not used from
    // here on.
    m_moves.move(from, row, dialog->qty());
    showLines();
}

void TFrDivAccount::BtnToDestinationClick()
{
    moveSelected(Split::Side::Source, SgSource);
}

void TFrDivAccount::BtnToSourceClick()
{
    moveSelected(Split::Side::Destination, SgDestination);
}

void TFrDivAccount::BtnOkClick()
{
    // The second test also protects first() below, which must not be called on an empty list.
    if (m_moves.lines(Split::Side::Destination).isEmpty() || m_destinations.isEmpty())
        return;
    // Keeps a second click from storing the split twice. The outcomes that leave the window open
    // go through showLines, which sets the button again.
    BtnOk->setEnabled(false);
    // Entry 0 gives the alias for a new account whichever destination is chosen; the chosen one's
    // id is already in m_moves.
    m_outcome = Split::apply(m_db, m_moves, m_destinations.first().aliasName, m_session.idUser);
    switch (m_outcome.kind) {
    case Split::Outcome::Kind::Applied:
        if (m_outcome.created)
            m_db.log().append(u"aliasName: %1 (%2)"_s.arg(m_outcome.aliasName).arg(m_outcome.idDestination));
        accept();
        return;
    case Split::Outcome::Kind::AccountChanged:
        // start over from the items as they are stored now
        m_messages.showWarning(windowTitle(), Split::message(m_outcome));
        // Only the source is read here; the next call reads the destination again and rebuilds
        // m_moves. The chosen destination stays, but the moves made so far are lost.
        m_sourceItems = Split::loadItems(m_db, m_idSource);
        CbAccountsDestinationChange();
        emit accountChanged();
        return;
    case Split::Outcome::Kind::NotOpen:
        m_messages.showWarning(windowTitle(), Split::message(m_outcome));
        emit accountClosed();
        reject();
        return;
    case Split::Outcome::Kind::Failed:
        // the database's box has been shown; nothing was stored
        break;
    }
    // Reached after a failure: the window stays open with its moves, and "Aceptar" can be pressed
    // again.
    showLines();
}

void TFrDivAccount::BtnCancelClick()
{
    reject();
}

// accept and reject both end here, so the lists are emptied however the window closes. m_outcome
// is left alone on purpose: BtnOkClick sets it just before accept, and the caller still needs it.
void TFrDivAccount::done(int result)
{
    m_sourceItems.clear();
    m_destinations.clear();
    m_accountsOfTable.clear();
    CbAccountsDestination->clear();
    m_moves = Split::Moves();
    SgSource->setRows({});
    SgDestination->setRows({});
    QDialog::done(result);
}

/*
 * Joins the floor page to the database and to the selection kept in ServiceModel. The tables read
 * from the database go both to the page, which draws them, and to m_tables, where a clicked id is
 * looked up. Entering, cancelling and saving all rebuild the floor through BtnTablesClick, while a
 * repeating timer updates it as long as the section is shown.
 */
#include "floor/FloorSection.h"

#include "data/Database.h"
#include "data/Log.h"
#include "data/Messages.h"
#include "data/Session.h"
#include "floor/FloorPage.h"
#include "floor/FloorPlan.h"
#include "floor/ServiceModel.h"
#include "floor/TableAccounts.h"

#include <QTimer>

using namespace Qt::StringLiterals;

FloorSection::FloorSection(Database &db, TSession &session, Messages &messages, ServiceModel &service, QObject *parent)
    : Section(parent), m_db(db), m_session(session), m_messages(messages), m_service(service), m_page(new FloorPage)
{
    setObjectName(u"FloorSection"_s);
    m_clean = new QTimer(this);
    m_clean->setSingleShot(true);
    // Leaving may happen inside a panel's own click signal, so the panels are freed from the event
    // loop, once that call has returned.
    m_clean->setInterval(1);
    connect(m_clean, &QTimer::timeout, this, &FloorSection::cleanTablesFisical);
    connect(m_page, &FloorPage::toolbarClicked, this, &FloorSection::BtnTablesClick);
    connect(m_page, &FloorPage::tableClicked, this, &FloorSection::PnTableClick);
    m_refresh = new QTimer(this);
    m_refresh->setInterval(kRefreshMs);
    connect(m_refresh, &QTimer::timeout, this, &FloorSection::refreshTablesFisical);
    // a move given up: the account stays, and shows again
    connect(m_page, &FloorPage::changingTableCancelled, this, [this] {
        m_service.setChangingTable(false);
        m_page->showChangingTable(false);
        emit tableTaken();
    });
}

QWidget *FloorSection::page()
{
    return m_page;
}

void FloorSection::enter()
{
    // A cleaning still pending from the last leave would otherwise empty the floor built next.
    m_clean->stop();
    // Cancel both reads the floor and takes the page out of rearranging, so entering starts from
    // the stored positions.
    BtnTablesClick(EditAction::Cancel);
    m_page->showChangingTable(m_service.isChangingTable());
    m_refresh->start();
}

void FloorSection::reload()
{
    // Must come before enter, which shows or hides the notice by this flag.
    m_service.setChangingTable(false);
    enter();
}

bool FloorSection::mayLeave()
{
    // The question comes last in the chain, so it appears only to a user who may edit positions
    // and is rearranging at that moment.
    return !(Access::editTablePositions(m_session.permissions()) && isEditingTablePositions() &&
             !confirmExitWithoutSaving(m_messages));
}

void FloorSection::leave()
{
    // a table chosen later no longer receives the shown account
    m_service.setChangingTable(false);
    m_page->showChangingTable(false);
    m_refresh->stop();
    m_clean->start();
}

QString FloorSection::statusText(int panel) const
{
    return panel == 2 ? FloorPlan::countText(m_tables.size()) : QString();
}

bool FloorSection::isEditingTablePositions() const
{
    return m_page->isPositioning();
}

void FloorSection::loadTablesFisical()
{
    const FloorPlan::Floor floor = FloorPlan::load(m_db);
    cleanTablesFisical();
    m_tables = floor.tables;
    m_page->build(floor, Access::editTablePositions(m_session.permissions()));
    emit statusChanged();
}

void FloorSection::refreshTablesFisical()
{
    // A refresh may build the panels again at their stored places, which would lose moves not yet
    // saved.
    if (isEditingTablePositions())
        return;
    const FloorPlan::Floor floor = FloorPlan::load(m_db);
    m_tables = floor.tables;
    m_page->refresh(floor, Access::editTablePositions(m_session.permissions()));
    emit statusChanged();
}

void FloorSection::cleanTablesFisical()
{
    m_page->cleanTablesFisical();
    m_tables.clear();
    m_db.log().append(u"after cleanTablesFisical"_s);
}

void FloorSection::BtnTablesClick(EditAction action)
{
    if (action == EditAction::Save && !FloorPlan::savePositions(m_db, m_page->positions()))
        return; // nothing was stored: the moves stay on screen to save again or cancel
    // The reload comes before showToolbarFor so that the panels' look is applied to the new
    // panels. Modify skips it and works on those already shown.
    if (action == EditAction::Cancel || action == EditAction::Save)
        loadTablesFisical();
    m_page->showToolbarFor(action);
}

void FloorSection::PnTableClick(quint16 idTable)
{
    const auto table =
        std::find_if(m_tables.cbegin(), m_tables.cend(), [idTable](const TTable &t) { return t.id == idTable; });
    if (table == m_tables.cend())
        return;
    const int option = TableAccounts::openingOption(m_db);
    if (!TableAccounts::mayTakeTable(m_db, m_session, *table, option)) {
        m_messages.showInfo(u"Abrir mesa"_s, u"La mesa no es atendida por tu usuario"_s);
        return;
    }
    m_service.selectTable(idTable);
    // In a move the account keeps its id, so ServiceModel::loadTable can find it among the new
    // table's accounts. Otherwise 0 matches no account, and loadTable picks the table's first open
    // one.
    if (m_service.isChangingTable())
        TableAccounts::moveAccount(m_db, m_service.idAccount(), idTable); // the moved account is shown next
    else
        m_service.setIdAccount(0);
    emit tableTaken();
}

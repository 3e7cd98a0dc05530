// The floor section of the main window: building the floor, rearranging it,
// and the rule that decides who may take a table.
#include "shell/UnMain.h"

#include "floor/FloorPage.h"
#include "floor/FloorPlan.h"
#include "floor/TableAccounts.h"

#include <QToolButton>

using namespace Qt::StringLiterals;

bool TFrMain::isEditingTablePositions() const
{
    return TabTablesFisicalPage->isPositioning();
}

void TFrMain::loadTablesFisical()
{
    const FloorPlan::Floor floor = FloorPlan::load(*m_db);
    cleanTablesFisical();
    tablesFisical = floor.tables;
    TabTablesFisicalPage->build(floor, Access::editTablePositions(m_session.permissions()));
    setStatusPanel(2, FloorPlan::countText(tablesFisical.size()));
    setStatusPanel(3, QString());
}

void TFrMain::cleanTablesFisical()
{
    TabTablesFisicalPage->cleanTablesFisical();
    tablesFisical.clear();
    m_log.append(u"after cleanTablesFisical"_s);
}

void TFrMain::BtnTablesClick(int tag)
{
    if (tag == 1 && !FloorPlan::savePositions(*m_db, TabTablesFisicalPage->positions()))
        return; // nothing was stored: the moves stay on screen to save again or cancel
    if (tag == 0 || tag == 1)
        loadTablesFisical();
    TabTablesFisicalPage->showToolbarFor(tag);
}

void TFrMain::PnTableClick(quint16 idTable)
{
    const auto table = std::find_if(tablesFisical.cbegin(), tablesFisical.cend(),
                                    [idTable](const TTable &t) { return t.id == idTable; });
    if (table == tablesFisical.cend())
        return;
    const int option = TableAccounts::openingOption(*m_db);
    if (!TableAccounts::mayTakeTable(*m_db, m_session, *table, option)) {
        showInfo(u"Abrir mesa"_s, u"La mesa no es atendida por tu usuario"_s);
        return;
    }
    idTableSelected = idTable;
    if (isChangingTable)
        TableAccounts::moveAccount(*m_db, idAccountOpenSelected, idTable); // the moved account is shown next
    else
        idAccountOpenSelected = 0;
    BtnMenu->click();
}

/*
 * Builds the widgets of one requests tab: a strip with the filter and three buttons above a
 * splitter with the request list and the items. It decides layout, object names and row colours,
 * but connects no button and sets no model; the section that creates the page does that through
 * the public members. The row colours and the cancel mark are read from the model's roles.
 */
#include "requests/RequestsPage.h"

#include "requests/RequestsHistory.h"
#include "widgets/DaysUserFilter.h"
#include "widgets/Grid.h"
#include "widgets/PagedGrid.h"
#include "widgets/WindowLook.h"

#include <QBoxLayout>
#include <QSplitter>
#include <QToolButton>

using namespace Qt::StringLiterals;
using RequestsHistory::Model;

namespace {

// A request the kitchen (or bar) never got stands out until it is sent.
const QColor kUnprinted(0xFF, 0xF3, 0xB0);
const QColor kSelected(0xB0, 0xC4, 0xDE);

} // namespace

RequestsPage::RequestsPage(const QString &name, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"Tab"_s + name);

    auto *strip = new QWidget(this);
    auto *top = new QHBoxLayout(strip);
    top->setContentsMargins(4, 4, 4, 4);
    Filter = new DaysUserFilter(name, strip, top);
    top->addStretch();
    BtnDel = speedButton(u"BtnDel"_s + name, u"Eliminar"_s, u"Eliminar pedido"_s, strip);
    BtnCancel = speedButton(u"BtnCancel"_s + name, u"Cancelar pedido"_s, u"Cancelar pedido"_s, strip);
    BtnPrint = speedButton(u"BtnPrint"_s + name, u"Volver a pedir"_s, u"Volver a pedir"_s, strip);
    top->addWidget(BtnDel);
    top->addWidget(BtnCancel);
    top->addWidget(BtnPrint);

    Splitter = new QSplitter(this);
    SgRequests = new PagedGrid(Splitter);
    SgRequests->setObjectName(u"Sg"_s + name);
    // Selection is tested first, so a selected request shows the selection colour even while it is
    // unprinted.
    SgRequests->setRowColour([](const QModelIndex &index, bool selected) {
        if (selected)
            return kSelected;
        return index.data(Model::IsPrintedRole).toBool() ? QColor(Qt::white) : kUnprinted;
    });
    SgRequests->setMarkColumn(Model::IsCanceled, Model::IsCanceledRole, notePicture());
    SgItems = new Grid(
        {{u"Cant"_s, Grid::Kind::Centred}, {u"Descripcion"_s, Grid::Kind::Text}, {u"Nota"_s, Grid::Kind::Text}},
        Splitter);
    SgItems->setObjectName(u"SgItems"_s + name);
    Splitter->addWidget(SgRequests);
    Splitter->addWidget(SgItems);
    // Index 0 is the list and 1 the items, from the order of the two addWidget() calls above.
    Splitter->setStretchFactor(0, 3);
    Splitter->setStretchFactor(1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(strip);
    layout->addWidget(Splitter, 1);
}

int RequestsPage::selectedRow() const
{
    // An empty or cleared list has no valid current index, hence the -1.
    const QModelIndex current = SgRequests->currentIndex();
    return current.isValid() ? current.row() : -1;
}

/*
 * Runs one tab of sent requests: it reads the filter, fills the list and the items, and hands the
 * button actions to RequestsHistory. A changed filter or a finished action leads to
 * loadRequests(), which fills the model, starts the background count and ends in selectRow(); that
 * ends in selectionChanged(), where items and button states are set. The status texts are built
 * from m_total, m_items and m_selected, which those steps keep up to date.
 */
#include "requests/RequestsSection.h"

#include "data/BackgroundRead.h"
#include "data/Database.h"
#include "data/FilterUsers.h"
#include "data/Formats.h"
#include "data/Log.h"
#include "data/Messages.h"
#include "data/Session.h"
#include "requests/RequestsPage.h"
#include "widgets/DaysUserFilter.h"
#include "widgets/Grid.h"
#include "widgets/PagedGrid.h"

#include <QItemSelectionModel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const auto kCancelCaption = u"Cancelar pedido"_s;
const auto kCancelText = u"¿Estás segur@ de enviar la cancelación del pedido?"_s;

} // namespace

RequestsSection::RequestsSection(Database &db, TSession &session, Messages &messages, PrintingFacility &printing,
                                 const RequestsHistory::Destination &to, const QString &name, QObject *parent)
    : Section(parent), m_db(db), m_session(session), m_messages(messages), m_printing(&printing), m_to(to),
      m_page(new RequestsPage(name)), m_model(new RequestsHistory::Model(db, to, this)),
      m_counts(new BackgroundRead(db, messages, this))
{
    setObjectName(name + u"Section"_s);
    // The model must be set before selectionModel() is asked for below: setting a model gives the
    // view a new selection model, and a connection to the earlier one would never fire.
    m_page->SgRequests->setModel(m_model);
    connect(m_page->Filter, &DaysUserFilter::changed, this, &RequestsSection::loadRequests);
    connect(m_page->SgRequests->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &RequestsSection::selectionChanged);
    connect(m_page->BtnPrint, &QToolButton::clicked, this, &RequestsSection::BtnPrintClick);
    connect(m_page->BtnCancel, &QToolButton::clicked, this, &RequestsSection::BtnCancelClick);
    connect(m_page->BtnDel, &QToolButton::clicked, this, &RequestsSection::BtnDelClick);
}

RequestsSection::~RequestsSection() = default;

QWidget *RequestsSection::page()
{
    return m_page;
}

void RequestsSection::leave()
{
    m_counts->close();
    m_total.reset();
    m_model->clear();
    // The items and the flag are reset directly, so that statusText() reports no items for a list
    // that is gone.
    m_items.clear();
    m_selected = false;
}

// Panel 2 is the requests count and panel 3 the items count. After a failed count m_total is
// empty, so panel 2 is blank instead of showing 0.
QString RequestsSection::statusText(int panel) const
{
    if (panel == 2 && isCounting())
        return u"Contando…"_s;
    if (panel == 2)
        return m_total ? RequestsHistory::countText(m_to, *m_total) : QString();
    if (panel == 3 && m_selected)
        return RequestsHistory::itemsText(m_items.size());
    return {};
}

bool RequestsSection::isCounting() const
{
    return m_counts->isRunning();
}

void RequestsSection::TabShow()
{
    // The filter is reset before the load because loadRequests() takes its days and user from it.
    m_page->Filter->reset(loadFilterUsers(m_db), m_session.isAdmin, m_session.idUser);
    loadRequests();
}

void RequestsSection::loadRequests()
{
    m_db.log().append(RequestsHistory::isBar(m_to) ? u"_loadRequestBar()"_s : u"_loadRequestKitchen()"_s);
    // Remembered before load() replaces the rows, so the same request can be selected again
    // afterwards; it is 0 when none was selected.
    const qint32 selected = selectedRequest().request.id;
    const DaysUserFilter *f = m_page->Filter;
    const RequestsHistory::Filter shown{f->first(), f->last(), f->idUser()};
    m_model->load(shown);
    m_total.reset();
    // The reading part uses the Database it is handed and its own copy of the filter, not the
    // section's members, which may change while it runs. The second function then stores the total
    // in the section.
    m_counts->start<qint64>(
        RequestsHistory::isBar(m_to) ? u"Bar: cuántos pedidos"_s : u"Cocina: cuántos pedidos"_s,
        [&to = m_to, shown](Database &db, ReadControl &) -> std::optional<qint64> {
            const qint64 count = RequestsHistory::count(db, to, shown);
            // Without this check a failed read would pass for a count of 0.
            if (!db.lastSucceeded())
                return std::nullopt;
            return count;
        },
        [this](std::optional<qint64> total) {
            m_total = total;
            emit statusChanged();
        });
    // Taken from the rows just loaded, since the total is not known yet.
    const bool any = m_model->rowCount() > 0;
    m_page->BtnPrint->setVisible(any);
    m_page->BtnCancel->setVisible(any);
    m_page->BtnDel->setVisible(any && m_session.isAdmin);
    // Just the rows held are searched, which after load() are the first page. A request from
    // further down, or one deleted, gives -1 and the first row is selected instead.
    const int row = m_model->rowOf(selected);
    selectRow(row < 0 ? 0 : row);
}

void RequestsSection::selectRow(int row)
{
    if (row < m_model->rowCount())
        m_page->SgRequests->setCurrentIndex(m_model->index(row, 0));
    // Called directly because the view signals nothing when the current row number stays the same
    // or the list is empty, yet the items and buttons must match the new rows.
    selectionChanged();
}

RequestsHistory::Request RequestsSection::selectedRequest() const
{
    return m_model->request(m_page->selectedRow());
}

void RequestsSection::selectionChanged()
{
    const RequestsHistory::Request selected = selectedRequest();
    m_selected = selected.request.id != 0;
    m_items = m_selected ? RequestsHistory::loadItems(m_db, m_to, selected.request.id) : QList<TRequestItem>();
    // A void's quantities change sign for display: a qty of -2 is listed as 2.
    QList<QStringList> rows;
    // a void lists what it took off
    for (const TRequestItem &item : std::as_const(m_items))
        rows.append({Formats::quantity(selected.isVoid ? -item.qty : item.qty), item.article, item.note});
    m_page->SgItems->setRows(rows);
    m_page->BtnPrint->setEnabled(m_selected && !selected.request.isCanceled);
    // Stays enabled for a cancelled request, whose cancellation ticket can be asked for again.
    m_page->BtnCancel->setEnabled(m_selected && !selected.isVoid);
    emit statusChanged();
}

void RequestsSection::tell(RequestsHistory::Outcome outcome, const QString &caption)
{
    const QString text = RequestsHistory::message(outcome);
    // An empty text means there is nothing to add: the action succeeded, or its failure was
    // already shown.
    if (!text.isEmpty())
        m_messages.showWarning(caption, text);
}

void RequestsSection::BtnPrintClick()
{
    const RequestsHistory::Request selected = selectedRequest();
    if (selected.request.id == 0 || selected.request.isCanceled)
        return;
    const RequestsHistory::Outcome outcome =
        RequestsHistory::resend(m_db, *m_printing, m_to, selected.request.id, m_session.idPc);
    tell(outcome, u"Volver a pedir"_s);
    loadRequests(); // printed now, or cancelled or gone elsewhere
}

void RequestsSection::BtnCancelClick()
{
    // Copied before the question is asked, so the answer applies to this request even if the
    // selection moves meanwhile.
    const RequestsHistory::Request selected = selectedRequest();
    if (selected.request.id == 0 || !m_messages.askYesNo(kCancelCaption, kCancelText))
        return;
    // isCanceled is passed as it was listed, not read afresh: that is how cancel() tells a
    // repeated ticket from a request cancelled elsewhere meanwhile.
    const RequestsHistory::Outcome outcome = RequestsHistory::cancel(
        m_db, *m_printing, m_to, selected.request.id, m_session.idPc, selected.request.isCanceled, m_session.actor());
    tell(outcome, kCancelCaption);
    loadRequests();
}

void RequestsSection::BtnDelClick()
{
    const RequestsHistory::Request selected = selectedRequest();
    // The administrator check is repeated here because the slot is public and can be called
    // without the button, which is merely hidden for others.
    if (selected.request.id == 0 || !m_session.isAdmin || !confirmDelete(m_messages, u"pedido"_s, true))
        return;
    tell(RequestsHistory::remove(m_db, m_to, selected.request.id, m_session.actor()), u"Eliminar pedido"_s);
    loadRequests();
}

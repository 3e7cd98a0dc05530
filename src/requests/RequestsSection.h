#pragma once

#include "requests/RequestsHistory.h"
#include "widgets/Section.h"

#include <optional>

class BackgroundRead;
class Database;
class Messages;
class PrintingFacility;
class RequestsPage;
struct TSession;

// "Cocina" or "Bar", one design over two tables: the requests sent in a
// range of days (a user's own, or anybody's for an administrator), the items
// of the selected one, and "Volver a pedir", "Cancelar pedido" and
// "Eliminar" (administrators). The list's first page shows at once; its
// count is read in the background ("Contando…" meanwhile), again for each
// filter, and no longer once the section is left.
class RequestsSection final : public Section
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RequestsSection)

public:
    // name: "Kitchen" or "Bar", as its controls are named.
    RequestsSection(Database &db, TSession &session, Messages &messages, PrintingFacility &printing,
                    const RequestsHistory::Destination &to, const QString &name, QObject *parent = nullptr);
    ~RequestsSection() override;

    QWidget *page() override;
    RequestsPage *requestsPage() const { return m_page; }
    RequestsHistory::Model *model() const { return m_model; }
    void setPrinting(PrintingFacility &printing) { m_printing = &printing; }

    void enter() override { TabShow(); }
    void reload() override { loadRequests(); }
    void leave() override;
    // "N pedido(s) a COCINA" (or "al BAR") and "N artículo(s) del pedido".
    bool hasStatus() const override { return true; }
    QString statusText(int panel) const override;
    // The requests of the list; nothing while they are counted or when the
    // count failed.
    std::optional<qint64> total() const { return m_total; }
    bool isCounting() const;

    void TabShow();
    void loadRequests();
    void selectionChanged();
    void BtnPrintClick();
    void BtnCancelClick();
    void BtnDelClick();

    RequestsHistory::Request selectedRequest() const;
    const QList<TRequestItem> &items() const { return m_items; }

private:
    void selectRow(int row);
    void tell(RequestsHistory::Outcome outcome, const QString &caption);

    Database &m_db;
    TSession &m_session;
    Messages &m_messages;
    PrintingFacility *m_printing;
    const RequestsHistory::Destination &m_to;
    RequestsPage *m_page = nullptr;
    RequestsHistory::Model *m_model = nullptr;
    BackgroundRead *m_counts = nullptr;
    std::optional<qint64> m_total;
    QList<TRequestItem> m_items; // of the selected request
    bool m_selected = false;     // a request is selected
};

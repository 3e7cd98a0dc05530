#pragma once

#include "data/EditAction.h"
#include "data/MasterRecords.h"
#include "widgets/Section.h"

#include <QList>

class QTimer;

class Database;
class FloorPage;
class Messages;
class ServiceModel;
struct TSession;

// "Mesas": the floor plan of the tables, rearranged by administrators, where
// a waiter takes a table by the opening rule (or, while an account changes
// table, gives it the shown account).
class FloorSection final : public Section
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FloorSection)

public:
    FloorSection(Database &db, TSession &session, Messages &messages, ServiceModel &service, QObject *parent = nullptr);

    QWidget *page() override;
    FloorPage *floorPage() const { return m_page; }
    // Builds the floor.
    void enter() override;
    // Builds it again; a move of the shown account ("Cambiar de mesa") ends.
    void reload() override;
    // Asks before the moves of a rearranging are thrown away.
    bool mayLeave() override;
    // Ends "Cambiar de mesa"; the panels go once the click that left is over.
    void leave() override;
    // "N mesa(s)" and nothing.
    bool hasStatus() const override { return true; }
    QString statusText(int panel) const override;

    // The tables as read when the floor was built.
    const QList<TTable> &tables() const { return m_tables; }
    bool isEditingTablePositions() const;

    void loadTablesFisical();
    // The floor read again while it shows: the tables' colours and stories
    // (every kRefreshMs, and when the notifier says the floor changed);
    // never while the tables are being rearranged.
    void refreshTablesFisical();
    static constexpr int kRefreshMs = 30'000;
    void cleanTablesFisical();
    // The toolbar: Modify starts rearranging, Save stores the positions and
    // ends it, Cancel ends it (both rebuild the floor).
    void BtnTablesClick(EditAction action);
    // A click on a table: the opening rule, then the account section.
    void PnTableClick(quint16 idTable);

signals:
    // A table was taken: the account section shows it.
    void tableTaken();

private:
    Database &m_db;
    TSession &m_session;
    Messages &m_messages;
    ServiceModel &m_service;
    FloorPage *m_page = nullptr;
    QList<TTable> m_tables;
    QTimer *m_clean = nullptr; // frees the panels after the floor is left
    QTimer *m_refresh = nullptr;
};

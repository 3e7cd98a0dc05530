#pragma once

#include <QDialog>

class BackgroundRead;
class Database;
class DaysUserFilter;
class PagedGrid;
class QComboBox;
class QLabel;
namespace AuditTrail {
class Model;
struct Filter;
} // namespace AuditTrail

// TFrAuditTrail, "Bitácora": what was undone or changed on the accounts, for
// administrators. The days (today when it opens), a user or everybody, a kind
// of act or every kind; the rows of years read a page at a time as the list
// scrolls, with the count of the whole range under it, read in the
// background ("Contando…" meanwhile). Nothing is changed here: the trail is
// read only.
class TFrAuditTrail final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrAuditTrail)

public:
    explicit TFrAuditTrail(Database &db, QWidget *parent = nullptr);
    ~TFrAuditTrail() override;

    AuditTrail::Model &model() { return *m_model; }
    // The filter the controls say.
    AuditTrail::Filter filter() const;

    // A filter changed: the list reads again from its first page.
    void loadTrail();
    // FormClose: the rows let go, the count stops; the next show starts
    // again from today.
    void done(int result) override;
    bool isCounting() const;

    QWidget *PnTop = nullptr;
    DaysUserFilter *Filter = nullptr; // DtFirstAuditTrail, DtLastAuditTrail, CbUsersAuditTrail
    QLabel *LbKinds = nullptr;
    QComboBox *CbKinds = nullptr;
    PagedGrid *SgAuditTrail = nullptr;
    QLabel *SbAuditTrail = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    Database &m_db;
    AuditTrail::Model *m_model = nullptr;
    BackgroundRead *m_counts = nullptr;
};

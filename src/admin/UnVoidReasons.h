#pragma once

#include "admin/ListEditor.h"
#include "admin/VoidReasons.h"

// TFrVoidReasons, "Motivos": the reasons a waiter chooses from when a sent
// item is voided or an account cancelled. A reason is only a description,
// typed in an input dialog when adding or modifying; the window has no
// fields and is always browsing. Reasons are deleted for good.
class TFrVoidReasons final : public ListEditor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrVoidReasons)

public:
    TFrVoidReasons(Database &db, Messages &messages, QWidget *parent = nullptr);

    const QList<VoidReasons::Reason> &records() const { return m_records; }

    // "Agregar" and "Modificar": the description asked until it is usable
    // (not blank, not another reason's) or the dialog is cancelled; what was
    // wrong is said each time.
    void BtnClick(EditAction action);

protected:
    QList<QStringList> readRecords() override;
    qint32 recordId(int row) const override;
    void cleanFields() override {}
    void loadFields(int) override {}
    QWidget *firstField() const override { return nullptr; }
    std::optional<Refusal> validate() override { return std::nullopt; }
    std::optional<qint32> store(bool, qint32) override { return std::nullopt; }
    bool removeRecord(qint32 id) override;
    bool keepsIdCurrent() const override { return true; }

public:
    // FormClose: the list let go; the next show reads it again.
    void done(int result) override;

private:
    QList<VoidReasons::Reason> m_records;
};

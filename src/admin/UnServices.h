#pragma once

#include "admin/ListEditor.h"
#include "admin/Services.h"

// TFrServices, "Tipos de servicio": the types of service an account can have.
// A service is only a description, typed in an input dialog when adding or
// modifying; the window has no fields and is always browsing. Services are
// deleted for good.
class TFrServices final : public ListEditor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrServices)

public:
    TFrServices(Database &db, Messages &messages, QWidget *parent = nullptr);

    const QList<TService> &records() const { return m_records; }

    // "Agregar" and "Modificar": the description asked until it is usable
    // (not blank, not another service's) or the dialog is cancelled.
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
    QList<TService> m_records;
};

#pragma once

#include "admin/EditorDialog.h"

class QLabel;
class QToolButton;

// The window of a settings record (this station, the business, the general
// settings): one record and no list. "Modificar" lets its fields be changed,
// "Guardar" checks and writes them, "Cancelar" reads them again; the status
// bar says which. An editor says how the record is read, checked and
// written.
class SettingsEditor : public EditorDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsEditor)

public:
    ~SettingsEditor() override;

    void FormShow() override;
    void BtnClick(EditAction action);

    QWidget *PnTop = nullptr;
    QToolButton *BtnEdit = nullptr;
    QToolButton *BtnSave = nullptr;
    QToolButton *BtnCancel = nullptr;
    QLabel *SbConfig = nullptr;

protected:
    SettingsEditor(Database &db, Messages &messages, QWidget *parent);

    // The stored record into the fields.
    virtual void load() = 0;
    virtual std::optional<Refusal> validate() { return std::nullopt; }
    // The fields written; false when the database failed (its box was shown;
    // the window stays modifying with what was typed).
    virtual bool store() = 0;

private:
    void applyLook();
};

#pragma once

#include "admin/EditorState.h"

#include <QDialog>

#include <optional>

class Database;
class Messages;
class QLabel;
class QToolButton;

// The window of a settings record (this station, the business, the general
// settings): one record and no list. "Modificar" lets its fields be changed,
// "Guardar" checks and writes them, "Cancelar" reads them again; the status
// bar says which. An editor says how the record is read, checked and
// written.
class SettingsEditor : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsEditor)

public:
    ~SettingsEditor() override;

    EditorState &state() { return m_state; }
    void FormShow();
    void BtnClick(EditAction action);
    // Closing while modifying asks first.
    void reject() override;

    QWidget *PnTop = nullptr;
    QToolButton *BtnEdit = nullptr;
    QToolButton *BtnSave = nullptr;
    QToolButton *BtnCancel = nullptr;
    QLabel *SbConfig = nullptr;

protected:
    SettingsEditor(Database &db, Messages &messages, QWidget *parent);

    Database &db() { return m_db; }
    Messages &messages() { return m_messages; }
    // Where the editor lays its fields out.
    QWidget *fieldsPanel() const { return m_fields; }
    void popup(const QString &message);

    // The stored record into the fields.
    virtual void load() = 0;
    // A save refused: the message and the field that gets the focus.
    struct Refusal
    {
        QString message;
        QWidget *field = nullptr;
    };
    virtual std::optional<Refusal> validate() { return std::nullopt; }
    // The fields written; false when the database failed (its box was shown;
    // the window stays modifying with what was typed).
    virtual bool store() = 0;
    virtual void setFieldsEnabled(bool enabled);
    virtual QWidget *firstField() const { return nullptr; }

    void showEvent(QShowEvent *event) override;

private:
    void applyLook();

    Database &m_db;
    Messages &m_messages;
    EditorState m_state;
    QWidget *m_fields = nullptr;
};

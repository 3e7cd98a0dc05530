#pragma once

#include "admin/EditorState.h"

#include <QDialog>

#include <optional>

class Database;
class Messages;

// What every editor window shares, the list editors and the settings
// windows alike: the database and the boxes it talks through, the state,
// the panel its fields are laid out on, the checks of a save shown over the
// window, and closing while editing asks first.
class EditorDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditorDialog)

public:
    ~EditorDialog() override;

    EditorState &state() { return m_state; }
    // Runs on every show: the window starts observing.
    virtual void FormShow() = 0;
    // Closing while editing asks first; nothing is saved either way.
    void reject() override;

protected:
    EditorDialog(Database &db, Messages &messages, QWidget *parent);

    Database &db() { return m_db; }
    Messages &messages() { return m_messages; }
    // Where the editor lays its field controls out.
    QWidget *fieldsPanel() const { return m_fields; }
    // Shows a message over the window.
    void popup(const QString &message);

    // A save refused: the message shown over the window and the field that
    // gets the focus.
    struct Refusal
    {
        QString message;
        QWidget *field = nullptr;
    };
    // Shows a refusal; true when there was one.
    bool refused(const std::optional<Refusal> &refusal);
    // The first check of every save: a field whose text the database cannot
    // keep (an emoji, a euro sign), named, before the editor's own checks.
    std::optional<Refusal> unstorableText() const;

    // The field controls follow the state (the whole panel, unless the
    // editor says more).
    virtual void setFieldsEnabled(bool enabled);
    virtual QWidget *firstField() const { return nullptr; }
    // The first field gets the focus while editing.
    void focusFirstField();

    void showEvent(QShowEvent *event) override;

private:
    Database &m_db;
    Messages &m_messages;
    EditorState m_state;
    QWidget *m_fields = nullptr;
};

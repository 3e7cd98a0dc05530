#include "admin/EditorDialog.h"

#include "data/Messages.h"
#include "widgets/WindowLook.h"

using namespace Qt::StringLiterals;

EditorDialog::EditorDialog(Database &db, Messages &messages, QWidget *parent)
    : QDialog(parent), m_db(db), m_messages(messages), m_fields(new QWidget(this))
{
    setModal(true);
    setBackground(this, Qt::white);
    m_fields->setObjectName(u"PnFields"_s);
}

EditorDialog::~EditorDialog() = default;

void EditorDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreOnScreen(this);
    FormShow();
}

void EditorDialog::popup(const QString &message)
{
    m_messages.showPopup(message, frameGeometry());
}

bool EditorDialog::refused(const std::optional<Refusal> &refusal)
{
    if (!refusal)
        return false;
    popup(refusal->message);
    if (refusal->field)
        refusal->field->setFocus();
    return true;
}

void EditorDialog::setFieldsEnabled(bool enabled)
{
    m_fields->setEnabled(enabled);
}

void EditorDialog::focusFirstField()
{
    if (m_state.isEditing())
        if (QWidget *field = firstField())
            field->setFocus();
}

void EditorDialog::reject()
{
    if (m_state.isEditing() && !confirmExitWithoutSaving(m_messages))
        return;
    if (m_state.isEditing())
        m_state.apply(EditAction::Cancel);
    QDialog::reject();
}

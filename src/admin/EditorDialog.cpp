#include "admin/EditorDialog.h"

#include "data/Messages.h"
#include "widgets/StorableFields.h"
#include "widgets/WindowLook.h"

#include <QPushButton>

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
    // No push button of an editor is its default: Enter in a field or in the
    // search box must not press one (in the clients window opened from an
    // account, that attached whichever client was selected and closed).
    for (QPushButton *button : findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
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

std::optional<EditorDialog::Refusal> EditorDialog::unstorableText() const
{
    if (const std::optional<StorableFields::Refused> refused = StorableFields::check(this))
        return Refusal{refused->message, refused->field};
    return std::nullopt;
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

/*
 * Decides how an editor moves between observing, modifying and adding: next works out the mode,
 * apply stores it, and look says which controls go with it, without touching any control.
 */
#include "admin/EditorState.h"

#include "data/Formats.h"

EditorState::Look EditorState::look(Mode mode)
{
    if (mode == Mode::Observing)
        return {.listButtons = true, .saveCancel = false, .listEnabled = true, .fieldsEnabled = false};
    return {.listButtons = false, .saveCancel = true, .listEnabled = false, .fieldsEnabled = true};
}

EditorState::Mode EditorState::next(Mode mode, EditAction action)
{
    switch (action) {
    case EditAction::Cancel:
    case EditAction::Save:
        return mode == Mode::Observing && action == EditAction::Save ? mode : Mode::Observing;
    case EditAction::Modify:
        return mode == Mode::Observing ? Mode::Modifying : mode;
    case EditAction::Add:
        return mode == Mode::Observing ? Mode::Adding : mode;
    }
    return mode;
}

EditorState::Mode EditorState::apply(EditAction action)
{
    const Mode to = next(m_mode, action);
    // Cleared only on entering an editing mode. Saving or cancelling leaves the flag as it was, so
    // it can still be read after the change.
    if (to != m_mode && to != Mode::Observing)
        isImageChanged = false;
    m_mode = to;
    return m_mode;
}

QString countCaption(qint64 count, const QString &noun, const QString &plural)
{
    return Formats::number(count) + noun + (count == 1 ? QString() : plural);
}

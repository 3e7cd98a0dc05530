#pragma once

#include "data/EditAction.h"

#include <QString>

// The state of a master-data editor: observing the selected record,
// modifying it, or adding a new one, driven by the named actions of its
// buttons. Which controls each state shows or enables is one table here, for
// every editor.
class EditorState
{
public:
    enum class Mode { Observing, Modifying, Adding };

    // What a mode shows: the add / modify / delete (and search) strip, the
    // save / cancel strip, the list, the fields.
    struct Look
    {
        bool listButtons = false;
        bool saveCancel = false;
        bool listEnabled = false;
        bool fieldsEnabled = false;

        bool operator==(const Look &) const = default;
    };
    static Look look(Mode mode);

    // The mode an action leads to from another. Save and Modify are asked
    // only once the editor allowed them (its validation passed, the record is
    // not protected); an action that makes no sense in a mode (Save while
    // observing, Add while modifying) leaves it as it is.
    static Mode next(Mode mode, EditAction action);

    Mode mode() const { return m_mode; }
    bool isEditing() const { return m_mode != Mode::Observing; }
    bool isAdding() const { return m_mode == Mode::Adding; }
    // Takes the action: the new mode.
    Mode apply(EditAction action);

    // The record being modified (0 while adding, or when none).
    qint32 idCurrent = 0;
    // The picture was loaded or cleared during this modification.
    bool isImageChanged = false;
    // The next list load selects the first row (a search was typed).
    bool isSelectFirst = false;

private:
    Mode m_mode = Mode::Observing;
};

// The count caption of a list: "0 mesas", "1 mesa", "12 mesas" from the noun
// " mesa" and the ending "s".
QString countCaption(qint64 count, const QString &noun, const QString &plural);

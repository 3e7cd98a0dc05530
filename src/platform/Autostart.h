#pragma once

#include <QString>

// Starting the program with the user's desktop session: once enabled, the
// session starts the given executable every time the user logs in. The
// setting belongs to the user of this computer, not to the database. One
// implementation per system, as for Platform.
namespace Autostart {

// The file that holds the setting.
QString entryPath();

// The session starts executable from its next login on, in workingDir (the
// folder the program was started from: its data.ini is found there, as on
// this start); false when the setting cannot be written.
bool enable(const QString &executable, const QString &workingDir);

// The session no longer starts the program; false when the setting is there
// and cannot be removed (none at all is already disabled).
bool disable();

bool isEnabled();

} // namespace Autostart

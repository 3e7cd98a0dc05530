#pragma once

// What a button asks of an editing view: the named actions behind the tags
// of the floor's toolbar, the account buttons and the master-data editors.
enum class EditAction {
    Cancel = 0, // end editing, keep what is stored
    Save = 1,   // store what is on screen
    Modify = 2, // start changing what is shown
    Add = 3,    // start a new one
};

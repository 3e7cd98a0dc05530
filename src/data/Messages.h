#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

// Every way the program talks to the user through a box of its own: the modal
// error and information boxes, the Yes/No confirmations, the input dialog, the
// file dialogs and the popup notice. The windows get the real implementation;
// tests hand in one that answers in advance and records what was shown.
class Messages
{
public:
    virtual ~Messages() = default;

    // Modal box captioned "Error" with an error icon and one OK button.
    virtual void showError(const QString &message) = 0;
    // Modal box with the given caption, an information icon and one OK button.
    virtual void showInfo(const QString &caption, const QString &message) = 0;
    // Modal box with the given caption, a warning icon and one OK button.
    virtual void showWarning(const QString &caption, const QString &message) = 0;
    // The popup notice centred over a screen rectangle; it hides itself.
    virtual void showPopup(const QString &message, const QRect &over) = 0;
    // Modal box with a warning icon and Yes/No buttons; true for Yes.
    virtual bool askYesNo(const QString &caption, const QString &message) = 0;
    // The same box with Yes as its default button, for a question whose Yes
    // is what the user just asked for; answered as askYesNo where nobody sees
    // a default.
    virtual bool askYesNoDefaultYes(const QString &caption, const QString &message)
    {
        return askYesNo(caption, message);
    }
    // Input dialog with one line of text; nothing when cancelled.
    virtual std::optional<QString> askText(const QString &caption, const QString &prompt, const QString &initial) = 0;
    // Input dialog for a password: what is typed shows as dots and is never
    // logged nor kept; nothing when cancelled.
    virtual std::optional<QString> askPassword(const QString &caption, const QString &prompt) = 0;
    // Input dialog choosing one of items (not editable); nothing when cancelled.
    virtual std::optional<QString> askChoice(const QString &caption, const QString &prompt,
                                             const QStringList &items) = 0;
    // File-open dialog; the chosen file's full name, or empty when cancelled.
    virtual QString openFile(const QString &title, const QString &filter) = 0;
    // File-save dialog opened on proposed (a full name); the chosen file's
    // full name, or empty when cancelled. A file that exists has been
    // confirmed for replacing by the dialog itself.
    virtual QString saveFile(const QString &title, const QString &proposed, const QString &filter) = 0;
    // Picture-open dialog; the chosen file's full name, or empty when cancelled.
    virtual QString openPicture(const QString &title) = 0;
};

// Messages where nobody is there to answer (a worker thread, a service, a
// benchmark): every box and popup goes to told(), with its level; every
// question is answered No or Cancel, every dialog with nothing.
class UnattendedMessages : public Messages
{
public:
    enum class Level { Error, Warning, Info };

    void showError(const QString &message) final { told(Level::Error, message); }
    void showInfo(const QString &, const QString &message) final { told(Level::Info, message); }
    void showWarning(const QString &, const QString &message) final { told(Level::Warning, message); }
    void showPopup(const QString &message, const QRect &) final { told(Level::Info, message); }
    bool askYesNo(const QString &, const QString &) final { return false; }
    std::optional<QString> askText(const QString &, const QString &, const QString &) final { return {}; }
    std::optional<QString> askPassword(const QString &, const QString &) final { return {}; }
    std::optional<QString> askChoice(const QString &, const QString &, const QStringList &) final { return {}; }
    QString openFile(const QString &, const QString &) final { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) final { return {}; }
    QString openPicture(const QString &) final { return {}; }

protected:
    virtual void told(Level level, const QString &message) = 0;
};

// The two confirmations of the editors and the floor plan, composed here so
// that their texts are one rule for every caller.
QString confirmDeleteCaption(const QString &noun);
QString confirmDeleteText(const QString &noun, bool masculine);
bool confirmDelete(Messages &messages, const QString &noun, bool masculine);
bool confirmExitWithoutSaving(Messages &messages);

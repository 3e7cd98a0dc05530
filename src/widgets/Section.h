#pragma once

#include <QObject>
#include <QString>

class QWidget;

// One section of the main window ("Cuenta y menú", "Mesas", "Cuentas",
// "Cocina", "Bar"): a page with its own state, dialogs and handlers. The main
// window only hosts sections: it shows one page at a time and asks the
// section being left and the one being entered.
class Section : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Section)

public:
    using QObject::QObject;
    ~Section() override = default;

    // The page shown while the section is on screen.
    virtual QWidget *page() = 0;
    // The section comes on screen: it loads what it shows.
    virtual void enter() = 0;
    // Its button is clicked while it shows: it loads again.
    virtual void reload() { enter(); }
    // Whether the user may leave now (a section may ask first).
    virtual bool mayLeave() { return true; }
    // The section goes off screen: it lets go of what it holds.
    virtual void leave() {}
    // Whether the section writes the status bar's panels 2 and 3, and what.
    virtual bool hasStatus() const { return false; }
    virtual QString statusText(int panel) const
    {
        Q_UNUSED(panel)
        return {};
    }

signals:
    // A status text changed while the section shows.
    void statusChanged();
};

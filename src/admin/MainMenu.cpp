/*
 * Builds the main window's menus from the table kItems and opens what their items stand for. An
 * item's index in that table is also its place in m_windows, where its dialog is kept after the
 * first opening. A click asks the permission and goes to openAt(), which either runs a flow or
 * shows the dialog modally. m_rules pairs every action with its permission test, and setLoggedIn()
 * has to be called whenever the session changes to show or hide them accordingly.
 */
#include "admin/MainMenu.h"

#include "admin/BackupFlows.h"
#include "admin/UnArticles.h"
#include "admin/UnAuditTrail.h"
#include "admin/UnBusinessData.h"
#include "admin/UnCategories.h"
#include "admin/UnClients.h"
#include "admin/UnConfig.h"
#include "admin/UnDevices.h"
#include "admin/UnServices.h"
#include "admin/UnTables.h"
#include "admin/UnThisStation.h"
#include "admin/UnUsers.h"
#include "admin/UnWaysPay.h"
#include "checkout/UnCashClose.h"
#include "checkout/UnDrawer.h"
#include "data/Permissions.h"
#include "data/Session.h"

#include <QMainWindow>
#include <QMenuBar>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

using Context = MainMenu::Context;

// An item of the main menu. It opens its window, or runs its flow when it has
// no window.
struct Item
{
    // Has to equal a name in kMenus, for the constructor adds an item only under the menu with
    // that name.
    const char16_t *menu; // the top-level menu's object name
    const char16_t *name;
    const char16_t *caption;
    bool (*allowed)(const Permissions &);
    // its window, over the main window; null for a flow
    QDialog *(*make)(const Context &, QWidget *parent);
    // An item has either make or run. openAt() looks at run first, and windowAt() calls make
    // without testing it.
    void (*run)(const Context &) = nullptr;
    // made on the printing facility: made again on a new one
    bool prints = false;
    // done before every opening from the menu
    void (*prepare)(QDialog *) = nullptr;
};

const struct
{
    const char16_t *name;
    const char16_t *caption;
} kMenus[] = {
    {u"MiConfiguration", u"Configuración"}, {u"MiProductsMenu", u"Menú de productos"}, {u"MiReports", u"Reportes"}};

// The order here is the order inside each menu. The lambdas capture nothing, since they must
// convert to plain function pointers; all they need comes through the Context.
const Item kItems[] = {
    {u"MiConfiguration", u"MiAuditTrail", u"Bitácora", &Access::mainMenu,
     [](const Context &c, QWidget *parent) -> QDialog * { return new TFrAuditTrail(c.db, parent); }},
    {u"MiConfiguration", u"MiClients", u"Clientes", &Access::mainMenu,
     [](const Context &c, QWidget *parent) -> QDialog * {
         auto *clients = new TFrClients(c.db, c.messages, c.session, parent);
         // Connected where the window is made and not in prepare, which runs at every opening and
         // would add one more connection each time. With parent as the context object, the
         // connection ends with the main window.
         QObject::connect(clients, &TFrClients::accountChanged, parent, c.accountChanged);
         return clients;
     },
     nullptr, false,
     // from the menu it only keeps the clients ("Buscar" of an account opens it for that account)
     [](QDialog *clients) { static_cast<TFrClients *>(clients)->setMode(TFrClients::Mode::Menu); }},
    {u"MiConfiguration", u"MiBusinessData", u"Datos del negocio", &Access::mainMenu,
     [](const Context &c, QWidget *parent) -> QDialog * {
         return new TFrBusinessData(c.db, c.messages, c.notifier, parent);
     }},
    {u"MiConfiguration", u"MiDevices", u"Dispositivos móviles", &Access::mainMenu,
     [](const Context &c, QWidget *parent) -> QDialog * { return new TFrDevices(c.db, c.messages, parent); }},
    {u"MiConfiguration", u"MiThisStation", u"Éste equipo", &Access::mainMenu,
     [](const Context &c, QWidget *parent) -> QDialog * {
         // The printing facility is handed over when the window is made, hence the true that ends
         // this entry: setPrinting() then deletes the window, and the next opening makes it with
         // the new facility.
         return new TFrThisStation(c.db, c.messages, c.session, *c.printing, c.notifier, parent);
     },
     nullptr, true},
    {u"MiConfiguration", u"MiWaysPays", u"Formas de pago", &Access::mainMenu,
     [](const Context &c, QWidget *parent) -> QDialog * { return new TFrWaysPay(c.db, c.messages, parent); }},
    {u"MiConfiguration", u"MiGeneral", u"General", &Access::mainMenu,
     [](const Context &c, QWidget *parent) -> QDialog * {
         return new TFrConfig(c.db, c.messages, c.notifier, c.certificateFolder, parent);
     }},
    {u"MiConfiguration", u"MiTables", u"Mesas", &Access::mainMenu,
     [](const Context &c, QWidget *parent) -> QDialog * {
         return new TFrTables(c.db, c.messages, c.notifier, parent);
     }},
    {u"MiConfiguration", u"MiBackup", u"Respaldar base de datos...", &Access::mainMenu, nullptr,
     [](const Context &c) { BackupFlows(c.db, c.messages).backup(); }},
    {u"MiConfiguration", u"MiRestore", u"Restaurar respaldo...", &Access::mainMenu, nullptr,
     [](const Context &c) { BackupFlows(c.db, c.messages).restore(); }},
    {u"MiConfiguration", u"MiServices", u"Tipos de servicio", &Access::mainMenu,
     [](const Context &c, QWidget *parent) -> QDialog * { return new TFrServices(c.db, c.messages, parent); }},
    {u"MiConfiguration", u"MiUsers", u"Usuarios", &Access::mainMenu,
     [](const Context &c, QWidget *parent) -> QDialog * { return new TFrUsers(c.db, c.messages, parent); }},
    {u"MiProductsMenu", u"MiArticles", u"Artículos", &Access::mainMenu,
     [](const Context &c, QWidget *parent) -> QDialog * {
         return new TFrArticles(c.db, c.messages, c.notifier, parent);
     }},
    {u"MiProductsMenu", u"MiCategories", u"Categorías", &Access::mainMenu,
     [](const Context &c, QWidget *parent) -> QDialog * {
         return new TFrCategories(c.db, c.messages, c.notifier, parent);
     }},
    {u"MiReports", u"MiCashClose", u"Corte de caja", &Access::cashClose,
     [](const Context &c, QWidget *parent) -> QDialog * {
         return new TFrCashClose(c.db, c.session, c.messages, *c.printing, parent);
     },
     nullptr, true},
    {u"MiReports", u"MiDrawer", u"Caja", &Access::drawer,
     [](const Context &c, QWidget *parent) -> QDialog * {
         return new TFrDrawer(c.db, c.session, c.messages, *c.printing, parent);
     },
     nullptr, true},
};

} // namespace

// The main window becomes the parent of this object and of the dialogs, so Qt deletes them with
// it. The actions start out visible, so setLoggedIn() has to follow before the user sees the bar.
MainMenu::MainMenu(Context context, QMainWindow *window)
    : QObject(window), m_context(std::move(context)), m_window(window), m_bar(window->menuBar()),
      m_windows(std::size(kItems))
{
    for (const auto &spec : kMenus) {
        QMenu *menu = m_bar->addMenu(QString::fromUtf16(spec.caption));
        menu->setObjectName(QString::fromUtf16(spec.name));
        for (std::size_t i = 0; i < std::size(kItems); ++i) {
            const Item &item = kItems[i];
            if (QString::fromUtf16(item.menu) != menu->objectName())
                continue;
            QAction *action = menu->addAction(QString::fromUtf16(item.caption));
            action->setObjectName(QString::fromUtf16(item.name));
            m_rules.emplace_back(action, item.allowed);
            // The index is captured by value, because i changes with the loop. The permissions are
            // read at the click, not now, so they are those of whoever is logged in then.
            connect(action, &QAction::triggered, this, [this, i] {
                // the menu shows only to those allowed; the item asks again
                if (kItems[i].allowed(m_context.session.permissions()))
                    openAt(i);
            });
        }
    }
}

MainMenu::~MainMenu() = default;

// Puts an item directly on the bar, outside kItems: setLoggedIn() shows and hides it like the
// others, but open() and window() do not know its name, and the caller connects the returned
// action.
QAction *MainMenu::addItem(const QString &name, const QString &caption, bool (*allowed)(const Permissions &))
{
    QAction *action = m_bar->addAction(caption);
    action->setObjectName(name);
    m_rules.emplace_back(action, allowed);
    return action;
}

// The items come first, because a menu is then shown only if one of its items is visible. A user
// allowed nothing but Access::drawer sees "Reportes" with "Caja" alone, and the other two menus
// disappear.
void MainMenu::setLoggedIn(bool loggedIn)
{
    const Permissions permissions = m_context.session.permissions();
    for (const auto &[action, allowed] : m_rules)
        action->setVisible(loggedIn && allowed(permissions));
    for (QAction *top : m_bar->actions()) {
        // An action without a menu is an item from addItem(), already settled by the loop above.
        if (!top->menu())
            continue;
        const QList<QAction *> items = top->menu()->actions();
        top->setVisible(std::any_of(items.cbegin(), items.cend(), [](QAction *a) { return a->isVisible(); }));
    }
}

// The permission is asked by the click handler and not here, so a caller in code decides for
// itself whether the user may open the item.
void MainMenu::open(QStringView name)
{
    openAt(indexOf(name));
}

// Gives the dialog without showing it or running prepare, and makes it if needed. The name must be
// that of an item with a window, not of a flow.
QDialog *MainMenu::window(QStringView name)
{
    return windowAt(indexOf(name));
}

void MainMenu::setPrinting(PrintingFacility &printing)
{
    // The new facility is stored before the old windows go, so whatever is made from now on uses
    // it. Deleting a dialog clears its QPointer, which is how windowAt() knows to make it again;
    // for one never made, the delete does nothing.
    m_context.printing = &printing;
    for (std::size_t i = 0; i < std::size(kItems); ++i)
        if (kItems[i].prints)
            delete m_windows[i];
}

std::size_t MainMenu::indexOf(QStringView name) const
{
    const auto found =
        std::find_if(std::begin(kItems), std::end(kItems), [name](const Item &item) { return name == item.name; });
    // Names are fixed in the code, so an unknown one is a programming error; the assertion catches
    // it in debug builds only.
    Q_ASSERT(found != std::end(kItems));
    return std::size_t(found - std::begin(kItems));
}

QDialog *MainMenu::windowAt(std::size_t index)
{
    // A reference into m_windows, so the assignment below stores the new dialog for later calls.
    // The same dialog then serves every opening and keeps its state between them.
    QPointer<QDialog> &made = m_windows[index];
    if (!made)
        made = kItems[index].make(m_context, m_window);
    return made;
}

void MainMenu::openAt(std::size_t index)
{
    const Item &item = kItems[index];
    if (item.run) {
        item.run(m_context);
        return;
    }
    // prepare runs at each opening because the dialog is reused: the clients window may have been
    // left in another mode. exec() returns only when the dialog closes.
    QDialog *shown = windowAt(index);
    if (item.prepare)
        item.prepare(shown);
    shown->exec();
}

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringView>

#include <functional>
#include <utility>
#include <vector>

class ChangeNotifier;
class Database;
class Messages;
class Permissions;
class PrintingFacility;
class QAction;
class QDialog;
class QMainWindow;
class QMenuBar;
struct TSession;

// The main window's menu bar: its menus and items, who may use each and what
// each opens, all from one table (in MainMenu.cpp). An item's window is made
// on first use, over the main window, and the same window opens again after;
// an item without a window runs a flow of its own (the backups). A new window
// is one more row of the table.
class MainMenu final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainMenu)

public:
    // What the windows are made with: the main window's.
    struct Context
    {
        Database &db;
        Messages &messages;
        TSession &session;
        ChangeNotifier &notifier;
        PrintingFacility *printing;
        QString certificateFolder; // where the phones' certificate is made
        // the clients window wrote the shown account's client
        std::function<void()> accountChanged;
    };

    // The table's menus and items, in window's menu bar.
    MainMenu(Context context, QMainWindow *window);
    ~MainMenu() override;

    // An item of the main window's own (the about box), after the table's.
    QAction *addItem(const QString &name, const QString &caption, bool (*allowed)(const Permissions &));
    // The items the user logged in may use, and the menus that hold any;
    // nothing while nobody is logged in.
    void setLoggedIn(bool loggedIn);

    // What the item of that object name opens, as choosing it does, without
    // asking the permissions again.
    void open(QStringView name);
    // The item's window, made on first use.
    QDialog *window(QStringView name);

    // The windows made on the previous facility are made again, on this one,
    // when next opened.
    void setPrinting(PrintingFacility &printing);

private:
    std::size_t indexOf(QStringView name) const;
    QDialog *windowAt(std::size_t index);
    void openAt(std::size_t index);

    Context m_context;
    QMainWindow *m_window;
    QMenuBar *m_bar;
    // by the table's rows
    std::vector<QPointer<QDialog>> m_windows;
    // each item (the main window's own too) and who may see it
    std::vector<std::pair<QAction *, bool (*)(const Permissions &)>> m_rules;
};

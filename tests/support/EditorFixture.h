#pragma once

#include "data/ChangeNotifier.h"
#include "support/DatabaseFixture.h"
#include "support/WindowParts.h"

#include <QTableWidget>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// What the test of an editor's window starts each test function from: its
// own copy of the demo database with the recording boxes and the log, a
// change notifier, and the window, made the first time the test asks for it
// (so that it reads what the test wrote before) and shown. A test derives
// from it beside QObject; its init() and cleanup() call startEditor() and
// endEditor().
template <typename Window> class EditorFixture
{
    Q_DISABLE_COPY_MOVE(EditorFixture)

public:
    using Make = std::function<std::unique_ptr<Window>()>;

    // A window made from the database, the boxes and, when it takes one, the
    // notifier.
    EditorFixture() : m_make([this] { return fromDatabase(); }) {}
    // A window that takes more, made by the test.
    explicit EditorFixture(Make make) : m_make(std::move(make)) {}

    void startEditor()
    {
        m_database.emplace(TestDatabase::Kind::Demo);
        m_notifier.emplace();
    }
    // The window goes first: it holds the database and the notifier.
    void endEditor()
    {
        m_window.reset();
        m_notifier.reset();
        m_database.reset();
    }

    Database &db() { return m_database->db(); }
    RecordingMessages &messages() { return m_database->messages(); }
    Log &log() { return m_database->log(); }
    ChangeNotifier &notifier() { return *m_notifier; }

    // The window, shown when it is made.
    Window &window()
    {
        const bool first = !m_window;
        Window &made = madeWindow();
        if (first)
            made.show();
        return made;
    }
    // The window, made but not shown (a test that sets it up before each show).
    Window &madeWindow()
    {
        if (!m_window)
            m_window = m_make();
        return *m_window;
    }
    // Closed and shown again, as its menu entry would.
    void reopen()
    {
        window().reject();
        window().show();
    }

    // The first cell of the list's selected row.
    QString selected() { return window().SgList->item(window().selectedRow(), 0)->text(); }
    void select(const QString &text)
    {
        QVERIFY(selectRow(window().SgList, text));
        QCOMPARE(selected(), text);
    }

private:
    std::unique_ptr<Window> fromDatabase()
    {
        if constexpr (std::is_constructible_v<Window, Database &, Messages &, ChangeNotifier &>)
            return std::make_unique<Window>(db(), messages(), notifier());
        else
            return std::make_unique<Window>(db(), messages());
    }

    Make m_make;
    std::optional<DatabaseFixture> m_database;
    std::optional<ChangeNotifier> m_notifier;
    std::unique_ptr<Window> m_window;
};

// The main menu's windows, opened from their items on a station: each made
// once and opened again, made again on a new printing facility, the clients
// window back to the menu's way after an account's search, and nothing opened
// for a user the item is not for.
#include "admin/UnClients.h"
#include "admin/UnThisStation.h"
#include "admin/UnUsers.h"
#include "InstallationDefaults.h"
#include "shell/UnMain.h"
#include "support/RecordingMessages.h"
#include "support/RecordingPrinting.h"
#include "support/StationUnderTest.h"
#include "support/WindowParts.h"

#include <QAction>
#include <QComboBox>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestMainMenu : public QObject
{
    Q_OBJECT

private:
    RecordingMessages m_messages;
    // two stations' printers, one after the other (they outlive the station)
    RecordingPrinting m_before{{u"Caja"_s}};
    RecordingPrinting m_after{{u"Barra"_s}};
    std::unique_ptr<StationUnderTest> m_station;

    TFrMain &window() { return m_station->window(); }

    // Chooses the item; the window it opens, named name, is closed at once.
    // The window shown, null when none.
    template <typename T> T *chooseAndClose(const QString &item, const QString &name)
    {
        T *shown = nullptr;
        whenShown<T>(name, [&](T *dialog) {
            shown = dialog;
            dialog->reject();
        });
        part<QAction>(&window(), item)->trigger();
        return shown;
    }

private slots:
    void init()
    {
        m_messages = RecordingMessages();
        m_station = std::make_unique<StationUnderTest>(m_messages);
        QVERIFY(m_station->start());
    }

    void cleanup() { m_station.reset(); }

    void aWindowIsMadeOnceAndOpenedAgain()
    {
        QVERIFY(m_station->logIn(u"admin"_s, QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD)));
        TFrUsers *first = chooseAndClose<TFrUsers>(u"MiUsers"_s, u"FrUsers"_s);
        TFrUsers *second = chooseAndClose<TFrUsers>(u"MiUsers"_s, u"FrUsers"_s);
        QVERIFY(first);
        QCOMPARE(second, first);
        QCOMPARE(window().findChildren<TFrUsers *>().size(), 1);
        QVERIFY(m_messages.errors().isEmpty());
    }

    // A window that prints, opened before the station's printers change,
    // lists the new ones when opened again.
    void aWindowThatPrintsIsMadeAgainOnNewPrinters()
    {
        QVERIFY(m_station->logIn(u"admin"_s, QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD)));
        const auto printersListed = [this] {
            QStringList listed;
            whenShown<TFrThisStation>(u"FrThisStation"_s, [&](TFrThisStation *station) {
                for (int i = 0; i < station->CbPrintersTicket->count(); ++i)
                    listed.append(station->CbPrintersTicket->itemText(i));
                station->reject();
            });
            part<QAction>(&window(), u"MiThisStation"_s)->trigger();
            return listed;
        };
        window().setPrinting(&m_before);
        QVERIFY(printersListed().contains(u"Caja"_s));
        window().setPrinting(&m_after);
        const QStringList listed = printersListed();
        QVERIFY2(listed.contains(u"Barra"_s) && !listed.contains(u"Caja"_s), qPrintable(listed.join(u", "_s)));
    }

    // "Buscar" of an open account left the window on that account; the menu
    // opens it only to keep the clients.
    void theClientsFromTheMenuAfterAnAccountsSearch()
    {
        QVERIFY(m_station->logIn(u"admin"_s, QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD)));
        TFrClients *clients = chooseAndClose<TFrClients>(u"MiClients"_s, u"FrClients"_s);
        QVERIFY(clients);
        clients->setMode(TFrClients::Mode::Account, 1);
        TFrClients::Mode mode = TFrClients::Mode::Account;
        whenShown<TFrClients>(u"FrClients"_s, [&](TFrClients *shown) {
            mode = shown->mode();
            shown->reject();
        });
        part<QAction>(&window(), u"MiClients"_s)->trigger();
        QCOMPARE(mode, TFrClients::Mode::Menu);
    }

    // The items show only to those allowed, and ask again when chosen.
    void anItemNotForTheUserOpensNothing()
    {
        QVERIFY(m_station->logIn(u"jose"_s, u"5678"_s)); // a cashier
        QVERIFY(!part<QAction>(&window(), u"MiUsers"_s)->isVisible());
        QVERIFY(!chooseAndClose<TFrUsers>(u"MiUsers"_s, u"FrUsers"_s));
        QVERIFY(window().findChildren<TFrUsers *>().isEmpty());
    }
};

QTEST_MAIN(TestMainMenu)
#include "TestMainMenu.moc"

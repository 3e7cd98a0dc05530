// A touch station through the main window: the pad and the keyboard open
// where the main window's own fields want them, go when their page is left,
// type into modal windows (an item at any quantity), and follow "Es touch?"
// at once. Demo database: maria 1234, Mesa 1 assigned to her.
#include "admin/UnClients.h"
#include "admin/UnThisStation.h"
#include "InstallationDefaults.h"
#include "ordering/AccountOpenPage.h"
#include "ordering/MenuPanel.h"
#include "ordering/UnInsertUpdateAccountItem.h"
#include "shell/LoginPage.h"
#include "shell/PasswordPage.h"
#include "shell/UnMain.h"
#include "support/DemoRows.h"
#include "support/RecordingMessages.h"
#include "support/StationUnderTest.h"
#include "support/WindowParts.h"
#include "widgets/TouchInput.h"
#include "widgets/UnKeyboard.h"
#include "widgets/UnNumpad.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A tap as the window system brings it, where modal windows block others.
void tap(QWidget *widget)
{
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {},
                      widget->mapTo(widget->window(), widget->rect().center()));
}

// Where a window asked to be at x stays on the screen.
int onScreenX(const QWidget *window, int x)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    return std::clamp(x, area.left(), area.right() + 1 - window->width());
}

} // namespace

class TestTouchStation : public QObject
{
    Q_OBJECT

private:
    RecordingMessages m_messages;
    std::unique_ptr<StationUnderTest> m_station;

    TFrMain &window() { return m_station->window(); }
    TouchInput &touch() { return window().touchInput(); }
    LoginPage *loginPage() { return part<LoginPage>(&window(), u"TabInput"_s); }

private slots:
    void init()
    {
        m_station = std::make_unique<StationUnderTest>(m_messages);
        QVERIFY(m_station->start());
    }
    void cleanup() { m_station.reset(); }

    // The login page: the pad to the left of the login box for the password
    // and the port, the keyboard near the top of the screen for the server
    // and the path; nothing at all on a station that is not a touch station.
    void loginBoxes()
    {
        window().session().isTouch = false;
        tap(loginPage()->EdPass);
        QVERIFY(!touch().numpad()->isVisible());

        window().session().isTouch = true;
        tap(loginPage()->EdPass);
        TFrNumpad *pad = touch().numpad();
        QVERIFY(pad->isVisible());
        QCOMPARE(pad->field(), loginPage()->EdPass);
        const QPoint box = loginPage()->GbInput->mapToGlobal(QPoint(0, 0));
        QCOMPARE(pad->x(), onScreenX(pad, box.x() - pad->width()));
        tap(pad->findChild<QToolButton *>(u"Btn1"_s));
        tap(pad->findChild<QToolButton *>(u"Btn2"_s));
        QCOMPARE(loginPage()->EdPass->text(), u"12"_s);

        loginPage()->setDatabaseBoxShown(true);
        tap(loginPage()->EdPort);
        QCOMPARE(pad->field(), loginPage()->EdPort);

        tap(loginPage()->EdServer);
        QVERIFY(!pad->isVisible());
        QVERIFY(touch().keyboard()->isVisible());
        const QRect frame = window().frameGeometry();
        QCOMPARE(touch().keyboard()->anchor(), QRect(frame.x(), 0, frame.width(), frame.y()));
    }

    // The password page's pad at the right of its box, gone with the page.
    void passwordPage()
    {
        QVERIFY(m_station->logIn(u"maria"_s, u"1234"_s));
        window().session().isTouch = true;
        window().BtnSectionClick(TFrMain::TabPassword);
        auto *page = part<PasswordPage>(&window(), u"TabPassword"_s);
        tap(page->EdPassOld);
        TFrNumpad *pad = touch().numpad();
        QVERIFY(pad->isVisible());
        QCOMPARE(pad->x(), onScreenX(pad, page->GbChangePass->mapToGlobal(QPoint(page->GbChangePass->width(), 0)).x()));
        window().BtnSectionClick(TFrMain::TabTablesFisical);
        QVERIFY(!pad->isVisible());
    }

    // An article added at quantity 3 with the pad alone: in the modal item
    // dialog, a long press away, and as "3 ×" on the account's own field
    // before one tap.
    void itemAtAnyQuantity()
    {
        QVERIFY(m_station->logIn(u"maria"_s, u"1234"_s));
        window().session().isTouch = true;
        const qint32 account = DemoRows::openAccount(window().db());
        QVERIFY(m_station->openTable(u"Mesa 1"_s));
        auto *menu = part<MenuPanel>(&window(), u"MenuPanel"_s);
        const auto article = quint16(window()
                                         .db()
                                         .queryValue(u"SELECT FIRST 1 id FROM articles "
                                                     u"WHERE NOT isDeleted AND isAvailable ORDER BY id"_s)
                                         .toInt());
        bool typed = false;
        whenShown<TFrInsertUpdateAccountItem>(u"FrInsertUpdateAccountItem"_s, [&](TFrInsertUpdateAccountItem *dialog) {
            tap(dialog->EdQty);
            TFrNumpad *pad = touch().numpad();
            typed = pad->isVisible() && pad->field() == dialog->EdQty;
            if (typed) {
                tap(pad->findChild<QToolButton *>(u"BtnClear"_s));
                tap(pad->findChild<QToolButton *>(u"Btn3"_s));
            }
            dialog->BtnOk->click();
        });
        emit menu->articleHeld(article);
        QVERIFY(typed);
        const auto quantities = [&] {
            QStringList out;
            for (const TArrayOfVariant &row :
                 window().db().queryRows(u"SELECT CAST(qty AS INTEGER) FROM account_items WHERE id_account = :a "
                                         u"ORDER BY id"_s,
                                         {account}))
                out.append(row.value(0).toString());
            return out;
        };
        QCOMPARE(quantities(), QStringList{u"3"_s});
        QVERIFY(!touch().numpad()->isVisible()); // gone with the dialog

        // "3 ×" typed on the pad, then one tap: the dialog's line is raised
        auto *accountPage = part<AccountOpenPage>(&window(), u"TabAccountOpen"_s);
        tap(accountPage->EdTapQty);
        TFrNumpad *pad = touch().numpad();
        QVERIFY(pad->isVisible() && pad->field() == accountPage->EdTapQty);
        tap(pad->findChild<QToolButton *>(u"Btn3"_s));
        emit menu->articleClicked(article);
        QTRY_COMPARE(quantities(), QStringList{u"6"_s});
        QVERIFY(accountPage->EdTapQty->text().isEmpty());
    }

    // "Es touch?" saved in this station's settings: the next tap opens the
    // keyboard, with no new login.
    void touchSettingAtOnce()
    {
        QVERIFY(m_station->logIn(u"admin"_s, QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD)));
        QVERIFY(!window().session().isTouch);
        whenShown<TFrThisStation>(u"FrThisStation"_s, [](TFrThisStation *station) {
            station->BtnEdit->click();
            station->ChkIsTouch->setChecked(true);
            station->BtnSave->click();
            station->reject();
        });
        window().MiThisStationClick();
        QVERIFY(window().session().isTouch);
        window().BtnSectionClick(TFrMain::TabPassword);
        auto *page = part<PasswordPage>(&window(), u"TabPassword"_s);
        tap(page->EdPassOld);
        QVERIFY(touch().numpad()->isVisible());
    }

    // The clients window's boxes open the keyboard over it.
    void clientsSearch()
    {
        QVERIFY(m_station->logIn(u"admin"_s, QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD)));
        window().session().isTouch = true;
        bool shown = false;
        QRect anchor, frame;
        QString typed;
        qsizetype found = 0;
        whenShown<TFrClients>(u"FrClients"_s, [&](TFrClients *clients) {
            tap(clients->EdSearch);
            TFrKeyboard *keyboard = touch().keyboard();
            shown = keyboard->isVisible();
            anchor = keyboard->anchor();
            frame = clients->frameGeometry();
            for (const QString &caption : {u"l"_s, u"u"_s, u"c"_s})
                if (QToolButton *key = keyboard->key(caption))
                    tap(key);
            typed = clients->EdSearch->text();
            clients->TmLoadListTimer(); // the search waits a second after the last key
            found = clients->records().size();
            clients->reject();
        });
        window().MiClientsClick();
        QVERIFY(shown);
        QCOMPARE(anchor.size(), frame.size());
        QVERIFY(qAbs(anchor.x() - frame.x()) <= 4 && qAbs(anchor.y() - frame.y()) <= 4);
        QCOMPARE(typed, u"luc"_s);
        QCOMPARE(found, 1);
        QVERIFY(!touch().keyboard()->isVisible());
    }
};

QTEST_MAIN(TestTouchStation)
#include "TestTouchStation.moc"

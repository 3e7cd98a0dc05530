#pragma once

#include "data/ChangeNotifier.h"
#include "data/Database.h"
#include "data/Log.h"
#include "data/LogFile.h"
#include "data/LoggedMessages.h"
#include "data/Session.h"
#include "data/SqlStatement.h"
#include "shell/DeferredAction.h"

#include <QImage>
#include <QMainWindow>

#include <array>
#include <memory>

class AccountSection;
class Checkout;
class Connector;
class FloorSection;
class LogMemo;
class LoginSection;
class MainMenu;
class PasswordSection;
class TouchInput;
class PopupNotice;
class PrintingFacility;
class RequestsSection;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class Section;
class ServerDuties;
class ServiceModel;
class TFrAbout;
class TFrHelpLogin;
class TFrWelcome;
class TopBar;

// TFrMain: the main window. It hosts the sections — one page each, switched
// by the buttons of its top bar — and keeps what they share: the database
// connection, the session, the service in progress, the change notifier, the
// log, the status bar, the popup notice and the main menu, shown by who is
// logged in. What each section shows and does is its own class; the menu's
// items and their windows are MainMenu's.
class TFrMain final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrMain)

public:
    // The pages of the section switch, in the order of the top buttons' tags.
    enum Page {
        TabAccountOpen = 0,
        TabTablesFisical = 1,
        TabAccounts = 2,
        TabKitchen = 3,
        TabBar = 4,
        TabPassword = 5,
        TabInput = 6,
    };

    // messages: where boxes go; the real message boxes when null.
    explicit TFrMain(Messages *messages = nullptr, QWidget *parent = nullptr);
    ~TFrMain() override;

    // The statements the main window runs itself (the business header, this
    // station's name and look).
    static const QList<SqlStatement> &statements();

    // The windows the main window shows itself; any may be missing.
    void setWelcome(TFrWelcome *welcome) { m_welcome = welcome; }
    void setAbout(TFrAbout *about) { m_about = about; }
    void setHelpLogin(TFrHelpLogin *helpLogin);
    // How long the welcome splash stays after the initialisation.
    void setWelcomeDelay(int milliseconds) { m_welcomeDelayMs = milliseconds; }

    Database &db() { return *m_db; }
    Log &log() { return m_log; }
    Messages &messages() { return *m_messages; }
    TSession &session() { return m_session; }
    Connector &connector() { return *m_connector; }
    ServiceModel &service() { return *m_service; }
    ChangeNotifier &notifier() { return m_notifier; }
    // The numeric pad and the keyboard of touch stations.
    TouchInput &touchInput() { return *m_touch; }
    PrintingFacility &printing() { return *m_printing; }
    // Tests print on a recording facility instead of the installed printers.
    void setPrinting(PrintingFacility *printing);

    // The page on screen.
    Page currentPage() const;
    // Switches sections, as the top button of that page does.
    void BtnSectionClick(Page page);
    // "Buscar" on the shown account's client tab: a client chosen for it.
    void BtnFindClientClick();
    // The main menu's windows, as their items open them but without asking
    // the permissions again.
    void MiClientsClick() { openMenuItem(u"MiClients"); }
    void MiUsersClick() { openMenuItem(u"MiUsers"); }
    void MiBusinessDataClick() { openMenuItem(u"MiBusinessData"); }
    void MiGeneralClick() { openMenuItem(u"MiGeneral"); }
    void MiAuditTrailClick() { openMenuItem(u"MiAuditTrail"); }
    void MiArticlesClick() { openMenuItem(u"MiArticles"); }
    void MiCategoriesClick() { openMenuItem(u"MiCategories"); }
    void MiWaysPaysClick() { openMenuItem(u"MiWaysPays"); }
    void MiServicesClick() { openMenuItem(u"MiServices"); }
    void MiDevicesClick() { openMenuItem(u"MiDevices"); }
    void MiTablesClick() { openMenuItem(u"MiTables"); }
    void MiThisStationClick() { openMenuItem(u"MiThisStation"); }
    void MiCashCloseClick() { openMenuItem(u"MiCashClose"); }
    void MiDrawerClick() { openMenuItem(u"MiDrawer"); }

    // The window's own popup notice over a rectangle (the window's bounds,
    // usually); what the user is told goes through the messages, which log it.
    void showPopup(const QString &message, const QRect &over);
    QRect bounds() const { return frameGeometry(); }
    // Status bar panel i: its text, with the panel as wide as the text + 20.
    void setStatusPanel(int index, const QString &text);
    QString statusPanel(int index) const;

    // Once the window is on screen: the splash, the initialisation and the
    // login page (runs once per run, however often it is called).
    void FormShow();
    // The business name in the caption and the logo in the top bar and on the
    // login page.
    void showBusinessHeader();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMainMenu();
    void openMenuItem(QStringView name);
    void buildSections();
    void initialise();
    void TmMainTimer(DeferredAction::Action action);
    void MemLogDblClick();
    void ImgLogoTopClick();
    void TabInputShow();
    // The user logged in: the top bar, the menu he may use and the status bar, on the floor.
    void onLoggedIn();
    void MiAboutClick();
    void onStationLoaded(const QString &name, bool isScrollWidthed);
    // This station's row saved: its name in the status bar, its touch flag
    // and its scroll bars, without a new login.
    void onStationChanged();
    void showSectionStatus(Section *section);

    Log m_log;
    // every line of m_log also on disk, for the administrator
    LogFile m_logFile;
    std::unique_ptr<Messages> m_ownMessages;
    // the boxes shown (m_ownMessages or the ones handed in), put in the log too
    std::unique_ptr<LoggedMessages> m_loggedMessages;
    Messages *m_messages = nullptr;
    std::unique_ptr<Database> m_db;
    TSession m_session;
    ChangeNotifier m_notifier;
    TouchInput *m_touch = nullptr;
    ServiceModel *m_service = nullptr;
    Connector *m_connector = nullptr;
    std::unique_ptr<ServerDuties> m_duties; // the mobile devices' orders and the waiters' phones
    std::unique_ptr<PrintingFacility> m_ownPrinting;
    PrintingFacility *m_printing = nullptr;
    QImage m_logo; // the picture of the top bar, printed on account tickets

    TFrWelcome *m_welcome = nullptr;
    TFrAbout *m_about = nullptr;
    TFrHelpLogin *m_helpLogin = nullptr;

    // the frame
    TopBar *PnTop = nullptr;
    QStackedWidget *PcSections = nullptr;
    QStatusBar *SbMain = nullptr;
    QList<QLabel *> m_panels;
    QSplitter *Splitter3 = nullptr;
    LogMemo *MemLog = nullptr;
    PopupNotice *PopMain = nullptr;
    DeferredAction *TmMain = nullptr;
    MainMenu *m_menu = nullptr;

    // the sections, by page
    std::array<Section *, 7> m_sections{};
    Section *m_entering = nullptr;
    FloorSection *m_floor = nullptr;
    Checkout *m_checkout = nullptr;
    RequestsSection *m_kitchen = nullptr;
    RequestsSection *m_bar = nullptr;
    AccountSection *m_account = nullptr;
    PasswordSection *m_password = nullptr;
    LoginSection *m_login = nullptr;

    bool m_formShown = false;
    bool m_helpCheckScheduled = false;
    int m_welcomeDelayMs = 1000;
};

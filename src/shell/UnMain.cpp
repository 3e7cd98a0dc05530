/*
 * Builds the main window, the objects its sections share (database, session, messages, notifier)
 * and the signals between them. Sections ask for another page by signal, and BtnSectionClick()
 * leaves the old section, enters the new one and then switches the stack. After the first show,
 * FormShow() runs the splash and initialise() and opens the login page, whose showing tries the
 * saved connection. A loaded station fills the header and the status bar, and a login reveals the
 * bars and opens the floor.
 */
#include "shell/UnMain.h"

#include "admin/MainMenu.h"
#include "admin/UnClients.h"
#include "checkout/AccountsSection.h"
#include "checkout/Checkout.h"
#include "data/Login.h"
#include "data/Messages.h"
#include "data/RowValues.h"
#include "floor/FloorPage.h"
#include "floor/FloorSection.h"
#include "floor/ServiceModel.h"
#include "InstallationDefaults.h"
#include "ordering/AccountOpenPage.h"
#include "ordering/AccountSection.h"
#include "phones/PhoneService.h"
#include "platform/Platform.h"
#include "platform/QtPrinting.h"
#include "printing/StationPrinter.h"
#include "platform/ScrollBarWidth.h"
#include "requests/RequestsSection.h"
#include "shell/Connector.h"
#include "shell/FirstStart.h"
#include "shell/LoginPage.h"
#include "shell/LoginSection.h"
#include "shell/PasswordSection.h"
#include "shell/Pictures.h"
#include "shell/ServerDuties.h"
#include "shell/TopBar.h"
#include "shell/UnAbout.h"
#include "shell/UnHelpLogin.h"
#include "shell/UnWelcome.h"
#include "shell/WidgetMessages.h"
#include "widgets/LogMemo.h"
#include "widgets/PopupNotice.h"
#include "widgets/TouchInput.h"
#include "widgets/WindowLook.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const auto kAppTitle = u"Velarmo"_s;
const auto kBusinessNameSql = u"SELECT FIRST(1) businessName FROM config"_s;
const auto kLogoSql = u"SELECT FIRST(1) logo FROM config"_s;
// onStationChanged() reads these columns by position: 0, 1 and 2.
const auto kStationSql = u"SELECT name, isTouch, isScrollWidthed FROM stations WHERE id = :id"_s;

} // namespace

const QList<SqlStatement> &TFrMain::statements()
{
    static const QList<SqlStatement> list = {
        {"business name", kBusinessNameSql},
        {"logo", kLogoSql},
        {"this station", kStationSql},
    };
    return list;
}

// The order matters: messages, database, service, connector and printing exist before the duties
// and the sections that take references to them, and the login section exists before the touch
// input and the logo are given to its page.
TFrMain::TFrMain(Messages *messages, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(u"FrMain"_s);
    setWindowTitle(kAppTitle);
    setBackground(this, Qt::white);

    PopMain = new PopupNotice(this);
    PopMain->setObjectName(u"PopMain"_s);
    // Follows the log before the first line is appended.
    m_logFile.follow(m_log);
    m_log.append(
        u"Velarmo %1 iniciado en el equipo %2"_s.arg(QStringLiteral(VELARMO_VERSION_TEXT), Platform::computerName()));
    // A caller may bring its own Messages and keeps ownership; otherwise the window makes one
    // whose popups come to showPopup().
    if (!messages) {
        m_ownMessages = std::make_unique<WidgetMessages>(
            this, [this](const QString &message, const QRect &over) { showPopup(message, over); });
        messages = m_ownMessages.get();
    }
    // The database and the sections get this wrapper, not the inner object, so their messages pass
    // through the log.
    m_loggedMessages = std::make_unique<LoggedMessages>(*messages, m_log);
    m_messages = m_loggedMessages.get();
    m_db = std::make_unique<Database>(*m_messages, m_log);
    m_service = new ServiceModel(*m_db, this);
    m_connector = new Connector(*m_db, m_session, this);
    m_ownPrinting = std::make_unique<QtPrinting>();
    m_printing = m_ownPrinting.get();
    // The logo is asked for when needed, so one loaded later by showBusinessHeader() is used
    // without telling the duties.
    m_duties = std::make_unique<ServerDuties>(*m_db, m_session, m_log, *m_printing, [this] { return m_logo; });
    connect(m_connector, &Connector::stationLoaded, this, &TFrMain::onStationLoaded);
    connect(&m_notifier, &ChangeNotifier::businessDataChanged, this, &TFrMain::showBusinessHeader);
    connect(&m_notifier, &ChangeNotifier::stationChanged, this, &TFrMain::onStationChanged);
    connect(&m_notifier, &ChangeNotifier::generalSettingsChanged, this, [this] { m_duties->settingsChanged(); });

    TmMain = new DeferredAction(this);
    connect(TmMain, &DeferredAction::fired, this, &TFrMain::TmMainTimer);

    auto *central = new QWidget(this);
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    PnTop = new TopBar(this);
    connect(PnTop, &TopBar::pageClicked, this, [this](int page) { BtnSectionClick(Page(page)); });
    connect(PnTop, &TopBar::logoClicked, this, &TFrMain::ImgLogoTopClick);
    outer->addWidget(PnTop);

    PcSections = new QStackedWidget(central);
    PcSections->setObjectName(u"PcSections"_s);
    buildSections();
    // the pad and the keyboard of touch stations
    m_touch = new TouchInput([this] { return m_session.isTouch; }, this);
    m_login->loginPage()->anchorTouchInput(*m_touch);

    SbMain = new QStatusBar(central);
    SbMain->setObjectName(u"SbMain"_s);
    SbMain->setSizeGripEnabled(false);
    // Panel 0 names the station, 1 the user, and 2 and 3 hold the section's status.
    // setStatusPanel() widens them from these 20 pixels.
    for (int i = 0; i < 5; ++i) {
        auto *panel = new QLabel(SbMain);
        panel->setObjectName(u"SbMainPanel%1"_s.arg(i));
        panel->setAlignment(Qt::AlignCenter);
        panel->setFixedWidth(20);
        SbMain->addWidget(panel);
        m_panels.append(panel);
    }

    auto *upper = new QWidget(central);
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->setSpacing(0);
    upperLayout->addWidget(PcSections, 1);
    upperLayout->addWidget(SbMain);

    MemLog = new LogMemo(central);
    MemLog->setObjectName(u"MemLog"_s);
    MemLog->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MemLog->setStyleSheet(u"QPlainTextEdit { background: black; color: white; }"_s);
    MemLog->setFont(QFont(u"Segoe UI"_s));
    // In a scrolling widget the mouse events go to the viewport, so the filter sits there.
    MemLog->viewport()->installEventFilter(this);

    // the log is one pixel high until the user drags the splitter up
    Splitter3 = new QSplitter(Qt::Vertical, central);
    Splitter3->setObjectName(u"Splitter3"_s);
    Splitter3->addWidget(upper);
    Splitter3->addWidget(MemLog);
    MemLog->setMinimumHeight(0);
    // Only the log may be collapsed; extra height goes to the pages, whose stretch factor is 1.
    Splitter3->setCollapsible(0, false);
    Splitter3->setCollapsible(1, true);
    Splitter3->setStretchFactor(0, 1);
    Splitter3->setStretchFactor(1, 0);
    Splitter3->setSizes({10000, 1});
    outer->addWidget(Splitter3, 1);
    setCentralWidget(central);

    // Needs the sections, as one of its callbacks reloads the tables' accounts through m_account.
    buildMainMenu();
    // the built-in picture until the business header shows the business's logo
    const QPixmap builtIn = QPixmap::fromImage(Pictures::about());
    PnTop->ImgLogoTop->setPixmap(builtIn.scaledToHeight(54, Qt::SmoothTransformation));
    m_login->loginPage()->setLogo(builtIn);
    // nobody is logged in yet: no top bar, no menu, no status bar
    PnTop->hide();
    SbMain->hide();
    m_menu->setLoggedIn(false);
}

TFrMain::~TFrMain() = default;

// Creates the sections, puts their pages in the stack and connects them. The account section comes
// before the checkout, which takes a reference to it.
void TFrMain::buildSections()
{
    m_account = new AccountSection(
        *m_db, m_session, *m_messages, *m_service, *m_printing, [this] { return m_logo; }, this);
    m_floor = new FloorSection(*m_db, m_session, *m_messages, *m_service, this);
    m_checkout = new Checkout(*m_db, m_session, *m_messages, *m_service, *m_account, this, this);
    m_password = new PasswordSection(*m_db, m_session, *m_messages, this);
    m_login = new LoginSection(*m_db, m_session, *m_messages, *m_connector, *m_service, this);
    m_sections[TabAccountOpen] = m_account;
    m_sections[TabTablesFisical] = m_floor;
    auto *accounts = new AccountsSection(
        *m_db, m_session, *m_messages, *m_service, [this](qint32 idAccount) { m_account->printAccount(idAccount); },
        this);
    m_sections[TabAccounts] = accounts;
    m_kitchen =
        new RequestsSection(*m_db, m_session, *m_messages, *m_printing, RequestsHistory::kKitchen, u"Kitchen"_s, this);
    m_bar = new RequestsSection(*m_db, m_session, *m_messages, *m_printing, RequestsHistory::kBar, u"Bar"_s, this);
    m_sections[TabKitchen] = m_kitchen;
    m_sections[TabBar] = m_bar;
    m_sections[TabPassword] = m_password;
    m_sections[TabInput] = m_login;
    // Pages are added in the order of m_sections, so a stack index equals its Page value;
    // currentPage() and BtnSectionClick() rely on this.
    for (Section *section : m_sections) {
        PcSections->addWidget(section->page());
        connect(section, &Section::statusChanged, this, [this, section] { showSectionStatus(section); });
    }
    // Chosen before currentChanged is connected, so building does not run TabInputShow(). Starting
    // away from TabInput also makes the first move to it a real change, which does run it.
    PcSections->setCurrentIndex(TabAccountOpen);
    connect(PcSections, &QStackedWidget::currentChanged, this, [this](int index) {
        if (index == TabInput)
            TabInputShow();
    });

    connect(m_floor, &FloorSection::tableTaken, this, [this] { BtnSectionClick(TabAccountOpen); });
    connect(m_account, &AccountSection::floorRequested, this, [this] { BtnSectionClick(TabTablesFisical); });
    connect(accounts, &AccountsSection::accountShowRequested, this, [this] { BtnSectionClick(TabAccountOpen); });
    // Only a floor on screen is refreshed at once; otherwise BtnSectionClick() calls enter() when
    // the user goes there.
    connect(&m_notifier, &ChangeNotifier::floorChanged, this, [this] {
        if (currentPage() == TabTablesFisical)
            m_floor->enter();
    });
    // the menu shows only while a table with accounts does; otherwise it is
    // built when the section is entered
    connect(&m_notifier, &ChangeNotifier::menuChanged, this, [this] {
        if (currentPage() == TabAccountOpen && !m_service->accounts().isEmpty())
            m_account->buildMenu();
    });
    connect(m_account->accountPage()->BtnChargeAccount, &QPushButton::clicked, m_checkout, &Checkout::charge);
    connect(m_account->accountPage()->BtnDivAccount, &QPushButton::clicked, m_checkout, &Checkout::divide);
    connect(m_account->accountPage()->BtnFindClient, &QPushButton::clicked, this, &TFrMain::BtnFindClientClick);
    connect(m_login, &LoginSection::loggedIn, this, &TFrMain::onLoggedIn);
    connect(m_login, &LoginSection::connectionTried, this,
            [this](bool connected) { m_duties->connectionTried(connected); });
    connect(m_password, &PasswordSection::finished, this, [this] { BtnSectionClick(TabTablesFisical); });
    // Through the messages, so that what the user is told reaches the log.
    connect(m_login, &LoginSection::notice, this,
            [this](const QString &message) { m_messages->showPopup(message, bounds()); });
    connect(m_password, &PasswordSection::notice, this,
            [this](const QString &message) { m_messages->showPopup(message, bounds()); });
}

void TFrMain::BtnFindClientClick()
{
    const qint32 idAccount = m_service->idAccount();
    // 0 means no account is selected, so there is nothing to give a client to.
    if (idAccount == 0)
        return;
    auto *clients = qobject_cast<TFrClients *>(m_menu->window(u"MiClients"));
    clients->setMode(TFrClients::Mode::Account, idAccount);
    clients->exec();
}

void TFrMain::setHelpLogin(TFrHelpLogin *helpLogin)
{
    m_helpLogin = helpLogin;
    // The station id is read when the callback runs, so the help may be attached before any
    // station is loaded.
    if (m_helpLogin)
        m_helpLogin->onHideForever = [this] { Login::hideHelp(*m_db, m_session.idPc); };
}

// Null goes back to the window's own facility. The sections, the menu and the duties received
// theirs when they were built, so each is given the new one; the caller's object must outlive its
// use here.
void TFrMain::setPrinting(PrintingFacility *printing)
{
    m_printing = printing ? printing : m_ownPrinting.get();
    m_account->setPrinting(*m_printing);
    m_kitchen->setPrinting(*m_printing);
    m_bar->setPrinting(*m_printing);
    m_menu->setPrinting(*m_printing);
    m_duties->setPrinting(*m_printing);
}

TFrMain::Page TFrMain::currentPage() const
{
    return Page(PcSections->currentIndex());
}

void TFrMain::buildMainMenu()
{
    m_menu = new MainMenu({*m_db, *m_messages, m_session, m_notifier, m_printing,
                           PhoneService::certificateFolder(FirstStart::dataDir()),
                           [this] { m_account->loadAccountsOfTableSelected(); }},
                          this);
    QAction *about = m_menu->addItem(u"MiAbout"_s, u"Acerca de ésta app"_s, &Access::mainMenu);
    connect(about, &QAction::triggered, this, &TFrMain::MiAboutClick);
}

void TFrMain::openMenuItem(QStringView name)
{
    m_menu->open(name);
}

// Hiding is left to the HidePopup case of TmMainTimer(), so the call returns at once.
void TFrMain::showPopup(const QString &message, const QRect &over)
{
    PopMain->setText(message);
    PopMain->showOver(over);
    TmMain->request(DeferredAction::HidePopup, 2500);
}

// An index without a panel is ignored. The width follows the text plus 20 pixels, so an empty text
// shrinks the panel to 20.
void TFrMain::setStatusPanel(int index, const QString &text)
{
    QLabel *panel = m_panels.value(index);
    if (!panel)
        return;
    panel->setText(text);
    panel->setFixedWidth(panel->fontMetrics().horizontalAdvance(text) + 20);
}

QString TFrMain::statusPanel(int index) const
{
    const QLabel *panel = m_panels.value(index);
    return panel ? panel->text() : QString();
}

// Sections can report a status at any time, but only the one shown or being entered may write it.
// While enter() runs, the stack still has the old page, which is why m_entering is compared too. A
// section without a status leaves the panels as they are.
void TFrMain::showSectionStatus(Section *section)
{
    if (!section->hasStatus() || (section != m_entering && section != m_sections.at(currentPage())))
        return;
    setStatusPanel(2, section->statusText(2));
    setStatusPanel(3, section->statusText(3));
}

void TFrMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Several show events may come before the queued call runs; FormShow() lets only the first
    // through.
    if (!m_formShown) {
        // after the window is on screen
        QTimer::singleShot(0, this, &TFrMain::FormShow);
    }
}

void TFrMain::FormShow()
{
    // once per run, however the window is shown
    if (std::exchange(m_formShown, true))
        return;
    // the log stays closed until the user drags the splitter up
    Splitter3->setSizes({qMax(1, Splitter3->height()), 0});
    // exec() holds this method while the splash is open. Its shown signal requests Initialise,
    // TmMainTimer() then runs initialise() and later closes the splash, and only then does the
    // login page open. Without a splash initialise() is called directly.
    if (m_welcome) {
        connect(m_welcome, &TFrWelcome::shown, this, [this] { TmMain->request(DeferredAction::Initialise, 1); });
        m_welcome->setAttribute(Qt::WA_DeleteOnClose);
        m_welcome->exec();
        m_welcome = nullptr; // it frees itself on close
    } else {
        initialise();
    }
    // Comes after initialise(), which sets the processorId from which the station code is
    // computed.
    BtnSectionClick(TabInput);
}

void TFrMain::initialise()
{
    // Assigned in place, as the sections, the connector and the duties hold references to this
    // object. It clears every field, so processorId is set after it.
    m_session = TSession{};
    PopMain->setTextFont(QFont(u"Segoe UI"_s, 10));
    // Being unique, the connection does not write lines twice if this method runs again.
    connect(&m_log, &Log::lineAppended, MemLog, &LogMemo::appendLine, Qt::UniqueConnection);
    m_session.processorId = Platform::processorIdentifier();
    if (m_about)
        m_about->LbVersion->setText(u"Velarmo [ver %1]"_s.arg(QStringLiteral(VELARMO_VERSION_TEXT)));
}

// Carries out the actions that were requested through TmMain to run later.
void TFrMain::TmMainTimer(DeferredAction::Action action)
{
    switch (action) {
    case DeferredAction::HelpCheck: {
        m_log.append(u"show help session?; idPc: %1"_s.arg(m_session.idPc));
        if (Login::isHelpShown(*m_db, m_session.idPc) && m_helpLogin) {
            // The facts come first, because the window is placed by the size its text gives it.
            m_helpLogin->setFacts(Login::helpFacts(*m_db, QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD)));
            const QWidget *box = m_login->loginPage()->GbInput;
            // showBeside() expects screen pixels, so the box's corner is mapped from its own
            // coordinates.
            m_helpLogin->showBeside(QRect(box->mapToGlobal(QPoint(0, 0)), box->size()));
        }
        break;
    }
    case DeferredAction::Initialise:
        initialise();
        // the splash stays a moment longer, then closes and frees itself
        QTimer::singleShot(m_welcomeDelayMs, this, [this] {
            if (m_welcome)
                m_welcome->close();
        });
        break;
    case DeferredAction::HidePopup:
        PopMain->hide();
        break;
    }
}

// The one path for changing pages, used by the buttons, the sections' signals, the login and the
// start. A refusal by mayLeave() stops it before either section is touched.
void TFrMain::BtnSectionClick(Page page)
{
    const Page current = currentPage();
    Section *leaving = m_sections.at(current);
    Section *entering = m_sections.at(page);
    if (page != current) {
        // a section may ask first (the floor in the middle of rearranging)
        if (!leaving->mayLeave()) {
            // The click has already pressed the other button, so the current one is put down
            // again.
            PnTop->setCurrentPage(current);
            return;
        }
        leaving->leave();
    }
    // clicking the button of the page already shown reloads it
    m_entering = entering;
    if (page == current)
        entering->reload();
    else
        entering->enter();
    m_entering = nullptr;
    // The stack switches after enter(), so the page is filled before it is seen. For TabInput this
    // also runs TabInputShow().
    if (page != current)
        PcSections->setCurrentIndex(page);
    PnTop->setCurrentPage(page);
    showSectionStatus(entering);
}

void TFrMain::MemLogDblClick()
{
    MemLog->clearLines();
}

void TFrMain::ImgLogoTopClick()
{
    m_log.append(u"Hola"_s);
}

// Runs when the stack changes to the login page, at the start and on "Cerrar sesión", and hides
// what belongs to a logged-in user. Clicking through to the page already shown does not come here,
// as the index does not change.
void TFrMain::TabInputShow()
{
    m_log.append(u"TabInputShow()"_s);
    PnTop->hide();
    m_menu->setLoggedIn(false);
    SbMain->hide();
    m_account->accountPage()->setTableShown(false);
    if (m_login->connectSaved()) {
        m_log.append(u"_isDatabaseConnected()"_s);
        // once per run, after the first connection
        if (!std::exchange(m_helpCheckScheduled, true))
            TmMain->request(DeferredAction::HelpCheck, 1);
    }
}

// The menu and the bars return before the floor is entered, so its status panels have a visible
// bar to appear in.
void TFrMain::onLoggedIn()
{
    m_menu->setLoggedIn(true);
    PnTop->show();
    setStatusPanel(1, u"Usuario: "_s + m_session.userName);
    SbMain->show();
    BtnSectionClick(TabTablesFisical);
}

void TFrMain::MiAboutClick()
{
    if (m_about)
        m_about->exec();
}

// Runs when the connector has loaded the station, so the queries for the header and the printers
// have their data. Only a wide setting is applied, since the normal width is the starting state.
void TFrMain::onStationLoaded(const QString &name, bool isScrollWidthed)
{
    m_log.append(u"Equipo: "_s + name);
    setStatusPanel(0, u"Equipo: "_s + name);
    showBusinessHeader();
    if (isScrollWidthed)
        setScrollBarWidth(true);
    // a receipt printer out of paper is told before the first ticket fails
    for (const QString &problem : stationPrinterProblems(*m_db, *m_printing, m_session.idPc))
        m_messages->showWarning(u"Impresoras"_s, problem);
}

void TFrMain::onStationChanged()
{
    const TArrayOfVariant row = m_db->queryRow(kStationSql, {m_session.idPc});
    if (row.isEmpty())
        return; // the box was shown, or the row is gone: the bar keeps what it showed
    setStatusPanel(0, u"Equipo: "_s + RowValues::toText(row, 0));
    m_session.isTouch = RowValues::toBool(row, 1);
    const bool wide = RowValues::toBool(row, 2);
    // The width is touched only on a real change; the session keeps the current state, which
    // closeEvent() uses to undo it.
    if (wide != m_session.isScrollWidthed) {
        m_session.isScrollWidthed = wide;
        setScrollBarWidth(wide);
    }
}

void TFrMain::showBusinessHeader()
{
    // The plain title is set first and stays when the business has no name; otherwise the name
    // follows it after " | ".
    setWindowTitle(kAppTitle);
    const QString name = m_db->queryValue(kBusinessNameSql).toString().trimmed();
    if (!name.isEmpty())
        setWindowTitle(kAppTitle + u" | "_s + name);
    QImage logo = m_db->queryPicture(kLogoSql, 0);
    if (logo.isNull())
        logo = Pictures::about();
    // The printing callbacks read this copy at full size; only the top bar's picture is scaled.
    m_logo = logo;
    const QPixmap pixmap = QPixmap::fromImage(logo);
    // Logos are reduced but not enlarged: one 300 pixels high becomes 54, one 40 high stays 40.
    PnTop->ImgLogoTop->setPixmap(pixmap.scaledToHeight(qMin(pixmap.height(), 54), Qt::SmoothTransformation));
    m_login->loginPage()->setLogo(pixmap);
}

void TFrMain::closeEvent(QCloseEvent *event)
{
    // The duties stop while the database object still exists, as stopping can cancel a
    // subscription on it.
    m_duties->stop();
    if (m_session.isScrollWidthed)
        setScrollBarWidth(false);
    QMainWindow::closeEvent(event);
}

// A double click on the log empties it; the event is consumed, so the text widget does not select
// a word.
bool TFrMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MemLog->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        MemLogDblClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

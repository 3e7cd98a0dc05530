#include "shell/UnMain.h"

#include "admin/Backups.h"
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
#include "checkout/AccountsSection.h"
#include "checkout/Checkout.h"
#include "checkout/UnCashClose.h"
#include "checkout/UnDrawer.h"
#include "data/Clock.h"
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
#include "requests/ServerStation.h"
#include "shell/Connector.h"
#include "shell/FirstStart.h"
#include "shell/LoginPage.h"
#include "shell/PasswordPage.h"
#include "shell/Pictures.h"
#include "shell/UnAbout.h"
#include "shell/UnHelpLogin.h"
#include "shell/UnWelcome.h"
#include "shell/WidgetMessages.h"
#include "widgets/LogMemo.h"
#include "widgets/PageSection.h"
#include "widgets/PopupNotice.h"
#include "widgets/TouchInput.h"
#include "widgets/UnNumpad.h"
#include "widgets/WindowLook.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const auto kAppTitle = u"Velarmo"_s;
const auto kBusinessNameSql = u"SELECT FIRST(1) businessName FROM config"_s;
const auto kLogoSql = u"SELECT FIRST(1) logo FROM config"_s;
const auto kStationSql = u"SELECT name, isTouch, isScrollWidthed FROM stations WHERE id = :id"_s;

// The section buttons of the top bar, left to right.
struct SectionButton
{
    const char16_t *name;
    const char16_t *caption;
    QStyle::StandardPixmap glyph;
    TFrMain::Page page;
};
const SectionButton kSectionButtons[] = {
    {u"BtnMenu", u"Cuenta y menú", QStyle::SP_FileDialogDetailedView, TFrMain::TabAccountOpen},
    {u"BtnTables", u"Mesas", QStyle::SP_DesktopIcon, TFrMain::TabTablesFisical},
    {u"BtnAccounts", u"Cuentas", QStyle::SP_FileDialogListView, TFrMain::TabAccounts},
    {u"BtnBar", u"Bar", QStyle::SP_DriveCDIcon, TFrMain::TabBar},
    {u"BtnKitchen", u"Cocina", QStyle::SP_ComputerIcon, TFrMain::TabKitchen},
    {u"BtnChangePass", u"Mi contraseña", QStyle::SP_DialogResetButton, TFrMain::TabPassword},
    {u"BtnSession", u"Cerrar sesión", QStyle::SP_DialogCloseButton, TFrMain::TabInput},
};

// The main menu: its items, who may use them and what they open. An item
// without a window yet stays disabled.
struct MenuEntry
{
    const char16_t *menu; // the top-level menu's object name
    const char16_t *name;
    const char16_t *caption;
    bool (*allowed)(const Permissions &);
    void (TFrMain::*open)(); // nothing until its window is built
};
const struct
{
    const char16_t *name;
    const char16_t *caption;
} kMenus[] = {
    {u"MiConfiguration", u"Configuración"}, {u"MiProductsMenu", u"Menú de productos"}, {u"MiReports", u"Reportes"}};
const MenuEntry kMenuEntries[] = {
    {u"MiConfiguration", u"MiAuditTrail", u"Bitácora", &Access::mainMenu, &TFrMain::MiAuditTrailClick},
    {u"MiConfiguration", u"MiClients", u"Clientes", &Access::mainMenu, &TFrMain::MiClientsClick},
    {u"MiConfiguration", u"MiBusinessData", u"Datos del negocio", &Access::mainMenu, &TFrMain::MiBusinessDataClick},
    {u"MiConfiguration", u"MiDevices", u"Dispositivos móviles", &Access::mainMenu, &TFrMain::MiDevicesClick},
    {u"MiConfiguration", u"MiThisStation", u"Éste equipo", &Access::mainMenu, &TFrMain::MiThisStationClick},
    {u"MiConfiguration", u"MiWaysPays", u"Formas de pago", &Access::mainMenu, &TFrMain::MiWaysPaysClick},
    {u"MiConfiguration", u"MiGeneral", u"General", &Access::mainMenu, &TFrMain::MiGeneralClick},
    {u"MiConfiguration", u"MiTables", u"Mesas", &Access::mainMenu, &TFrMain::MiTablesClick},
    {u"MiConfiguration", u"MiBackup", u"Respaldar base de datos...", &Access::mainMenu, &TFrMain::MiBackupClick},
    {u"MiConfiguration", u"MiRestore", u"Restaurar respaldo...", &Access::mainMenu, &TFrMain::MiRestoreClick},
    {u"MiConfiguration", u"MiServices", u"Tipos de servicio", &Access::mainMenu, &TFrMain::MiServicesClick},
    {u"MiConfiguration", u"MiUsers", u"Usuarios", &Access::mainMenu, &TFrMain::MiUsersClick},
    {u"MiProductsMenu", u"MiArticles", u"Artículos", &Access::mainMenu, &TFrMain::MiArticlesClick},
    {u"MiProductsMenu", u"MiCategories", u"Categorías", &Access::mainMenu, &TFrMain::MiCategoriesClick},
    {u"MiReports", u"MiCashClose", u"Corte de caja", &Access::cashClose, &TFrMain::MiCashCloseClick},
    {u"MiReports", u"MiDrawer", u"Caja", &Access::drawer, &TFrMain::MiDrawerClick},
};

// A section button: 90 wide, its caption above its glyph, down while its
// section shows.
QToolButton *makeSectionButton(QWidget *parent, const SectionButton &spec)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromUtf16(spec.name));
    button->setAccessibleName(QString::fromUtf16(spec.caption));
    button->setCheckable(true);
    button->setFixedSize(90, 54);
    auto *text = new QLabel(QString::fromUtf16(spec.caption), button);
    text->setAlignment(Qt::AlignCenter);
    QFont small = text->font();
    small.setPointSize(9);
    text->setFont(small);
    auto *icon = new QLabel(button);
    icon->setPixmap(QApplication::style()->standardIcon(spec.glyph).pixmap(24, 24));
    icon->setAlignment(Qt::AlignCenter);
    for (QLabel *label : {text, icon})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(button);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    layout->addWidget(text);
    layout->addWidget(icon);
    return button;
}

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

TFrMain::TFrMain(Messages *messages, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(u"FrMain"_s);
    setWindowTitle(kAppTitle);
    setBackground(this, Qt::white);

    PopMain = new PopupNotice(this);
    PopMain->setObjectName(u"PopMain"_s);
    m_logFile.follow(m_log);
    m_log.append(
        u"Velarmo %1 iniciado en el equipo %2"_s.arg(QStringLiteral(VELARMO_VERSION_TEXT), Platform::computerName()));
    if (!messages) {
        m_ownMessages = std::make_unique<WidgetMessages>(
            this, [this](const QString &message, const QRect &over) { showPopup(message, over); });
        messages = m_ownMessages.get();
    }
    m_loggedMessages = std::make_unique<LoggedMessages>(*messages, m_log);
    m_messages = m_loggedMessages.get();
    m_db = std::make_unique<Database>(*m_messages, m_log);
    m_service = new ServiceModel(*m_db, this);
    m_connector = new Connector(*m_db, m_session, this);
    m_phones = std::make_unique<PhoneService>(m_log, FirstStart::dataDir());
    m_phones->setLogo([this] { return m_logo; });
    m_ownPrinting = std::make_unique<QtPrinting>();
    m_printing = m_ownPrinting.get();
    connect(m_connector, &Connector::stationLoaded, this, &TFrMain::onStationLoaded);
    connect(&m_notifier, &ChangeNotifier::businessDataChanged, this, &TFrMain::showBusinessHeader);
    connect(&m_notifier, &ChangeNotifier::stationChanged, this, &TFrMain::onStationChanged);
    connect(&m_notifier, &ChangeNotifier::generalSettingsChanged, this,
            [this] { m_phones->update(m_session.isThisServer && m_db->isOpen(), *m_db, m_session.idPc, *m_printing); });

    TmMain = new DeferredAction(this);
    connect(TmMain, &DeferredAction::fired, this, &TFrMain::TmMainTimer);

    auto *central = new QWidget(this);
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    buildTopBar();
    outer->addWidget(PnTop);

    PcSections = new QStackedWidget(central);
    PcSections->setObjectName(u"PcSections"_s);
    buildSections();
    buildTouchInput();

    SbMain = new QStatusBar(central);
    SbMain->setObjectName(u"SbMain"_s);
    SbMain->setSizeGripEnabled(false);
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
    MemLog->viewport()->installEventFilter(this);

    // the log is one pixel high until the user drags the splitter up
    Splitter3 = new QSplitter(Qt::Vertical, central);
    Splitter3->setObjectName(u"Splitter3"_s);
    Splitter3->addWidget(upper);
    Splitter3->addWidget(MemLog);
    MemLog->setMinimumHeight(0);
    Splitter3->setCollapsible(0, false);
    Splitter3->setCollapsible(1, true);
    Splitter3->setStretchFactor(0, 1);
    Splitter3->setStretchFactor(1, 0);
    Splitter3->setSizes({10000, 1});
    outer->addWidget(Splitter3, 1);
    setCentralWidget(central);

    buildMainMenu();
    // the built-in picture until the business header shows the business's logo
    const QPixmap builtIn = QPixmap::fromImage(Pictures::about());
    ImgLogoTop->setPixmap(builtIn.scaledToHeight(54, Qt::SmoothTransformation));
    m_loginPage->setLogo(builtIn);
    // nobody is logged in yet: no top bar, no menu, no status bar
    PnTop->hide();
    SbMain->hide();
    showMainMenu(false);
}

TFrMain::~TFrMain() = default;

void TFrMain::buildSections()
{
    m_account = new AccountSection(
        *m_db, m_session, *m_messages, *m_service, *m_printing, [this] { return m_logo; }, this);
    m_floor = new FloorSection(*m_db, m_session, *m_messages, *m_service, this);
    m_checkout = new Checkout(*m_db, m_session, *m_messages, *m_service, *m_account, this, this);
    m_passwordPage = new PasswordPage;
    m_loginPage = new LoginPage;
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
    m_sections[TabPassword] = new PageSection(
        m_passwordPage, {}, [this] { m_passwordPage->clearBoxes(); }, this);
    m_sections[TabInput] = new PageSection(
        m_loginPage,
        [this] {
            m_session.logOut();
            m_service->clear();
        },
        [this] {
            m_connector->clearUsers();
            m_loginPage->EdPass->clear();
        },
        this);
    for (Section *section : m_sections) {
        PcSections->addWidget(section->page());
        connect(section, &Section::statusChanged, this, [this, section] { showSectionStatus(section); });
    }
    PcSections->setCurrentIndex(TabAccountOpen);
    connect(PcSections, &QStackedWidget::currentChanged, this, [this](int index) {
        if (index == TabInput)
            TabInputShow();
    });

    connect(m_floor, &FloorSection::tableTaken, this, [this] { BtnSectionClick(TabAccountOpen); });
    connect(m_account, &AccountSection::floorRequested, this, [this] { BtnSectionClick(TabTablesFisical); });
    connect(accounts, &AccountsSection::accountShowRequested, this, [this] { BtnSectionClick(TabAccountOpen); });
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
    connect(m_account->accountPage()->BtnChargeAccount, &QPushButton::clicked, this, &TFrMain::BtnChargeAccountClick);
    connect(m_account->accountPage()->BtnDivAccount, &QPushButton::clicked, this, &TFrMain::BtnDivAccountClick);
    connect(m_account->accountPage()->BtnFindClient, &QPushButton::clicked, this, &TFrMain::BtnFindClientClick);
    connect(m_loginPage->BtnOk, &QPushButton::clicked, this, &TFrMain::BtnOkClick);
    connect(m_passwordPage->BtnOkPass, &QPushButton::clicked, this, &TFrMain::BtnOkPassClick);
    connect(m_passwordPage->BtnCancelPass, &QPushButton::clicked, this, [this] { BtnSectionClick(TabTablesFisical); });
    connect(m_loginPage->BtnTest, &QPushButton::clicked, this, &TFrMain::BtnTestClick);
    connect(m_loginPage->BtnPath, &QPushButton::clicked, this, &TFrMain::BtnPathClick);
    connect(m_loginPage->BtnCancel, &QPushButton::clicked, this, [] { QCoreApplication::exit(0); });
}

TFrClients *TFrMain::clientsWindow()
{
    if (!m_clients) {
        m_clients = new TFrClients(*m_db, *m_messages, m_session, this);
        connect(m_clients, &TFrClients::accountChanged, this, [this] { m_account->loadAccountsOfTableSelected(); });
    }
    return m_clients;
}

void TFrMain::MiClientsClick()
{
    TFrClients *window = clientsWindow();
    window->setMode(TFrClients::Mode::Menu);
    window->exec();
}

void TFrMain::BtnFindClientClick()
{
    const qint32 idAccount = m_service->idAccount();
    if (idAccount == 0)
        return;
    TFrClients *window = clientsWindow();
    window->setMode(TFrClients::Mode::Account, idAccount);
    window->exec();
}

void TFrMain::buildTouchInput()
{
    m_touch = new TouchInput([this] { return m_session.isTouch; }, this);
    // The login page's numeric boxes: the pad to the left of the login box.
    for (QLineEdit *field : {m_loginPage->EdPass, m_loginPage->EdPort}) {
        TouchInput::setNumeric(field);
        TouchInput::setAnchor(field, [this] {
            const QPoint box = m_loginPage->GbInput->mapToGlobal(QPoint(0, 0));
            return QRect(box.x() - m_touch->numpad()->sizeHint().width(), box.y(), 0, 0);
        });
    }
    // The password page's: the pad to the right of the password box.
    for (QLineEdit *field : {m_passwordPage->EdPassOld, m_passwordPage->EdPassNew, m_passwordPage->EdConfirm}) {
        TouchInput::setNumeric(field);
        TouchInput::setAnchor(field, [this] {
            const QGroupBox *box = m_passwordPage->GbChangePass;
            const QPoint corner = box->mapToGlobal(QPoint(box->width(), 0));
            return QRect(corner.x(), corner.y(), 0, 0);
        });
    }
    // The database box's text boxes: the keyboard near the top of the screen,
    // over the main window.
    for (QLineEdit *field : {m_loginPage->EdServer, m_loginPage->EdPath})
        TouchInput::setAnchor(field, [this] {
            const QRect frame = frameGeometry();
            return QRect(frame.x(), 0, frame.width(), frame.y());
        });
}

void TFrMain::MiUsersClick()
{
    if (!m_users)
        m_users = new TFrUsers(*m_db, *m_messages, this);
    m_users->exec();
}

void TFrMain::MiBusinessDataClick()
{
    if (!m_businessData)
        m_businessData = new TFrBusinessData(*m_db, *m_messages, m_notifier, this);
    m_businessData->exec();
}

void TFrMain::MiAuditTrailClick()
{
    if (!m_auditTrail)
        m_auditTrail = new TFrAuditTrail(*m_db, this);
    m_auditTrail->exec();
}

void TFrMain::MiGeneralClick()
{
    if (!m_config)
        m_config =
            new TFrConfig(*m_db, *m_messages, m_notifier, PhoneService::certificateFolder(FirstStart::dataDir()), this);
    m_config->exec();
}

void TFrMain::MiArticlesClick()
{
    if (!m_articles)
        m_articles = new TFrArticles(*m_db, *m_messages, m_notifier, this);
    m_articles->exec();
}

void TFrMain::MiCategoriesClick()
{
    if (!m_categories)
        m_categories = new TFrCategories(*m_db, *m_messages, m_notifier, this);
    m_categories->exec();
}

void TFrMain::MiWaysPaysClick()
{
    if (!m_waysPay)
        m_waysPay = new TFrWaysPay(*m_db, *m_messages, this);
    m_waysPay->exec();
}

void TFrMain::MiServicesClick()
{
    if (!m_services)
        m_services = new TFrServices(*m_db, *m_messages, this);
    m_services->exec();
}

void TFrMain::MiDevicesClick()
{
    if (!m_devices)
        m_devices = new TFrDevices(*m_db, *m_messages, this);
    m_devices->exec();
}

void TFrMain::MiTablesClick()
{
    if (!m_tables)
        m_tables = new TFrTables(*m_db, *m_messages, m_notifier, this);
    m_tables->exec();
}

void TFrMain::MiThisStationClick()
{
    if (!m_thisStation)
        m_thisStation = new TFrThisStation(*m_db, *m_messages, m_session, *m_printing, m_notifier, this);
    m_thisStation->exec();
}

namespace {

const auto kBackupFilter = u"Respaldos de Firebird (*.fbk);;Todos los archivos (*)"_s;

// The wait cursor while gbak works (the window does not answer meanwhile).
struct BusyCursor
{
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    Q_DISABLE_COPY_MOVE(BusyCursor)
};

// On a server the stations' own account may not back up nor create a
// database: the administrator types the server administrator's password,
// which goes to gbak alone. False when he cancels.
bool askServerAdministrator(Messages &messages, Backups &backups, const QString &caption, const QString &what,
                            const QString &server)
{
    if (!backups.needsServerAdministrator())
        return true;
    const std::optional<QString> password = messages.askPassword(
        caption, u"La base de datos está en el servidor %1, y solo su administrador puede %2.\n\n"
                 u"Contraseña de %3 en el servidor:"_s.arg(server.trimmed(), what, Backups::serverAdministrator()));
    if (!password)
        return false;
    backups.setAccount({Backups::serverAdministrator(), *password});
    return true;
}

} // namespace

void TFrMain::MiBackupClick()
{
    const QString proposed = QDir::home().filePath(Backups::backupFileName(Clock::instance().today()));
    const QString file = m_messages->saveFile(u"Respaldar base de datos"_s, proposed, kBackupFilter);
    if (file.isEmpty())
        return;
    Backups backups(*m_db);
    if (!askServerAdministrator(*m_messages, backups, u"Respaldar base de datos"_s, u"respaldarla"_s,
                                m_db->settings().server))
        return;
    Backups::Result result;
    {
        BusyCursor busy;
        result = backups.backup(file);
    }
    if (result.ok)
        m_messages->showInfo(u"Respaldar base de datos"_s,
                             u"Respaldo guardado en "_s + QDir::toNativeSeparators(result.file));
    else
        m_messages->showError(result.error);
}

void TFrMain::MiRestoreClick()
{
    const QString file = m_messages->openFile(u"Restaurar respaldo"_s, kBackupFilter);
    if (file.isEmpty())
        return;
    Backups backups(*m_db);
    if (!askServerAdministrator(*m_messages, backups, u"Restaurar respaldo"_s,
                                u"crear en él la base de datos restaurada"_s, m_db->settings().server))
        return;
    const ConnectionSettings target = backups.restoreTarget(Clock::instance().today());
    Backups::Result result;
    {
        BusyCursor busy;
        result = backups.restore(file, target);
    }
    if (!result.ok) {
        m_messages->showError(result.error);
        return;
    }
    const QString where =
        target.server.trimmed().isEmpty() ? u"en este equipo"_s : u"en el servidor %1"_s.arg(target.server.trimmed());
    m_messages->showInfo(
        u"Restaurar respaldo"_s,
        u"El respaldo se restauró en una base de datos nueva, %1:\n%2\n\n"
        u"La base de datos en uso no cambió. Para trabajar con la restaurada, en cada equipo: cierre la "
        u"sesión, pulse «...» en la página de ingreso, escriba esa ruta en «Ruta» y pulse «Prueba». "
        u"O bien, con el programa cerrado en todos los equipos, ponga el archivo nuevo en lugar del "
        u"anterior (guardando el anterior aparte)."_s.arg(where, QDir::toNativeSeparators(result.file)));
}

void TFrMain::MiCashCloseClick()
{
    if (!m_cashClose)
        m_cashClose = new TFrCashClose(*m_db, m_session, *m_messages, *m_printing, this);
    m_cashClose->exec();
}

void TFrMain::MiDrawerClick()
{
    if (!m_drawer)
        m_drawer = new TFrDrawer(*m_db, m_session, *m_messages, *m_printing, this);
    m_drawer->exec();
}

void TFrMain::BtnChargeAccountClick()
{
    m_checkout->charge();
}

void TFrMain::BtnDivAccountClick()
{
    m_checkout->divide();
}

void TFrMain::setHelpLogin(TFrHelpLogin *helpLogin)
{
    m_helpLogin = helpLogin;
    if (m_helpLogin)
        m_helpLogin->onHideForever = [this] { Login::hideHelp(*m_db, m_session.idPc); };
}

void TFrMain::setPrinting(PrintingFacility *printing)
{
    m_printing = printing ? printing : m_ownPrinting.get();
    m_account->setPrinting(*m_printing);
    m_kitchen->setPrinting(*m_printing);
    m_bar->setPrinting(*m_printing);
    // the phones' server prints on the new facility too (it starts again when it was serving)
    m_phones->update(m_session.isThisServer && m_db->isOpen(), *m_db, m_session.idPc, *m_printing);
    // built again, on the new facility, when next opened
    delete m_thisStation;
    delete m_cashClose;
    delete m_drawer;
    serveRemoteOrders(isServingRemoteOrders());
}

void TFrMain::serveRemoteOrders(bool serve)
{
    m_serverStation.reset();
    if (!serve)
        return;
    m_serverStation = std::make_unique<ServerStation>(*m_db, *m_printing, m_session.idPc, [this] { return m_logo; });
    m_serverStation->start();
}

bool TFrMain::isServingRemoteOrders() const
{
    return m_serverStation && m_serverStation->isActive();
}

void TFrMain::EventsMainEventAlert()
{
    if (m_serverStation)
        m_serverStation->printOrders();
}

TFrMain::Page TFrMain::currentPage() const
{
    return Page(PcSections->currentIndex());
}

void TFrMain::buildTopBar()
{
    PnTop = new QWidget(this);
    PnTop->setObjectName(u"PnTop"_s);
    PnTop->setFixedHeight(58);
    auto *layout = new QHBoxLayout(PnTop);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    m_sectionButtons = new QButtonGroup(this);
    m_sectionButtons->setExclusive(true);
    for (const SectionButton &spec : kSectionButtons) {
        QToolButton *button = makeSectionButton(PnTop, spec);
        m_sectionButtons->addButton(button, spec.page);
        layout->addWidget(button);
        // the buttons are told apart by the page they show
        connect(button, &QToolButton::clicked, this, [this, page = spec.page] { BtnSectionClick(page); });
    }
    ImgLogoTop = new QLabel(PnTop);
    ImgLogoTop->setObjectName(u"ImgLogoTop"_s);
    ImgLogoTop->setAlignment(Qt::AlignCenter);
    ImgLogoTop->setMinimumWidth(1);
    ImgLogoTop->installEventFilter(this);
    layout->addWidget(ImgLogoTop, 1);
}

void TFrMain::buildMainMenu()
{
    for (const auto &menuSpec : kMenus) {
        QMenu *menu = menuBar()->addMenu(QString::fromUtf16(menuSpec.caption));
        menu->setObjectName(QString::fromUtf16(menuSpec.name));
        for (const MenuEntry &entry : kMenuEntries) {
            if (QString::fromUtf16(entry.menu) != menu->objectName())
                continue;
            QAction *item = menu->addAction(QString::fromUtf16(entry.caption));
            item->setObjectName(QString::fromUtf16(entry.name));
            m_menuRules.emplace_back(item, entry.allowed);
            // the windows join as they are built; until then their items stay disabled
            item->setEnabled(entry.open != nullptr);
            if (entry.open)
                connect(item, &QAction::triggered, this, [this, &entry] {
                    // the menu shows only to those allowed; the window asks again
                    if (entry.allowed(m_session.permissions()))
                        (this->*entry.open)();
                });
        }
    }
    QAction *about = menuBar()->addAction(u"Acerca de ésta app"_s);
    about->setObjectName(u"MiAbout"_s);
    m_menuRules.emplace_back(about, &Access::mainMenu);
    connect(about, &QAction::triggered, this, &TFrMain::MiAboutClick);
}

void TFrMain::showMainMenu(bool loggedIn)
{
    const Permissions permissions = m_session.permissions();
    for (const auto &[item, allowed] : m_menuRules)
        item->setVisible(loggedIn && allowed(permissions));
    for (QAction *top : menuBar()->actions()) {
        if (!top->menu())
            continue;
        const QList<QAction *> items = top->menu()->actions();
        top->setVisible(std::any_of(items.cbegin(), items.cend(), [](QAction *a) { return a->isVisible(); }));
    }
}

void TFrMain::showPopup(const QString &message, const QRect &over)
{
    if (m_ownMessages) {
        PopMain->setText(message);
        PopMain->showOver(over);
    } else {
        m_messages->showPopup(message, over);
    }
    TmMain->request(DeferredAction::HidePopup, 2500);
}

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
    if (m_welcome) {
        connect(m_welcome, &TFrWelcome::shown, this, [this] { TmMain->request(DeferredAction::Initialise, 1); });
        m_welcome->setAttribute(Qt::WA_DeleteOnClose);
        m_welcome->exec();
        m_welcome = nullptr; // it frees itself on close
    } else {
        initialise();
    }
    BtnSectionClick(TabInput);
}

void TFrMain::initialise()
{
    m_session = TSession{};
    PopMain->setTextFont(QFont(u"Segoe UI"_s, 10));
    connect(&m_log, &Log::lineAppended, MemLog, &LogMemo::appendLine, Qt::UniqueConnection);
    m_session.processorId = Platform::processorIdentifier();
    if (m_about)
        m_about->LbVersion->setText(u"Velarmo [ver %1]"_s.arg(QStringLiteral(VELARMO_VERSION_TEXT)));
}

void TFrMain::TmMainTimer(DeferredAction::Action action)
{
    switch (action) {
    case DeferredAction::HelpCheck: {
        m_log.append(u"show help session?; idPc: %1"_s.arg(m_session.idPc));
        if (Login::isHelpShown(*m_db, m_session.idPc) && m_helpLogin)
            m_helpLogin->show();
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

void TFrMain::BtnSectionClick(Page page)
{
    const Page current = currentPage();
    Section *leaving = m_sections.at(current);
    Section *entering = m_sections.at(page);
    if (page != current) {
        // a section may ask first (the floor in the middle of rearranging)
        if (!leaving->mayLeave()) {
            m_sectionButtons->button(current)->setChecked(true);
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
    if (page != current)
        PcSections->setCurrentIndex(page);
    m_sectionButtons->button(page)->setChecked(true);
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

void TFrMain::TabInputShow()
{
    m_log.append(u"TabInputShow()"_s);
    PnTop->hide();
    showMainMenu(false);
    SbMain->hide();
    m_account->accountPage()->setTableShown(false);
    m_loginPage->setDatabaseBoxShown(false);
    m_loginPage->showSettings(ConnectionSettings::read(m_connector->settingsDir()));
    m_loginPage->EdPass->setFocus();
    if (isDatabaseConnected(false)) {
        m_log.append(u"_isDatabaseConnected()"_s);
        // once per run, after the first connection
        if (!std::exchange(m_helpCheckScheduled, true))
            TmMain->request(DeferredAction::HelpCheck, 1);
    }
}

bool TFrMain::isDatabaseConnected(bool showSuccessMessage)
{
    m_loginPage->CbUsers->clear();
    const bool connected = m_connector->connectDatabase(m_loginPage->typedSettings(), showSuccessMessage);
    serveRemoteOrders(connected && m_session.isThisServer);
    m_phones->update(connected && m_session.isThisServer, *m_db, m_session.idPc, *m_printing);
    if (connected) {
        fillUsers();
    } else {
        // the boxes show the saved settings again, not what was typed
        m_loginPage->showSettings(ConnectionSettings::read(m_connector->settingsDir()));
    }
    m_loginPage->EdPassChange();
    // the reason shows on the page: a refused credentials file says how to mend it
    m_loginPage->setConnected(connected, m_connector->lastError());
    return connected;
}

void TFrMain::fillUsers()
{
    QComboBox *box = m_loginPage->CbUsers;
    box->clear();
    int selected = 0;
    const QList<TUser> &users = m_connector->users();
    for (qsizetype i = 0; i < users.size(); ++i) {
        box->addItem(users.at(i).username);
        if (users.at(i).id == m_session.lastUserId && m_session.lastUserId != 0)
            selected = int(i);
    }
    if (box->count() > 0)
        box->setCurrentIndex(selected);
}

void TFrMain::BtnOkClick()
{
    LoginPage *page = m_loginPage;
    const int index = page->CbUsers->currentIndex();
    const QList<TUser> &users = m_connector->users();
    Login::Outcome outcome = Login::Outcome::EmptyPassword;
    int retryAfterSeconds = 0;
    if (!page->EdPass->text().isEmpty()) {
        if (index < 0 || index >= users.size())
            return; // nobody to log in: the button is disabled then
        outcome = Login::logIn(*m_db, m_session, users.at(index), page->EdPass->text(), &retryAfterSeconds);
    }
    switch (outcome) {
    case Login::Outcome::EmptyPassword:
        page->EdPass->setFocus();
        showPopup(Login::message(outcome), bounds());
        return;
    case Login::Outcome::WrongPassword:
    case Login::Outcome::TooManyAttempts:
        page->EdPass->clear();
        page->EdPass->setFocus();
        showPopup(Login::message(outcome, retryAfterSeconds), bounds());
        return;
    case Login::Outcome::NoPermissions:
        page->EdPass->clear();
        page->EdPass->setFocus();
        m_messages->showError(Login::message(outcome));
        return;
    case Login::Outcome::LoggedIn:
        break;
    }
    m_session.userName = page->CbUsers->currentText();
    showMainMenu(true);
    PnTop->show();
    setStatusPanel(1, u"Usuario: "_s + m_session.userName);
    SbMain->show();
    BtnSectionClick(TabTablesFisical);
}

void TFrMain::BtnOkPassClick()
{
    PasswordPage *page = m_passwordPage;
    const Login::PasswordChangeStep step = Login::changeOwnPassword(*m_db, m_session, page->EdPassOld->text(),
                                                                    page->EdPassNew->text(), page->EdConfirm->text());
    if (step.done) {
        m_messages->showInfo(u"Contraseña actualizada"_s, u"Tu contraseña ha sido actualizada."_s);
        BtnSectionClick(TabTablesFisical);
        return;
    }
    if (step.clearAll)
        page->clearBoxes();
    if (step.clearNewAndConfirm) {
        page->EdPassNew->clear();
        page->EdConfirm->clear();
    }
    switch (step.focus) {
    case Login::Field::Old:
        page->EdPassOld->setFocus();
        break;
    case Login::Field::New:
        page->EdPassNew->setFocus();
        break;
    case Login::Field::Confirm:
        page->EdConfirm->setFocus();
        break;
    case Login::Field::None:
        break;
    }
    if (!step.message.isEmpty())
        showPopup(step.message, bounds());
}

void TFrMain::BtnTestClick()
{
    if (!isDatabaseConnected(true))
        showPopup(u"Error al conectar a la base de datos."_s, bounds());
}

void TFrMain::BtnPathClick()
{
    const QString file = m_messages->openFile(u"Abrir base de datos"_s, u"database (*.fdb)"_s);
    if (!file.isEmpty())
        m_loginPage->EdPath->setText(file);
}

void TFrMain::MiAboutClick()
{
    if (m_about)
        m_about->exec();
}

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
    if (wide != m_session.isScrollWidthed) {
        m_session.isScrollWidthed = wide;
        setScrollBarWidth(wide);
    }
}

void TFrMain::showBusinessHeader()
{
    setWindowTitle(kAppTitle);
    const QString name = m_db->queryValue(kBusinessNameSql).toString().trimmed();
    if (!name.isEmpty())
        setWindowTitle(kAppTitle + u" | "_s + name);
    QImage logo = m_db->queryPicture(kLogoSql, 0);
    if (logo.isNull())
        logo = Pictures::about();
    m_logo = logo;
    const QPixmap pixmap = QPixmap::fromImage(logo);
    ImgLogoTop->setPixmap(pixmap.scaledToHeight(qMin(pixmap.height(), 54), Qt::SmoothTransformation));
    m_loginPage->setLogo(pixmap);
}

void TFrMain::closeEvent(QCloseEvent *event)
{
    m_serverStation.reset();
    m_phones->stop();
    if (m_session.isThisServer)
        m_db->unsubscribeRemoteOrder();
    if (m_session.isScrollWidthed)
        setScrollBarWidth(false);
    QMainWindow::closeEvent(event);
}

bool TFrMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MemLog->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        MemLogDblClick();
        return true;
    }
    if (watched == ImgLogoTop && event->type() == QEvent::MouseButtonRelease) {
        ImgLogoTopClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

#include "shell/UnMain.h"

#include "data/Messages.h"
#include "floor/FloorPage.h"
#include "InstallationDefaults.h"
#include "ordering/AccountOpenPage.h"
#include "ordering/MenuPanel.h"
#include "platform/Platform.h"
#include "platform/QtPrinting.h"
#include "platform/ScrollBarWidth.h"
#include "requests/ServerStation.h"
#include "shell/Connector.h"
#include "shell/Login.h"
#include "shell/LoginPage.h"
#include "shell/PasswordPage.h"
#include "shell/Pictures.h"
#include "shell/PopupNotice.h"
#include "shell/UnAbout.h"
#include "shell/UnHelpLogin.h"
#include "shell/UnWelcome.h"
#include "shell/WidgetMessages.h"
#include "shell/WindowLook.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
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

// A section button of the top bar: 90 wide, its caption above its glyph.
QToolButton *makeSectionButton(QWidget *parent, const QString &name, const QString &caption,
                               QStyle::StandardPixmap glyph, int tag)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setProperty("tag", tag);
    button->setAccessibleName(caption);
    button->setFixedSize(90, 54);
    auto *text = new QLabel(caption, button);
    text->setAlignment(Qt::AlignCenter);
    QFont small = text->font();
    small.setPointSize(9);
    text->setFont(small);
    auto *icon = new QLabel(button);
    icon->setPixmap(QApplication::style()->standardIcon(glyph).pixmap(24, 24));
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

QWidget *emptyPage(QWidget *parent, const QString &name)
{
    auto *page = new QWidget(parent);
    page->setObjectName(name);
    return page;
}

} // namespace

TFrMain::TFrMain(Messages *messages, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(u"FrMain"_s);
    setWindowTitle(kAppTitle);
    setBackground(this, Qt::white);

    PopMain = new PopupNotice(this);
    if (messages) {
        m_messages = messages;
    } else {
        m_ownMessages = std::make_unique<WidgetMessages>(
            this, [this](const QString &message, const QRect &over) { showPopup(message, over); });
        m_messages = m_ownMessages.get();
    }
    m_db = std::make_unique<Database>(*m_messages, m_log);
    m_connector = new Connector(*m_db, m_session, this);
    m_ownPrinting = std::make_unique<QtPrinting>();
    m_printing = m_ownPrinting.get();
    connect(m_connector, &Connector::stationLoaded, this, &TFrMain::onStationLoaded);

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
    TabAccountOpenPage = new AccountOpenPage(PcSections);
    PcSections->addWidget(TabAccountOpenPage);
    Menu = new MenuPanel(*m_db, this);
    TabAccountOpenPage->setMenu(Menu);
    TabTablesFisicalPage = new FloorPage(PcSections);
    PcSections->addWidget(TabTablesFisicalPage);
    PcSections->addWidget(emptyPage(PcSections, u"TabAccounts"_s));
    PcSections->addWidget(emptyPage(PcSections, u"TabKitchen"_s));
    PcSections->addWidget(emptyPage(PcSections, u"TabBar"_s));
    TabPasswordPage = new PasswordPage(PcSections);
    PcSections->addWidget(TabPasswordPage);
    TabInputPage = new LoginPage(PcSections);
    PcSections->addWidget(TabInputPage);
    PcSections->setCurrentIndex(TabAccountOpen);
    connect(PcSections, &QStackedWidget::currentChanged, this, [this](int index) {
        if (index == TabInput)
            TabInputShow();
    });

    SbMain = new QStatusBar(central);
    SbMain->setObjectName(u"SbMain"_s);
    SbMain->setSizeGripEnabled(false);
    for (int i = 0; i < 5; ++i) {
        auto *panel = new QLabel(SbMain);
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

    MemLog = new QPlainTextEdit(central);
    MemLog->setObjectName(u"MemLog"_s);
    MemLog->setReadOnly(true);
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
    TabInputPage->setLogo(builtIn);
    // nobody is logged in yet: no top bar, no menu, no status bar
    PnTop->hide();
    SbMain->hide();
    for (QAction *item : menuBar()->actions())
        item->setVisible(false);

    connect(TabTablesFisicalPage, &FloorPage::toolbarClicked, this, &TFrMain::BtnTablesClick);
    connect(TabTablesFisicalPage, &FloorPage::tableClicked, this, &TFrMain::PnTableClick);
    connect(TabAccountOpenPage->CbAccountsOfTable, &QComboBox::activated, this, &TFrMain::CbAccountsOfTableChange);
    for (QPushButton *button : {TabAccountOpenPage->BtnAddAccount, TabAccountOpenPage->BtnEditAccount})
        connect(button, &QPushButton::clicked, this,
                [this, button] { BtnAddEditAccountClick(button->property("tag").toInt()); });
    connect(TabAccountOpenPage->BtnDelAccountOpen, &QPushButton::clicked, this, &TFrMain::BtnDelAccountOpenClick);
    connect(TabAccountOpenPage->BtnTableSelected, &QPushButton::clicked, this, &TFrMain::BtnTableSelectedClick);
    connect(TabAccountOpenPage->BtnEditQty, &QPushButton::clicked, this, &TFrMain::BtnEditQtyClick);
    connect(TabAccountOpenPage->BtnDelItem, &QPushButton::clicked, this, &TFrMain::BtnDelItemClick);
    connect(TabAccountOpenPage->BtnNote, &QPushButton::clicked, this, &TFrMain::BtnNoteClick);
    connect(TabAccountOpenPage->BtnRequest, &QPushButton::clicked, this, &TFrMain::BtnRequestClick);
    connect(TabAccountOpenPage->BtnPrintAccountOpen, &QPushButton::clicked, this, &TFrMain::BtnPrintAccountOpenClick);
    connect(Menu, &MenuPanel::articleClicked, this, &TFrMain::onClickArticle);
    connect(Menu, &MenuPanel::statusText, this, [this](int panel, const QString &text) {
        if (panel == 2 || panel == 3)
            m_menuStatus[panel - 2] = text;
        setStatusPanel(panel, text);
    });
    connect(TabInputPage->BtnOk, &QPushButton::clicked, this, &TFrMain::BtnOkClick);
    connect(TabPasswordPage->BtnOkPass, &QPushButton::clicked, this, &TFrMain::BtnOkPassClick);
    connect(TabPasswordPage->BtnCancelPass, &QPushButton::clicked, BtnTables, &QToolButton::click);
    connect(TabInputPage->BtnTest, &QPushButton::clicked, this, &TFrMain::BtnTestClick);
    connect(TabInputPage->BtnPath, &QPushButton::clicked, this, &TFrMain::BtnPathClick);
    connect(TabInputPage->BtnCancel, &QPushButton::clicked, this, [] { QCoreApplication::exit(0); });
}

TFrMain::~TFrMain() = default;

void TFrMain::setPrinting(PrintingFacility *printing)
{
    m_printing = printing ? printing : m_ownPrinting.get();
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

void TFrMain::setWindows(const Windows &windows)
{
    m_welcome = windows.welcome;
    m_about = windows.about;
    m_helpLogin = windows.helpLogin;
    m_accountDialog = windows.insertUpdateAccount;
    m_itemDialog = windows.insertUpdateAccountItem;
    m_notesDialog = windows.notes;
    if (m_helpLogin)
        m_helpLogin->onHideForever = [this] { Login::hideHelp(*m_db, m_session.idPc); };
}

void TFrMain::buildTopBar()
{
    PnTop = new QWidget(this);
    PnTop->setObjectName(u"PnTop"_s);
    PnTop->setFixedHeight(58);
    auto *layout = new QHBoxLayout(PnTop);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    BtnMenu = makeSectionButton(PnTop, u"BtnMenu"_s, u"Cuenta y menú"_s, QStyle::SP_FileDialogDetailedView, 0);
    BtnTables = makeSectionButton(PnTop, u"BtnTables"_s, u"Mesas"_s, QStyle::SP_DesktopIcon, 1);
    BtnAccounts = makeSectionButton(PnTop, u"BtnAccounts"_s, u"Cuentas"_s, QStyle::SP_FileDialogListView, 2);
    BtnBar = makeSectionButton(PnTop, u"BtnBar"_s, u"Bar"_s, QStyle::SP_DriveCDIcon, 4);
    BtnKitchen = makeSectionButton(PnTop, u"BtnKitchen"_s, u"Cocina"_s, QStyle::SP_ComputerIcon, 3);
    BtnChangePass = makeSectionButton(PnTop, u"BtnChangePass"_s, u"Mi contraseña"_s, QStyle::SP_DialogResetButton, 5);
    BtnSession = makeSectionButton(PnTop, u"BtnSession"_s, u"Cerrar sesión"_s, QStyle::SP_DialogCloseButton, 6);
    for (QToolButton *button : {BtnMenu, BtnTables, BtnAccounts, BtnBar, BtnKitchen, BtnChangePass, BtnSession}) {
        layout->addWidget(button);
        // all seven share one handler and are told apart by their tag
        connect(button, &QToolButton::clicked, this,
                [this, button] { BtnSectionClick(button->property("tag").toInt()); });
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
    MiConfiguration = menuBar()->addMenu(u"Configuración"_s);
    MiConfiguration->setObjectName(u"MiConfiguration"_s);
    // The editors and settings windows join as they are built; until then
    // their items stay disabled.
    const QStringList configurationItems = {u"Clientes"_s,    u"Datos del negocio"_s, u"Dispositivos móviles"_s,
                                            u"Éste equipo"_s, u"Formas de pago"_s,    u"General"_s,
                                            u"Mesas"_s,       u"Tipos de servicio"_s, u"Usuarios"_s};
    for (const QString &item : configurationItems)
        MiConfiguration->addAction(item)->setEnabled(false);
    MiProductsMenu = menuBar()->addMenu(u"Menú de productos"_s);
    MiProductsMenu->setObjectName(u"MiProductsMenu"_s);
    for (const QString &item : {u"Artículos"_s, u"Categorías"_s})
        MiProductsMenu->addAction(item)->setEnabled(false);
    MiAbout = menuBar()->addAction(u"Acerca de ésta app"_s);
    MiAbout->setObjectName(u"MiAbout"_s);
    connect(MiAbout, &QAction::triggered, this, &TFrMain::MiAboutClick);
}

void TFrMain::showError(const QString &message)
{
    m_messages->showError(message);
}

void TFrMain::showInfo(const QString &caption, const QString &message)
{
    m_messages->showInfo(caption, message);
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

QRect TFrMain::bounds() const
{
    return frameGeometry();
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
    BtnSession->click();
}

void TFrMain::initialise()
{
    m_session = TSession{};
    PopMain->setTextFont(QFont(u"Segoe UI"_s, 10));
    connect(&m_log, &Log::lineAppended, MemLog, &QPlainTextEdit::appendPlainText, Qt::UniqueConnection);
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
    case DeferredAction::ClearFloorPlan:
        cleanTablesFisical();
        break;
    }
}

void TFrMain::BtnSectionClick(int tag)
{
    const int current = PcSections->currentIndex();
    // 1. leaving the floor plan in the middle of rearranging it
    if (current == TabTablesFisical && tag != TabTablesFisical && Access::editTablePositions(m_session.permissions()) &&
        isEditingTablePositions() && !confirmExitWithoutSaving(*m_messages))
        return;

    // 2. release what the page being left holds
    switch (current) {
    case TabAccountOpen:
        if (tag != TabAccountOpen) {
            accountsOfTable.clear();
            itemsOfAccountSelected.clear();
        }
        break;
    case TabTablesFisical:
        // a table chosen later no longer receives the shown account
        isChangingTable = false;
        break;
    case TabPassword:
        TabPasswordPage->clearBoxes();
        break;
    case TabInput:
        m_connector->clearUsers();
        TabInputPage->EdPass->clear();
        break;
    default:
        break;
    }

    // 3. prepare the page being entered
    switch (tag) {
    case TabAccountOpen:
        loadAccountsOfTableSelected();
        if (!accountsOfTable.isEmpty())
            buildMenu();
        setStatusPanel(2, m_menuStatus[0]);
        setStatusPanel(3, m_menuStatus[1]);
        break;
    case TabTablesFisical:
        BtnTablesClick(0); // builds the floor
        break;
    case TabInput:
        m_session.logOut();
        idTableSelected = 0;
        idAccountOpenSelected = 0;
        break;
    default:
        break;
    }

    // 4. show it
    if (tag != current)
        PcSections->setCurrentIndex(tag);
    // the floor's panels go once this event is over
    if (current == TabTablesFisical && tag != TabTablesFisical)
        TmMain->request(DeferredAction::ClearFloorPlan, 1);
}

void TFrMain::MemLogDblClick()
{
    MemLog->clear();
}

void TFrMain::ImgLogoTopClick()
{
    m_log.append(u"Hola"_s);
}

void TFrMain::TabInputShow()
{
    m_log.append(u"TabInputShow()"_s);
    PnTop->hide();
    const QList<QAction *> items = menuBar()->actions();
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        (*it)->setVisible(false);
    SbMain->hide();
    TabInputPage->setDatabaseBoxShown(false);
    TabInputPage->showSettings(ConnectionSettings::read(m_connector->settingsDir()));
    TabInputPage->EdPass->setFocus();
    if (_isDatabaseConnected(false)) {
        m_log.append(u"_isDatabaseConnected()"_s);
        if (!m_helpCheckScheduled) {
            m_helpCheckScheduled = true;
            TmMain->request(DeferredAction::HelpCheck, 1);
        }
    }
}

bool TFrMain::_isDatabaseConnected(bool showSuccessMessage)
{
    TabInputPage->CbUsers->clear();
    const bool connected = m_connector->connectDatabase(TabInputPage->typedSettings(), showSuccessMessage);
    serveRemoteOrders(connected && m_session.isThisServer);
    if (connected) {
        fillUsers();
    } else {
        // the boxes show the saved settings again, not what was typed
        TabInputPage->showSettings(ConnectionSettings::read(m_connector->settingsDir()));
    }
    TabInputPage->EdPassChange();
    // the reason shows on the page: a refused credentials file says how to mend it
    TabInputPage->setConnected(connected, m_connector->lastError());
    return connected;
}

void TFrMain::fillUsers()
{
    QComboBox *box = TabInputPage->CbUsers;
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
    LoginPage *page = TabInputPage;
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
        showError(Login::message(outcome));
        return;
    case Login::Outcome::LoggedIn:
        break;
    }
    m_session.userName = page->CbUsers->currentText();
    if (Access::mainMenu(m_session.permissions()))
        for (QAction *item : menuBar()->actions())
            item->setVisible(true);
    PnTop->show();
    setStatusPanel(1, u"Usuario: "_s + m_session.userName);
    SbMain->show();
    BtnTables->click();
}

void TFrMain::BtnOkPassClick()
{
    PasswordPage *page = TabPasswordPage;
    const Login::PasswordChangeStep step = Login::changeOwnPassword(*m_db, m_session, page->EdPassOld->text(),
                                                                    page->EdPassNew->text(), page->EdConfirm->text());
    if (step.done) {
        showInfo(u"Contraseña actualizada"_s, u"Tu contraseña ha sido actualizada."_s);
        BtnTables->click();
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
    if (!_isDatabaseConnected(true))
        showPopup(u"Error al conectar a la base de datos."_s, bounds());
}

void TFrMain::BtnPathClick()
{
    const QString file = m_messages->openFile(u"Abrir base de datos"_s, u"database (*.fdb)"_s);
    if (!file.isEmpty())
        TabInputPage->EdPath->setText(file);
}

void TFrMain::MiAboutClick()
{
    if (m_about)
        m_about->exec();
}

void TFrMain::onStationLoaded(const QString &name, bool isScrollWidthed)
{
    setStatusPanel(0, u"Equipo: "_s + name);
    showBusinessHeader();
    if (isScrollWidthed)
        setScrollBarWidth(true);
}

void TFrMain::showBusinessHeader()
{
    setWindowTitle(kAppTitle);
    const QString name = queryValue(u"SELECT FIRST(1) businessName FROM config"_s).toString().trimmed();
    if (!name.isEmpty())
        setWindowTitle(kAppTitle + u" | "_s + name);
    QImage logo = m_db->queryPicture(u"SELECT FIRST(1) logo FROM config"_s, 0);
    if (logo.isNull())
        logo = Pictures::about();
    m_logo = logo;
    const QPixmap pixmap = QPixmap::fromImage(logo);
    ImgLogoTop->setPixmap(pixmap.scaledToHeight(qMin(pixmap.height(), 54), Qt::SmoothTransformation));
    TabInputPage->setLogo(pixmap);
}

bool TFrMain::isServingRemoteOrders() const
{
    return m_serverStation && m_serverStation->isActive();
}

void TFrMain::closeEvent(QCloseEvent *event)
{
    m_serverStation.reset();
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

#pragma once

#include "data/Database.h"
#include "data/Log.h"
#include "data/MasterRecords.h"
#include "data/Records.h"
#include "shell/DeferredAction.h"
#include "shell/Session.h"

#include <QMainWindow>

#include <memory>

class AccountOpenPage;
class Connector;
class FloorPage;
class MenuPanel;
class PrintingFacility;
class ServerStation;
class LoginPage;
class PasswordPage;
class PopupNotice;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class QToolButton;
class TFrAbout;
class TFrHelpLogin;
class TFrInsertUpdateAccount;
class TFrInsertUpdateAccountItem;
class TFrNotes;
class TFrWelcome;

// TFrMain: the main window and the hub of the program. It owns the database
// connection, the session, the log, the popup notice, the one-shot timer and
// the sections, and switches between them with the buttons of its top bar.
class TFrMain final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrMain)

public:
    // The pages of PcSections; a section button's tag is its page.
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

    // The other windows the main window calls on; any may be missing.
    struct Windows
    {
        TFrWelcome *welcome = nullptr;
        TFrAbout *about = nullptr;
        TFrHelpLogin *helpLogin = nullptr;
        TFrInsertUpdateAccount *insertUpdateAccount = nullptr;
        TFrInsertUpdateAccountItem *insertUpdateAccountItem = nullptr;
        TFrNotes *notes = nullptr;
    };
    void setWindows(const Windows &windows);
    // How long the welcome splash stays after the initialisation.
    void setWelcomeDelay(int milliseconds) { m_welcomeDelayMs = milliseconds; }

    Database &db() { return *m_db; }
    Log &log() { return m_log; }
    Messages &messages() { return *m_messages; }
    TSession &session() { return m_session; }
    Connector &connector() { return *m_connector; }
    PrintingFacility &printing() { return *m_printing; }
    // Tests print on a recording facility instead of the installed printers.
    void setPrinting(PrintingFacility *printing);

    // The query operations every window runs its SQL through.
    bool execSQL(const QString &sql, const QVariantList &params = {}) { return m_db->execSQL(sql, params); }
    QVariant queryValue(const QString &sql, const QVariantList &params = {}) { return m_db->queryValue(sql, params); }
    TArrayOfVariant queryRow(const QString &sql, const QVariantList &params = {})
    {
        return m_db->queryRow(sql, params);
    }
    QList<TArrayOfVariant> queryRows(const QString &sql, const QVariantList &params = {})
    {
        return m_db->queryRows(sql, params);
    }
    QImage queryPicture(const QString &sql, quint16 id) { return m_db->queryPicture(sql, id); }
    QString getPassHash(const QString &pass) { return m_db->getPassHash(pass); }
    void showError(const QString &message);
    void showInfo(const QString &caption, const QString &message);
    void showPopup(const QString &message, const QRect &over);
    // The main window's bounds, the usual rectangle of showPopup.
    QRect bounds() const;

    // Controls
    QWidget *PnTop = nullptr;
    QToolButton *BtnMenu = nullptr;
    QToolButton *BtnTables = nullptr;
    QToolButton *BtnAccounts = nullptr;
    QToolButton *BtnBar = nullptr;
    QToolButton *BtnKitchen = nullptr;
    QToolButton *BtnChangePass = nullptr;
    QToolButton *BtnSession = nullptr;
    QLabel *ImgLogoTop = nullptr;
    QStackedWidget *PcSections = nullptr;
    AccountOpenPage *TabAccountOpenPage = nullptr;
    FloorPage *TabTablesFisicalPage = nullptr;
    MenuPanel *Menu = nullptr;
    PasswordPage *TabPasswordPage = nullptr;
    LoginPage *TabInputPage = nullptr;
    QStatusBar *SbMain = nullptr;
    QSplitter *Splitter3 = nullptr;
    QPlainTextEdit *MemLog = nullptr;
    PopupNotice *PopMain = nullptr;
    DeferredAction *TmMain = nullptr;
    QMenu *MiConfiguration = nullptr;
    QMenu *MiProductsMenu = nullptr;
    QAction *MiAbout = nullptr;

    // Selection state of the service floor.
    quint16 idTableSelected = 0;
    qint32 idAccountOpenSelected = 0;
    qint32 idItemOpenSelected = 0;
    bool isChangingTable = false;
    QList<TAccount> accountsOfTable;
    TAccount accountSelected;
    QList<TAccountItem> itemsOfAccountSelected;
    // The floor's tables as read when it was built.
    QList<TTable> tablesFisical;

    // Status bar panel i: its text, with the panel as wide as the text + 20.
    void setStatusPanel(int index, const QString &text);
    QString statusPanel(int index) const;

    // Handlers
    void FormShow();
    void BtnSectionClick(int tag);
    void TmMainTimer(DeferredAction::Action action);
    void MemLogDblClick();
    void ImgLogoTopClick();
    void TabInputShow();
    bool _isDatabaseConnected(bool showSuccessMessage);
    void BtnOkClick();
    void BtnOkPassClick();
    void BtnTestClick();
    void BtnPathClick();
    void MiAboutClick();
    // The business name in the caption and the logo in the top bar and on the
    // login page.
    void showBusinessHeader();
    // Whether the floor plan is being rearranged (its save button shows).
    bool isEditingTablePositions() const;

    // The floor
    void loadTablesFisical();
    void cleanTablesFisical();
    void BtnTablesClick(int tag);
    // The table-selection rule, for a click on a table of the floor.
    void PnTableClick(quint16 idTable);

    // The accounts of the selected table
    void loadAccountsOfTableSelected();
    void CbAccountsOfTableChange();
    void BtnAddEditAccountClick(int tag);
    void BtnDelAccountOpenClick();
    void BtnTableSelectedClick();
    void _loadAccountSelected();
    void _loadClientOfAccountSelected(quint16 idClient);
    void _loadItemsOfAccountSelected();
    // The menu: built when the account page is entered for a table with accounts.
    void buildMenu();
    // Item editing
    void onClickArticle(quint16 idArticle);
    void BtnEditQtyClick();
    void BtnDelItemClick();
    void BtnNoteClick();
    // Requests and tickets
    void BtnRequestClick();
    void BtnPrintAccountOpenClick();
    // The database event REMOTE_ORDER on the server station.
    void EventsMainEventAlert();
    // Whether this station does the server station's duties (subscribed,
    // printing the mobile devices' tickets, watching its connection).
    bool isServingRemoteOrders() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTopBar();
    void buildMainMenu();
    void initialise();
    void fillUsers();
    void onStationLoaded(const QString &name, bool isScrollWidthed);
    void serveRemoteOrders(bool serve);

    Log m_log;
    std::unique_ptr<Messages> m_ownMessages;
    Messages *m_messages = nullptr;
    std::unique_ptr<Database> m_db;
    TSession m_session;
    Connector *m_connector = nullptr;
    TFrWelcome *m_welcome = nullptr;
    TFrAbout *m_about = nullptr;
    TFrHelpLogin *m_helpLogin = nullptr;
    TFrInsertUpdateAccount *m_accountDialog = nullptr;
    TFrInsertUpdateAccountItem *m_itemDialog = nullptr;
    TFrNotes *m_notesDialog = nullptr;
    QString m_menuStatus[2]; // the last counts of categories and articles
    std::unique_ptr<ServerStation> m_serverStation;
    std::unique_ptr<PrintingFacility> m_ownPrinting;
    PrintingFacility *m_printing = nullptr;
    QImage m_logo; // the picture of the top bar, printed on account tickets
    bool m_selectedTableIsFree = false;
    QList<QLabel *> m_panels;
    bool m_formShown = false;
    bool m_helpCheckScheduled = false;
    int m_welcomeDelayMs = 1000;
};

#pragma once

#include "data/EditAction.h"
#include "data/Money.h"
#include "widgets/Section.h"

#include <QImage>
#include <QPointer>

#include <functional>

class AccountOpenPage;
class Database;
class MenuPanel;
class Messages;
class PrintingFacility;
class ServiceModel;
class TFrInsertUpdateAccount;
class TFrInsertUpdateAccountItem;
class TFrModifiers;
class TFrNotes;
struct TSession;

// "Cuenta y menú": the open accounts of the selected table, the shown account
// with its items and totals, the menu to order from, and the dialogs that
// open and edit accounts, items and notes (created when first needed).
class AccountSection final : public Section
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccountSection)

public:
    // logo: the picture printed on account tickets, asked for at each print.
    AccountSection(Database &db, TSession &session, Messages &messages, ServiceModel &service,
                   PrintingFacility &printing, std::function<QImage()> logo, QObject *parent = nullptr);
    ~AccountSection() override;

    QWidget *page() override;
    AccountOpenPage *accountPage() const { return m_page; }
    MenuPanel *menu() const { return m_menu; }
    void setPrinting(PrintingFacility &printing) { m_printing = &printing; }
    PrintingFacility &printing() const { return *m_printing; }

    // Loads the table's accounts and, when it has some, builds the menu.
    void enter() override;
    // The accounts and items are let go.
    void leave() override;
    // The menu's counts: "N categoria(s)" and "N articulo(s)".
    bool hasStatus() const override { return true; }
    QString statusText(int panel) const override;

    void loadAccountsOfTableSelected();
    void CbAccountsOfTableChange();
    // Add opens a new account with a free default alias; Modify edits the shown one.
    void BtnAddEditAccountClick(EditAction action);
    void BtnDelAccountOpenClick();
    void BtnTableSelectedClick();
    void buildMenu();
    // A tap on an article: added at once where one tap adds (the quantity of
    // the pad's field, 1 when empty), the item dialog elsewhere; an article
    // with modifiers asks them first, then is added.
    void onClickArticle(quint16 idArticle);
    // A long press on an article: the item dialog, always.
    void onHoldArticle(quint16 idArticle);
    void BtnEditQtyClick();
    void BtnDelItemClick();
    void BtnNoteClick();
    void BtnRequestClick();
    void BtnPrintAccountOpenClick();
    // The account ticket of an account, on this station's ticket printer.
    void printAccount(qint32 idAccount);

signals:
    // "Cambiar de mesa": the floor shows, to choose the account's new table.
    void floorRequested();

private:
    void showAccount();
    void showItems();
    void openItemDialog(quint16 idArticle, Money qty);
    TFrInsertUpdateAccount *accountDialog();
    TFrInsertUpdateAccountItem *itemDialog();
    TFrNotes *notesDialog();
    TFrModifiers *modifiersDialog();
    QRect bounds() const;

    Database &m_db;
    TSession &m_session;
    Messages &m_messages;
    ServiceModel &m_service;
    PrintingFacility *m_printing;
    std::function<QImage()> m_logo;
    AccountOpenPage *m_page = nullptr;
    MenuPanel *m_menu = nullptr;
    QString m_menuStatus[2]; // the last counts of categories and articles
    QPointer<TFrInsertUpdateAccount> m_accountDialog;
    QPointer<TFrInsertUpdateAccountItem> m_itemDialog;
    QPointer<TFrNotes> m_notesDialog;
    QPointer<TFrModifiers> m_modifiersDialog;
};

#pragma once

#include "data/Audit.h"
#include "data/Money.h"
#include "data/Permissions.h"
#include "data/Records.h"

#include <QDialog>

struct TSession;

class Database;
class Messages;
class PrintingFacility;
class QLabel;
class QLineEdit;
class QPushButton;

// TFrInsertUpdateAccountItem: the modal dialog that adds an article chosen in
// the menu to the shown account (an item with id 0) or changes the quantity
// and price of one of its items. It works on its own copy of the item; after
// an accepted showing item() is the saved item, with its id.
class TFrInsertUpdateAccountItem final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrInsertUpdateAccountItem)

public:
    // printing: where a void of a sent item prints (this station's printers).
    TFrInsertUpdateAccountItem(Database &db, Messages &messages, PrintingFacility &printing,
                               QWidget *parent = nullptr);

    // The item to add (id 0) or modify, and what the logged-in user may do.
    // The item to add or change, by the session's user on this station.
    void setItem(const TAccountItem &item, const TSession &session);
    const TAccountItem &item() const { return m_item; }
    void setPrinting(PrintingFacility &printing) { m_printing = &printing; }

    // Fills the dialog from the item and remembers its quantity and amount as
    // shown; runs on every show.
    void FormShow();
    void BtnOkClick();
    void BtnCancelClick();

    QLabel *PnArticle = nullptr;
    QLineEdit *EdQty = nullptr;
    QLineEdit *EdPrice = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    Database &m_db;
    Messages &m_messages;
    PrintingFacility *m_printing = nullptr;
    TAccountItem m_item;
    Permissions m_permissions;
    Audit::Actor m_actor;
};

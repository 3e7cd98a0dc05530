#pragma once

#include "data/SqlStatement.h"

#include <QDialog>

class Database;
class Messages;
class TAccount;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// TFrInsertUpdateAccount: the modal dialog that opens a new account on the
// selected table or edits the shown one (alias, service, persons, discount).
// It edits the record it is handed in place, and only when the save went
// through.
class TFrInsertUpdateAccount final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrInsertUpdateAccount)

public:
    TFrInsertUpdateAccount(Database &db, Messages &messages, QWidget *parent = nullptr);

    // The statements the dialog runs itself (its checks and save are TableAccounts').
    static const QList<SqlStatement> &statements();

    // The record to insert (id 0) or update, the selected table with its
    // description and free flag (for the coloured caption), and the user who
    // opens it. The record must outlive the dialog's showing.
    void setAccount(TAccount *record, quint16 idTable, quint16 idUser, const QString &tableCaption, bool tableIsFree);

    // Fills the dialog from the record; runs on every show.
    void FormShow();
    void BtnOkClick();
    void BtnCancelClick();

    QLabel *PnTableSelected = nullptr;
    QLineEdit *EdAlias = nullptr;
    QComboBox *CbServices = nullptr;
    QLineEdit *EdPersons = nullptr;
    QLineEdit *EdDiscount = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    Database &m_db;
    Messages &m_messages;
    TAccount *m_record = nullptr;
    quint16 m_idTable = 0;
    quint16 m_idUser = 0;
};

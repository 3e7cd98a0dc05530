#pragma once

#include <QDialog>

class Database;
class Messages;
class QLabel;
class QLineEdit;
class QPushButton;

// TFrNotes: the modal dialog that writes the free-text note of an item of the
// shown account. Notes need no permission, sent items included.
class TFrNotes final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrNotes)

public:
    TFrNotes(Database &db, Messages &messages, QWidget *parent = nullptr);

    // The item whose note is written, its description and its current note.
    void setItem(qint32 idAccount, qint32 idItem, const QString &article, const QString &note);
    qint32 idItem() const { return m_idItem; }

    // Runs on every show.
    void FormShow();
    void BtnOkClick();
    void BtnCancelClick();

    QLabel *PnArticle = nullptr;
    QLineEdit *EdNote = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    Database &m_db;
    Messages &m_messages;
    qint32 m_idAccount = 0;
    qint32 m_idItem = 0;
};

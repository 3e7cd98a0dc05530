#pragma once

#include "admin/ListEditor.h"
#include "data/MasterRecords.h"

class QCheckBox;
class QLineEdit;

// TFrUsers, "Usuarios": the users who log in, their password and their five
// permissions. The super-admin (id 1) cannot be deleted and keeps its
// permissions; ticking "Administrador" ticks and locks the other boxes.
class TFrUsers final : public ListEditor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrUsers)

public:
    TFrUsers(Database &db, Messages &messages, QWidget *parent = nullptr);

    const QList<TUser> &records() const { return m_records; }

    void ChkIsAdminChange();
    void ChkPassChange();

    QLineEdit *EdUser = nullptr;
    QLineEdit *EdNameFull = nullptr;
    QLineEdit *EdPhone = nullptr;
    QCheckBox *ChkIsAdmin = nullptr;
    QCheckBox *ChkIsEditPriceArticleOfAccount = nullptr;
    QCheckBox *ChkIsDelArticleOfAccount = nullptr;
    QCheckBox *ChkIsCancelAccounts = nullptr;
    QCheckBox *ChkIsCashier = nullptr;
    QCheckBox *ChkIsAuthorized = nullptr;
    QCheckBox *ChkPass = nullptr;
    QWidget *PnPass = nullptr;
    QLineEdit *EdPass = nullptr;
    QLineEdit *EdConfirm = nullptr;

protected:
    QList<QStringList> readRecords() override;
    qint32 recordId(int row) const override;
    void cleanFields() override;
    void loadFields(int row) override;
    QWidget *firstField() const override;
    void setFieldsEnabled(bool enabled) override;
    std::optional<Refusal> validate() override;
    std::optional<qint32> store(bool adding, qint32 idCurrent) override;
    QString deleteRefused(int row) const override;
    bool removeRecord(qint32 id) override;
    void entered(EditorState::Mode mode) override;
    bool keepsIdCurrent() const override { return true; }

public:
    // FormClose: the list let go and the fields emptied; the next show reads
    // them again (the user saved last still selected).
    void done(int result) override;

private:
    QList<QCheckBox *> followers() const; // the five boxes "Administrador" ticks

    QList<TUser> m_records;
};

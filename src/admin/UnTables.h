#pragma once

#include "admin/ListEditor.h"
#include "admin/Tables.h"

class ChangeNotifier;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// TFrTables, "Mesas": the tables of the floor with their description, their
// availability and the waiter each is assigned to. A table with an open
// account is not deleted. Once something was saved or deleted, closing the
// window has the floor rebuilt.
class TFrTables final : public ListEditor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrTables)

public:
    TFrTables(Database &db, Messages &messages, ChangeNotifier &notifier, QWidget *parent = nullptr);

    // The users' drop-down's first entry: no user assigned.
    static const QString kNoUser;

    const QList<TTable> &records() const { return m_records; }
    const QList<TUser> &users() const { return m_users; }

    void FormShow() override;

    QLineEdit *EdDescription = nullptr;
    QComboBox *CbUsers = nullptr; // each entry's data is the user's id
    QLabel *LbUsersNote = nullptr;
    QCheckBox *ChkIsAvailable = nullptr;

protected:
    QList<QStringList> readRecords() override;
    qint32 recordId(int row) const override;
    void cleanFields() override;
    void loadFields(int row) override;
    QWidget *firstField() const override;
    std::optional<Refusal> validate() override;
    std::optional<qint32> store(bool adding, qint32 idCurrent) override;
    QString deleteRefused(int row) const override;
    void showDeleteRefused(const QString &refused) override;
    bool removeRecord(qint32 id) override;

    void showEvent(QShowEvent *event) override;

public:
    // FormClose: the list and the users let go, and the floor rebuilt when it
    // changed.
    void done(int result) override;

private:
    Database &m_database;
    ChangeNotifier &m_notifier;
    QList<TTable> m_records;
    QList<TUser> m_users;
    bool m_floorChanged = false;
};

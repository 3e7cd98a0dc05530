#pragma once

#include "admin/ListEditor.h"
#include "data/MasterRecords.h"

class QCheckBox;
class QLineEdit;

// TFrWaysPay, "Formas de pago": the ways of pay offered when an account is
// charged, and whether each gives change back. The default one ("Efectivo")
// is neither modified nor deleted; deleting only marks a way of pay deleted.
class TFrWaysPay final : public ListEditor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrWaysPay)

public:
    TFrWaysPay(Database &db, Messages &messages, QWidget *parent = nullptr);

    const QList<TWayPay> &records() const { return m_records; }

    // The window opens on the first way of pay, observing.
    void FormShow() override;

    QLineEdit *EdDescription = nullptr;
    QCheckBox *ChkReturnChange = nullptr;

protected:
    QList<QStringList> readRecords() override;
    qint32 recordId(int row) const override;
    void cleanFields() override;
    void loadFields(int row) override;
    QWidget *firstField() const override;
    std::optional<Refusal> validate() override;
    std::optional<qint32> store(bool adding, qint32 idCurrent) override;
    QString modifyRefused(int row) const override;
    QString deleteRefused(int row) const override;
    // told over the window, as a refused modification is
    void showDeleteRefused(const QString &refused) override;
    bool removeRecord(qint32 id) override;
    QString countText(qsizetype count) const override;

public:
    // FormClose: the list let go; the next show reads it again.
    void done(int result) override;

private:
    QList<TWayPay> m_records;
};

#pragma once

#include "admin/Devices.h"
#include "admin/ListEditor.h"

class QCheckBox;
class QLineEdit;
class QTimer;

// TFrDevices, "Dispositivos móviles": the mobile devices that registered
// themselves, each given an alias and authorised or not here, or deleted.
// Devices are never added from this window. While it shows the list, it
// reads it again by itself when a phone registers or is let go
// (TmDevices, every kRefreshMs).
class TFrDevices final : public ListEditor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrDevices)

public:
    TFrDevices(Database &db, Messages &messages, QWidget *parent = nullptr);

    const QList<TDevice> &records() const { return m_records; }

    static constexpr int kRefreshMs = 3000;

    void FormShow() override;
    void TmDevicesTimer();

    QLineEdit *EdAlias = nullptr;
    QCheckBox *ChkIsAuthorized = nullptr;
    QTimer *TmDevices = nullptr;

protected:
    QList<QStringList> readRecords() override;
    qint32 recordId(int row) const override;
    void cleanFields() override;
    void loadFields(int row) override;
    QWidget *firstField() const override;
    std::optional<Refusal> validate() override;
    std::optional<qint32> store(bool adding, qint32 idCurrent) override;
    bool removeRecord(qint32 id) override;
    bool keepsIdCurrent() const override { return true; }
    QString countText(qsizetype count) const override;

public:
    // FormClose: the list let go; the next show reads it again.
    void done(int result) override;

private:
    QList<TDevice> m_records;
    QString m_mark;
};

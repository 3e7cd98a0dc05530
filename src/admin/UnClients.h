#pragma once

#include "admin/Clients.h"
#include "admin/ListEditor.h"

class QLineEdit;
class QPushButton;
struct TSession;

// TFrClients, "Clientes": the clients, searched by name or phone as the user
// types. Opened from the menu it only keeps them; opened from an open account
// ("Buscar" on its client tab) it also offers "Anotarlo en la cuenta", which
// attaches the chosen client to that account and closes.
class TFrClients final : public ListEditor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrClients)

public:
    TFrClients(Database &db, Messages &messages, const TSession &session, QWidget *parent = nullptr);

    enum class Mode { Menu, Account };
    // Set before every show: which way the window was opened, and for an
    // account, which one.
    void setMode(Mode mode, qint32 idAccount = 0);
    Mode mode() const { return m_mode; }

    const QList<TClient> &records() const { return m_records; }

    void BtnExportClick();

    QLineEdit *EdClientName = nullptr;
    QLineEdit *EdStreetAndNumber = nullptr;
    QLineEdit *EdCross1 = nullptr;
    QLineEdit *EdCross2 = nullptr;
    QLineEdit *EdSuburb = nullptr;
    QLineEdit *EdPhone = nullptr;
    QWidget *PnBtnExport = nullptr;
    QPushButton *BtnExport = nullptr;

signals:
    // The account's client was written, or the account turned out to be
    // closed meanwhile: the account shown behind must be read again.
    void accountChanged(qint32 idAccount);

protected:
    QList<QStringList> readRecords() override;
    qint32 recordId(int row) const override;
    void cleanFields() override;
    void loadFields(int row) override;
    QWidget *firstField() const override;
    std::optional<Refusal> validate() override;
    std::optional<qint32> store(bool adding, qint32 idCurrent) override;
    QString deleteRefused(int row) const override;
    bool mayDelete() const override;
    bool removeRecord(qint32 id) override;
    void entered(EditorState::Mode mode) override;
    void listLoaded(qsizetype count) override;

    void showEvent(QShowEvent *event) override;

public:
    // FormClose: the list let go, the fields emptied.
    void done(int result) override;

private:
    void showExport();

    const TSession &m_session;
    Mode m_mode = Mode::Menu;
    qint32 m_idAccount = 0;
    QList<TClient> m_records;
};

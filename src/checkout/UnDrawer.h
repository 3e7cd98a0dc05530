#pragma once

#include "checkout/Drawer.h"

#include <QDialog>
#include <QList>

#include <optional>

class Database;
class DaysUserFilter;
class Grid;
class Messages;
class PrintingFacility;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QWidget;
struct TSession;

// TFrDrawer, "Caja": this station's drawer session with its figures as the
// database adds them up ("Abrir caja", "Ingresar efectivo", "Retirar
// efectivo", "Cerrar caja" with the cash counted by denominations or in
// total; "Abrir cajón" opens the cash drawer itself), and the sessions of the days chosen: every station's and
// cashier's for an administrator, his own for a cashier. The window only
// shows what Drawer computes and asks it to act.
class TFrDrawer final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrDrawer)

public:
    TFrDrawer(Database &db, const TSession &session, Messages &messages, PrintingFacility &printing,
              QWidget *parent = nullptr);

    // Runs on every show: the station's session read again, today's
    // sessions listed, no entry open.
    void FormShow();
    // The station's session and the list, as stored now.
    void loadCurrent();
    void loadSessions();
    const std::optional<Drawer::Session> &current() const { return m_current; }
    const QList<Drawer::Session> &sessions() const { return m_sessions; }

    void BtnOpenClick();
    void BtnPutInClick();
    void BtnTakeOutClick();
    void BtnCloseDrawerClick();
    // "Abrir cajón": the drawer opened by hand, into the audit trail.
    void BtnOpenCashDrawerClick();
    void BtnAcceptClick();
    void BtnCancelClick();
    // The total counted as typed so far.
    void countChanged();

    QGroupBox *GbCurrent = nullptr;
    QLabel *LbState = nullptr;
    QLabel *LbFloat = nullptr;
    QLabel *LbAccounts = nullptr;
    QLabel *LbCashSales = nullptr;
    QLabel *LbTips = nullptr;
    QLabel *LbChange = nullptr;
    QLabel *LbPutIn = nullptr;
    QLabel *LbTakenOut = nullptr;
    QLabel *LbExpected = nullptr;
    QPushButton *BtnOpen = nullptr;
    QPushButton *BtnPutIn = nullptr;
    QPushButton *BtnTakeOut = nullptr;
    QPushButton *BtnCloseDrawer = nullptr;
    QPushButton *BtnOpenCashDrawer = nullptr;

    // what the chosen act asks for
    QGroupBox *GbEntry = nullptr;
    QStackedWidget *PcEntry = nullptr;
    QWidget *TsNone = nullptr;
    QWidget *TsAmount = nullptr;
    QLabel *LbAmount = nullptr;
    QLineEdit *EdAmount = nullptr;
    QLabel *LbReason = nullptr;
    QLineEdit *EdReason = nullptr;
    QWidget *TsCount = nullptr;
    QRadioButton *RbPieces = nullptr;
    QRadioButton *RbTotal = nullptr;
    QList<QLineEdit *> EdPieces; // in the order of Drawer::denominations()
    QLineEdit *EdCounted = nullptr;
    QLabel *LbCountTotal = nullptr;
    QPushButton *BtnAccept = nullptr;
    QPushButton *BtnCancel = nullptr;

    DaysUserFilter *Filter = nullptr;
    Grid *SgSessions = nullptr;
    QPushButton *BtnExit = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    enum class Entry { None, Open, PutIn, TakeOut, Count };

    void showCurrent();
    void showEntry(Entry entry);
    // The count as typed; the refusal when it is not one.
    Drawer::Result readCount(Drawer::Count *count) const;
    // After an act that stored nothing: what the cashier is told, and the
    // session read again when another station changed it.
    void refused(const Drawer::Outcome &outcome);
    void popup(const QString &message);

    Database &m_db;
    const TSession &m_session;
    Messages &m_messages;
    PrintingFacility &m_printing;
    std::optional<Drawer::Session> m_current;
    QList<Drawer::Session> m_sessions;
    Entry m_entry = Entry::None;
};

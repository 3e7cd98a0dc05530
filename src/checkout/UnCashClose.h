#pragma once

#include "checkout/CashClose.h"
#include "checkout/CloseReport.h"

#include <QDialog>

#include <optional>

class BackgroundRead;
class Database;
class DaysUserFilter;
class Grid;
class Messages;
class PrintingFacility;
class QBarSeries;
class QChartView;
class QLabel;
class QPieSeries;
class QProgressBar;
class QPushButton;
struct TSession;

// TFrCashClose, "Corte de caja": the figures of a range of days (today when
// it opens), for everybody or one waiter for an administrator, for himself
// for a cashier, with the sales by hour and the split by way of pay drawn as
// charts; printed on the station's ticket printer or saved as PDF or CSV.
// The window only shows what CashClose computes and CloseReport lays out.
//
// The figures are read in the background, on a connection of the window's
// own (BackgroundRead): the close of a year takes seconds, of a badly
// planned database minutes, and meanwhile the window shows the steps done,
// may be cancelled ("Cancelar"), closed, or given another filter, which
// starts the reading again. Printing and the exports wait for the figures
// of the filter shown.
class TFrCashClose final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrCashClose)

public:
    TFrCashClose(Database &db, const TSession &session, Messages &messages, PrintingFacility &printing,
                 QWidget *parent = nullptr);

    // Runs on every show: today, everybody for an administrator (the user
    // himself for anybody else), and the figures read.
    void FormShow();
    // Starts reading the figures of the filter shown (the reading in
    // progress stops); figuresReady() when they are shown.
    void load();
    // The figures shown; nothing while they are read, when the last read
    // failed or was cancelled.
    const std::optional<CashClose::Figures> &figures() const { return m_figures; }
    bool isCalculating() const;
    CashClose::Filter filter() const;

    // "Cancelar": the reading stops, the statement on the server included.
    void BtnCancelClick();
    // FormClose: a reading in progress stops and the window's connection closes.
    void done(int result) override;

    void BtnPrintClick();
    void BtnPdfClick();
    void BtnCsvClick();

    DaysUserFilter *Filter = nullptr;
    QLabel *LbAccounts = nullptr;
    QLabel *LbTotal = nullptr;
    QLabel *LbPaid = nullptr;
    QLabel *LbOpen = nullptr;
    Grid *SgFigures = nullptr;
    QChartView *ChHours = nullptr;
    QChartView *ChWaysPay = nullptr;
    QBarSeries *SeHours = nullptr;
    QPieSeries *SeWaysPay = nullptr;
    QPushButton *BtnPrint = nullptr;
    QPushButton *BtnPdf = nullptr;
    QPushButton *BtnCsv = nullptr;
    QPushButton *BtnClose = nullptr;
    QLabel *LbProgress = nullptr;
    QProgressBar *PbProgress = nullptr;
    QPushButton *BtnCancel = nullptr;

signals:
    // The reading ended and what it read is shown (figures() says whether
    // there are figures).
    void figuresReady();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void figuresRead(std::optional<CashClose::Figures> figures);
    void showReading(bool reading);
    void showFigures();
    void showCharts();
    CloseReport::Heading heading();
    // The file the user chose for an export; empty when he cancelled.
    QString chooseFile(const QString &title, const QString &suffix, const QString &filter);

    Database &m_db;
    const TSession &m_session;
    Messages &m_messages;
    PrintingFacility &m_printing;
    BackgroundRead *m_read = nullptr;
    std::optional<CashClose::Figures> m_figures;
    QList<CloseReport::Line> m_lines;
};

/*
 * Builds the cash close window and fills it from figures computed in the background. Showing the
 * window resets the filter and calls load(), which blanks the screen, starts a reading and turns
 * the progress row on. The result comes back to figuresRead(), the one place that sets m_figures
 * and m_lines; it redraws the grid and the charts and enables the output buttons. Printing and
 * both exports work from m_lines and do nothing while m_figures is empty. Closing the dialog by
 * any route ends in done(), which closes the reading first.
 */
#include "checkout/UnCashClose.h"

#include "checkout/CloseTicket.h"
#include "data/BackgroundRead.h"
#include "data/Clock.h"
#include "data/FilterUsers.h"
#include "data/Formats.h"
#include "data/Messages.h"
#include "data/Session.h"
#include "widgets/DaysUserFilter.h"
#include "widgets/Grid.h"
#include "widgets/WindowLook.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QValueAxis>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    return pushButton(name, text, 110, 30, parent);
}

// A headline figure: its caption over its value, in a box.
QLabel *headline(const QString &name, const QString &caption, QWidget *parent, QGridLayout *grid, int column)
{
    // Caption and value share one column of the grid, the caption in row 0 and the value in row 1.
    // The value label alone is returned and named, because showFigures() rewrites it while the
    // caption stays as built.
    auto *title = new QLabel(caption, parent);
    title->setAlignment(Qt::AlignCenter);
    auto *value = new QLabel(parent);
    value->setObjectName(name);
    value->setAlignment(Qt::AlignCenter);
    value->setMinimumWidth(150);
    QFont big(u"Segoe UI Semibold"_s);
    big.setBold(true);
    big.setPixelSize(18);
    value->setFont(big);
    grid->addWidget(title, 0, column);
    grid->addWidget(value, 1, column);
    return value;
}

// The view takes ownership of the chart, so callers keep just the view and reach the chart through
// it. The locale has an effect on axis numbers only because setLocalizeNumbers() is on; without it
// Qt Charts writes them in the C locale.
QChartView *chartView(const QString &name, const QString &title, QWidget *parent)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->setLocalizeNumbers(true);
    chart->setLocale(Formats::locale());
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);
    auto *view = new QChartView(chart, parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(360, 240);
    return view;
}

} // namespace

// Builds widgets and connections but reads nothing: the users of the filter and the figures are
// first read when the window is shown.
TFrCashClose::TFrCashClose(Database &db, const TSession &session, Messages &messages, PrintingFacility &printing,
                           QWidget *parent)
    : QDialog(parent), m_db(db), m_session(session), m_messages(messages), m_printing(printing),
      m_read(new BackgroundRead(db, messages, this))
{
    setObjectName(u"FrCashClose"_s);
    setModal(true);
    setWindowTitle(u"Corte de caja"_s);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setBackground(this, Qt::white);
    resize(980, 640);

    auto *strip = new QHBoxLayout;
    Filter = new DaysUserFilter(u"CashClose"_s, this, strip);
    strip->addStretch();
    BtnPrint = button(u"BtnPrint"_s, u"Imprimir"_s, this);
    BtnPdf = button(u"BtnPdf"_s, u"Exportar PDF"_s, this);
    BtnCsv = button(u"BtnCsv"_s, u"Exportar CSV"_s, this);
    for (QPushButton *b : {BtnPrint, BtnPdf, BtnCsv})
        strip->addWidget(b);

    auto *headlines = new QGridLayout;
    LbAccounts = headline(u"LbAccounts"_s, u"Cuentas cobradas"_s, this, headlines, 0);
    LbTotal = headline(u"LbTotal"_s, u"Total vendido"_s, this, headlines, 1);
    LbPaid = headline(u"LbPaid"_s, u"Total pagado"_s, this, headlines, 2);
    LbOpen = headline(u"LbOpen"_s, u"Cuentas abiertas"_s, this, headlines, 3);

    SgFigures = new Grid(
        {{u"Concepto"_s, Grid::Kind::Text}, {u"Cantidad"_s, Grid::Kind::Number}, {u"Importe"_s, Grid::Kind::Number}},
        this);
    SgFigures->setObjectName(u"SgFigures"_s);
    SgFigures->setStretchColumn(0);

    ChHours = chartView(u"ChHours"_s, u"Ventas por hora"_s, this);
    // Each series is added to its chart once, here, and stays for the life of the window.
    // showCharts() swaps its contents and, for the hours, the axes; attachAxis() works there
    // because the series already belongs to the chart.
    SeHours = new QBarSeries(ChHours->chart());
    ChHours->chart()->addSeries(SeHours);
    ChHours->chart()->legend()->hide();
    ChWaysPay = chartView(u"ChWaysPay"_s, u"Formas de pago"_s, this);
    SeWaysPay = new QPieSeries(ChWaysPay->chart());
    ChWaysPay->chart()->addSeries(SeWaysPay);
    ChWaysPay->chart()->legend()->setAlignment(Qt::AlignRight);

    BtnClose = button(u"BtnClose"_s, u"Cerrar"_s, this);
    LbProgress = new QLabel(this);
    LbProgress->setObjectName(u"LbProgress"_s);
    PbProgress = new QProgressBar(this);
    PbProgress->setObjectName(u"PbProgress"_s);
    PbProgress->setRange(0, CashClose::kSteps);
    PbProgress->setFormat(u"%v de %m"_s);
    PbProgress->setMinimumWidth(200);
    BtnCancel = button(u"BtnCancel"_s, u"Cancelar"_s, this);

    auto *charts = new QVBoxLayout;
    charts->addWidget(ChHours, 1);
    charts->addWidget(ChWaysPay, 1);
    auto *body = new QHBoxLayout;
    body->addWidget(SgFigures, 5);
    body->addLayout(charts, 6);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(LbProgress);
    bottom->addWidget(PbProgress);
    bottom->addWidget(BtnCancel);
    bottom->addStretch();
    bottom->addWidget(BtnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(strip);
    layout->addLayout(headlines);
    layout->addLayout(body, 1);
    layout->addLayout(bottom);

    connect(Filter, &DaysUserFilter::changed, this, &TFrCashClose::load);
    connect(BtnPrint, &QPushButton::clicked, this, &TFrCashClose::BtnPrintClick);
    connect(BtnPdf, &QPushButton::clicked, this, &TFrCashClose::BtnPdfClick);
    connect(BtnCsv, &QPushButton::clicked, this, &TFrCashClose::BtnCsvClick);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrCashClose::BtnCancelClick);
    // The bar is the context object, so the connection ends when the bar is destroyed. The number
    // of steps is taken from the signal and replaces the kSteps range set beforehand.
    connect(m_read, &BackgroundRead::progress, PbProgress, [this](int step, int steps) {
        PbProgress->setRange(0, steps);
        PbProgress->setValue(step);
    });
    showReading(false);
}

void TFrCashClose::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFrCashClose::FormShow()
{
    // The filter must be reset before load(), which takes its copy of the filter at that moment.
    // The users are read here on m_db, in the foreground, unlike the figures.
    Filter->reset(loadFilterUsers(m_db), m_session.isAdmin, m_session.idUser);
    load();
}

CashClose::Filter TFrCashClose::filter() const
{
    return {Filter->first(), Filter->last(), Filter->idUser()};
}

bool TFrCashClose::isCalculating() const
{
    return m_read->isRunning();
}

void TFrCashClose::load()
{
    // nothing of another filter stays on screen, nor can be printed
    figuresRead(std::nullopt);
    // The job captures this copy by value and uses the Database handed to it, not m_db or the
    // filter widgets. A filter changed during the reading therefore cannot alter the range being
    // computed.
    const CashClose::Filter shown = filter();
    m_read->start<CashClose::Figures>(
        u"Corte de caja"_s,
        [shown](Database &db, ReadControl &control) { return CashClose::compute(db, shown, control); },
        [this](std::optional<CashClose::Figures> figures) {
            // The figures are stored and drawn before the signal goes out, so a slot connected to
            // figuresReady() can call figures() at once. An empty result takes the same path and
            // leaves the window blank.
            figuresRead(std::move(figures));
            emit figuresReady();
        });
    // The progress row is prepared after the blanking call above, because figuresRead() ends by
    // hiding it. Setting the text again also replaces a "Cálculo cancelado" left by an earlier
    // cancel.
    PbProgress->setRange(0, CashClose::kSteps);
    PbProgress->setValue(0);
    LbProgress->setText(u"Calculando…"_s);
    showReading(true);
}

// Takes new figures, or nothing, and brings the whole window into line with them. The order
// matters: m_lines is derived from m_figures, and showFigures() then draws m_lines. Grid, ticket,
// PDF and CSV share this one list, so they carry the same lines.
void TFrCashClose::figuresRead(std::optional<CashClose::Figures> figures)
{
    m_figures = std::move(figures);
    m_lines = m_figures ? CloseReport::lines(*m_figures) : QList<CloseReport::Line>();
    showFigures();
    showCharts();
    for (QPushButton *b : {BtnPrint, BtnPdf, BtnCsv})
        b->setEnabled(m_figures.has_value());
    showReading(false);
}

void TFrCashClose::showReading(bool reading)
{
    // The three pointers have different classes, so each is cast to QWidget for the list to have a
    // single element type.
    for (QWidget *part : {static_cast<QWidget *>(LbProgress), static_cast<QWidget *>(PbProgress),
                          static_cast<QWidget *>(BtnCancel)})
        part->setVisible(reading);
}

void TFrCashClose::BtnCancelClick()
{
    if (!m_read->isRunning())
        return;
    // Figures and output buttons need no change here: load() already emptied and disabled them
    // when the reading began.
    m_read->cancel();
    showReading(false);
    // showReading(false) has just hidden this label together with the bar and the button, so it is
    // shown again on its own. The message stays until the next load().
    LbProgress->setText(u"Cálculo cancelado"_s);
    LbProgress->show();
}

void TFrCashClose::done(int result)
{
    // Accepting, rejecting and closing from the title bar all pass through done(), so the reading
    // is closed here whichever way the user leaves.
    m_read->close();
    QDialog::done(result);
}

void TFrCashClose::showFigures()
{
    // no figures (being read, failed, cancelled): blanks, never zeros
    if (m_figures) {
        const CashClose::Figures &f = *m_figures;
        LbAccounts->setText(Formats::number(f.accounts));
        LbTotal->setText(Formats::currency(f.total));
        LbPaid->setText(Formats::currency(f.paid));
        LbOpen->setText(u"%1 (%2)"_s.arg(Formats::number(f.openAccounts), Formats::currency(f.openTotal)));
    } else {
        for (QLabel *label : {LbAccounts, LbTotal, LbPaid, LbOpen})
            label->clear();
    }

    // each section on a row of its own, in bold, over its figures
    QList<QStringList> rows;
    // Positions of the section rows, kept aside because the grid items to embolden exist only
    // after setRows(). With two lines in section A and one in section B the rows are A, a1, a2, B,
    // b1, and this list holds 0 and 3. Lines of one section must be adjacent in m_lines, or its
    // heading would appear twice.
    QList<int> sectionRows;
    QString section;
    for (const CloseReport::Line &line : std::as_const(m_lines)) {
        if (line.section != section) {
            section = line.section;
            sectionRows.append(int(rows.size()));
            rows.append({section, QString(), QString()});
        }
        rows.append({u"   "_s + line.label, line.shownQuantity(), line.shownAmount()});
    }
    SgFigures->setRows(rows);
    for (int row : std::as_const(sectionRows)) {
        QTableWidgetItem *item = SgFigures->item(row, 0);
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
    }
    // Fitted after the bold fonts are set, since bold text can be wider.
    SgFigures->fitColumns();
}

void TFrCashClose::showCharts()
{
    // Without figures a default Figures is drawn, so the same code that fills the charts also
    // empties them.
    const CashClose::Figures f = m_figures.value_or(CashClose::Figures{});
    QChart *hours = ChHours->chart();
    SeHours->clear();
    // removeAxis() hands the axis back to the caller, hence the delete. Without this loop another
    // pair of axes would pile up at every redraw.
    for (QAbstractAxis *axis : hours->axes()) {
        hours->removeAxis(axis);
        delete axis;
    }
    // every hour from the first with sales to the last, those without included
    auto *set = new QBarSet(u"Ventas"_s);
    QStringList labels;
    double highest = 0;
    if (!f.hours.isEmpty()) {
        // `next` points to the first entry not yet drawn and advances only when its hour comes up.
        // With sales of 100 at 9 and 50 at 11, the bars are 100, 0 and 50 under "09", "10" and
        // "11". This relies on f.hours being in ascending order with one entry per hour: a
        // repeated hour would hold `next` back and leave the later bars at 0.
        int next = 0;
        for (int hour = f.hours.first().hour; hour <= f.hours.last().hour; ++hour) {
            double total = 0;
            if (next < f.hours.size() && f.hours.at(next).hour == hour)
                total = f.hours.at(next++).total.toDouble();
            set->append(total);
            highest = std::max(highest, total);
            labels.append(u"%1"_s.arg(hour, 2, 10, QChar(u'0')));
        }
    }
    SeHours->append(set);
    auto *x = new QBarCategoryAxis;
    x->append(labels);
    x->setTitleText(u"Hora"_s);
    auto *y = new QValueAxis;
    y->setLabelFormat(u"$%.0f"_s);
    // A tenth of headroom over the highest bar: a maximum of 100 gives an axis up to 110. With no
    // sales the range is 0 to 1, so it does not collapse to nothing.
    y->setRange(0, highest > 0 ? highest * 1.1 : 1);
    // Axes must belong to the chart before the series can be attached to them.
    hours->addAxis(x, Qt::AlignBottom);
    hours->addAxis(y, Qt::AlignLeft);
    SeHours->attachAxis(x);
    SeHours->attachAxis(y);

    // the legend names each slice with its share; labels around the pie would
    // run out of the chart with the long names ways of pay have
    SeWaysPay->clear();
    // A pie cannot draw zero or negative amounts, so those ways of pay get no slice and the shares
    // are of the positive amounts alone.
    for (const CashClose::WayPay &way : f.waysPay)
        if (way.amount > Money())
            SeWaysPay->append(way.description, way.amount.toDouble());
    // Labels need a second pass, because a slice's percentage depends on the sum of all slices.
    // percentage() is a fraction: 300 out of 400 gives 0.75. Both values go into a single arg()
    // call, so a "%1" inside a description is not replaced.
    for (QPieSlice *slice : SeWaysPay->slices())
        slice->setLabel(u"%1 %2 %"_s.arg(slice->label(), Formats::percent(Money::fromDouble(slice->percentage()))));
}

// The name passed on is that of the user filtered by. It stays the session's user when the filter
// is for everybody (id 0) or the id is not in the list. The ticket settings are read from the
// database on each call, and without them the business name is empty.
CloseReport::Heading TFrCashClose::heading()
{
    const CashClose::Filter f = filter();
    QString userName = m_session.userName;
    for (const TUser &user : Filter->users())
        if (f.idUser != 0 && user.id == f.idUser)
            userName = user.username;
    const std::optional<CloseTicket> header = loadCloseTicket(m_db, m_session.idPc);
    return CloseReport::heading(f, userName, header ? header->business.name : QString(), Clock::instance().now());
}

void TFrCashClose::BtnPrintClick()
{
    if (m_figures)
        PrintClose(m_db, m_printing, m_session.idPc, heading(), m_lines);
}

QString TFrCashClose::chooseFile(const QString &title, const QString &suffix, const QString &filter)
{
    // The parameter `filter`, the file types of the dialog, hides the method of that name, hence
    // this->filter() for the days and user that go into the proposed file name.
    const QString proposed = QDir::home().filePath(CloseReport::fileName(this->filter(), suffix));
    return m_messages.saveFile(title, proposed, filter);
}

void TFrCashClose::BtnPdfClick()
{
    if (!m_figures)
        return;
    const QString file = chooseFile(u"Exportar PDF"_s, u".pdf"_s, u"Documentos PDF (*.pdf)"_s);
    if (file.isEmpty())
        return;
    // heading() is built after the file dialog closes, so its time is that of the writing, however
    // long the dialog was open.
    if (CloseReport::writePdf(file, heading(), m_lines))
        m_messages.showInfo(u"Exportar PDF"_s, u"Corte de caja guardado en "_s + QDir::toNativeSeparators(file));
    else
        m_messages.showError(u"No se pudo guardar el corte de caja en "_s + QDir::toNativeSeparators(file));
}

void TFrCashClose::BtnCsvClick()
{
    if (!m_figures)
        return;
    const QString file = chooseFile(u"Exportar CSV"_s, u".csv"_s, u"Archivos CSV (*.csv)"_s);
    if (file.isEmpty())
        return;
    QFile out(file);
    // An existing file is overwritten. write() returns -1 on failure, and flush() pushes out what
    // QFile still buffers, so an error that appears only then, such as a full disk, is reported
    // before success is announced.
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(CloseReport::csv(m_lines)) >= 0 &&
        out.flush())
        m_messages.showInfo(u"Exportar CSV"_s, u"Corte de caja guardado en "_s + QDir::toNativeSeparators(file));
    else
        m_messages.showError(u"No se pudo guardar el corte de caja en "_s + QDir::toNativeSeparators(file));
}

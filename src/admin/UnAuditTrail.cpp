/*
 * A modal dialog that lists the audit trail by days, user and kind of act. Each show resets the
 * controls and calls loadTrail(); from then on a change in either filter control calls it again.
 * loadTrail() takes one copy of the filter, gives it to the model for the rows and to a background
 * read for the total, so list and count describe the same range. The total reaches the status
 * label through a callback, and done() closes that read before the rows are cleared.
 */
#include "admin/UnAuditTrail.h"

#include "admin/AuditTrail.h"
#include "data/Audit.h"
#include "data/BackgroundRead.h"
#include "data/Database.h"
#include "data/Formats.h"
#include "widgets/DaysUserFilter.h"
#include "widgets/PagedGrid.h"
#include "widgets/WindowLook.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFrAuditTrail::TFrAuditTrail(Database &db, QWidget *parent)
    : QDialog(parent), m_db(db), m_model(new AuditTrail::Model(db, this)),
      m_counts(new BackgroundRead(db, db.messages(), this))
{
    setObjectName(u"FrAuditTrail"_s);
    setWindowTitle(u"Bitácora"_s);
    setModal(true);
    setBackground(this, Qt::white);
    resize(980, 600);

    PnTop = new QWidget(this);
    PnTop->setObjectName(u"PnTop"_s);
    auto *top = new QHBoxLayout(PnTop);
    top->setContentsMargins(0, 0, 0, 0);
    Filter = new DaysUserFilter(u"AuditTrail"_s, PnTop, top);
    top->addSpacing(8);
    LbKinds = new QLabel(u"Tipo"_s, PnTop);
    LbKinds->setObjectName(u"LbKinds"_s);
    CbKinds = new QComboBox(PnTop);
    CbKinds->setObjectName(u"CbKinds"_s);
    CbKinds->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    CbKinds->addItem(u"Todos"_s, 0);
    for (int kind = Audit::kFirstKind; kind <= Audit::kLastKind; ++kind)
        CbKinds->addItem(Audit::kindName(Audit::Kind(kind)), kind);
    top->addWidget(LbKinds);
    top->addWidget(CbKinds);
    top->addStretch();

    SgAuditTrail = new PagedGrid(this);
    SgAuditTrail->setObjectName(u"SgAuditTrail"_s);
    SgAuditTrail->setModel(m_model);
    SbAuditTrail = new QLabel(this);
    SbAuditTrail->setObjectName(u"SbAuditTrail"_s);
    SbAuditTrail->setFrameShape(QFrame::StyledPanel);
    SbAuditTrail->setMinimumHeight(22);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PnTop);
    layout->addWidget(SgAuditTrail, 1);
    layout->addWidget(SbAuditTrail);

    // Connected after the combo is filled, because adding the first item already changes its index
    // from -1 to 0 and would start a load during construction.
    connect(Filter, &DaysUserFilter::changed, this, &TFrAuditTrail::loadTrail);
    connect(CbKinds, &QComboBox::currentIndexChanged, this, &TFrAuditTrail::loadTrail);
}

TFrAuditTrail::~TFrAuditTrail() = default;

AuditTrail::Filter TFrAuditTrail::filter() const
{
    return {Filter->first(), Filter->last(), qint32(Filter->idUser()), CbKinds->currentData().toInt()};
}

void TFrAuditTrail::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreOnScreen(this);
    // every user who may have acted, the deleted ones too; the window is an
    // administrator's, so the list is always offered
    Filter->reset(AuditTrail::loadUsers(m_db), true, 0);
    {
        // If another kind was left chosen at the last show, going back to index 0 would emit the
        // change signal and load the trail once more than the call below.
        const QSignalBlocker quiet(CbKinds);
        CbKinds->setCurrentIndex(0);
    }
    loadTrail();
}

void TFrAuditTrail::loadTrail()
{
    const AuditTrail::Filter shown = filter();
    m_model->load(shown);
    if (m_model->rowCount() > 0)
        SgAuditTrail->setCurrentIndex(m_model->index(0, 0));
    SbAuditTrail->setText(u"Contando…"_s);
    m_counts->start<qint64>(
        u"Bitácora: cuántos registros"_s,
        [shown](Database &db, ReadControl &) -> std::optional<qint64> {
            // A count of 0 is a valid answer, so failure is told apart by lastSucceeded(): no
            // records gives a written zero, a failed query gives nullopt and an empty label.
            const qint64 total = AuditTrail::count(db, shown);
            if (!db.lastSucceeded())
                return std::nullopt;
            return total;
        },
        [this](std::optional<qint64> total) {
            SbAuditTrail->setText(total ? Formats::number(*total) + u' ' + Formats::plural(u"registro"_s, *total)
                                        : QString());
        });
}

bool TFrAuditTrail::isCounting() const
{
    return m_counts->isRunning();
}

void TFrAuditTrail::done(int result)
{
    m_counts->close();
    QDialog::done(result);
    m_model->clear();
}

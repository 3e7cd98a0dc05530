/*
 * Builds two date pickers and a user list on a caller's strip and merges their change signals into
 * one, changed(). reset() has to run before idUser() means anything, since until then the list is
 * empty and the role is not administrator. After that the getters read the controls directly,
 * except that a non-administrator's id comes from the stored value.
 */
#include "widgets/DaysUserFilter.h"

#include "data/Clock.h"
#include "data/Formats.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace {

QDateEdit *datePicker(const QString &name, QWidget *parent)
{
    auto *picker = new QDateEdit(parent);
    picker->setObjectName(name);
    picker->setCalendarPopup(true);
    picker->setLocale(Formats::locale());
    picker->setDisplayFormat(u"dd/MM/yyyy"_s);
    return picker;
}

} // namespace

DaysUserFilter::DaysUserFilter(const QString &name, QWidget *parent, QBoxLayout *strip) : QObject(parent)
{
    DtFirst = datePicker(u"DtFirst"_s + name, parent);
    DtLast = datePicker(u"DtLast"_s + name, parent);
    LbUsers = new QLabel(u"Usuario"_s, parent);
    LbUsers->setObjectName(u"LbUsers"_s + name);
    CbUsers = new QComboBox(parent);
    CbUsers->setObjectName(u"CbUsers"_s + name);
    CbUsers->setMinimumContentsLength(12);
    CbUsers->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    strip->addWidget(new QLabel(u"Desde"_s, parent));
    strip->addWidget(DtFirst);
    strip->addSpacing(8);
    strip->addWidget(new QLabel(u"Hasta"_s, parent));
    strip->addWidget(DtLast);
    strip->addSpacing(8);
    strip->addWidget(LbUsers);
    strip->addWidget(CbUsers);

    connect(DtFirst, &QDateEdit::dateChanged, this, &DaysUserFilter::changed);
    connect(DtLast, &QDateEdit::dateChanged, this, &DaysUserFilter::changed);
    connect(CbUsers, &QComboBox::currentIndexChanged, this, &DaysUserFilter::changed);
}

void DaysUserFilter::reset(const QList<TUser> &users, bool isAdmin, quint16 idUser)
{
    // The blockers last to the end of the function: setting the days and refilling the list could
    // otherwise send changed() several times while the filter is half set.
    const QSignalBlocker first(DtFirst);
    const QSignalBlocker last(DtLast);
    const QSignalBlocker list(CbUsers);
    m_users = users;
    m_isAdmin = isAdmin;
    m_idUser = idUser;
    const QDate today = Clock::instance().today();
    DtFirst->setDate(today);
    DtLast->setDate(today);
    LbUsers->setVisible(isAdmin);
    CbUsers->setVisible(isAdmin);
    CbUsers->clear();
    CbUsers->addItem(u"Todos"_s);
    int own = 0;
    for (int i = 0; i < m_users.size(); ++i) {
        CbUsers->addItem(m_users.at(i).username);
        if (own == 0 && m_users.at(i).id == idUser)
            own = i + 1;
    }
    CbUsers->setCurrentIndex(isAdmin ? 0 : own);
}

QDate DaysUserFilter::first() const
{
    return DtFirst->date();
}

QDate DaysUserFilter::last() const
{
    return DtLast->date();
}

quint16 DaysUserFilter::idUser() const
{
    if (!m_isAdmin)
        return m_idUser;
    const int index = CbUsers->currentIndex();
    return index > 0 && index <= m_users.size() ? quint16(m_users.at(index - 1).id) : 0;
}

#include "ordering/AccountOpenPage.h"

#include "floor/FloorPlan.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QColor kAccountButtons{0xA9, 0xE8, 0xEB};

QPushButton *accountButton(QWidget *parent, const QString &name, const QString &caption, int tag)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setProperty("tag", tag);
    button->setFlat(true);
    button->setAutoFillBackground(true);
    button->setFixedSize(90, 35);
    QPalette pal = button->palette();
    pal.setColor(QPalette::Button, kAccountButtons);
    button->setPalette(pal);
    return button;
}

} // namespace

AccountOpenPage::AccountOpenPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"TabAccountOpen"_s);

    LbAnyAccount = new QLabel(u"Ninguna mesa seleccionada"_s, this);
    LbAnyAccount->setObjectName(u"LbAnyAccount"_s);
    LbAnyAccount->setAlignment(Qt::AlignCenter);
    QFont big = LbAnyAccount->font();
    big.setPixelSize(27);
    LbAnyAccount->setFont(big);

    SpAccountOpen = new QSplitter(Qt::Horizontal, this);
    GbAccountOpen = new QGroupBox(u"Cuenta abierta"_s, SpAccountOpen);
    GbAccountOpen->setObjectName(u"GbAccountOpen"_s);
    GbAccountOpen->setMinimumWidth(480);
    PnMenu = new QWidget(SpAccountOpen);
    PnMenu->setObjectName(u"PnMenu"_s);
    SpAccountOpen->addWidget(GbAccountOpen);
    SpAccountOpen->addWidget(PnMenu);
    SpAccountOpen->setStretchFactor(1, 1);

    PcAccountOpen = new QTabWidget(GbAccountOpen);
    PcAccountOpen->setObjectName(u"PcAccountOpen"_s);
    PcAccountOpen->setFixedHeight(148);
    TsAccountOpen = new QWidget(PcAccountOpen);
    TsAccountOpen->setObjectName(u"TsAccountOpen"_s);
    TsClientOpen = new QWidget(PcAccountOpen);
    TsClientOpen->setObjectName(u"TsClientOpen"_s);
    PcAccountOpen->addTab(TsAccountOpen, u"Cuenta"_s);
    PcAccountOpen->addTab(TsClientOpen, u"Cliente"_s);

    PnTableSelected = new QWidget(TsAccountOpen);
    PnTableSelected->setObjectName(u"PnTableSelected"_s);
    PnTableSelected->setFixedHeight(40);
    BtnTableSelected = new QPushButton(PnTableSelected);
    BtnTableSelected->setObjectName(u"BtnTableSelected"_s);
    BtnTableSelected->setFlat(true);
    BtnTableSelected->setAutoFillBackground(true);
    BtnTableSelected->setFixedSize(100, 36);
    BtnTableSelected->setToolTip(u"Cambiar de mesa"_s);
    CbAccountsOfTable = new QComboBox(PnTableSelected);
    CbAccountsOfTable->setObjectName(u"CbAccountsOfTable"_s);
    CbAccountsOfTable->setFixedWidth(200);
    QFont comboFont = CbAccountsOfTable->font();
    comboFont.setPixelSize(15);
    CbAccountsOfTable->setFont(comboFont);
    BtnAddAccount = accountButton(PnTableSelected, u"BtnAddAccount"_s, u"Nueva"_s, 3);
    auto *row = new QHBoxLayout(PnTableSelected);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(BtnTableSelected);
    row->addWidget(CbAccountsOfTable);
    row->addStretch();
    row->addWidget(BtnAddAccount);

    PnAccountHeader = new QWidget(TsAccountOpen);
    PnAccountHeader->setObjectName(u"PnAccountHeader"_s);
    BtnEditAccount = accountButton(PnAccountHeader, u"BtnEditAccount"_s, u"Modificar"_s, 2);
    BtnDelAccountOpen = accountButton(PnAccountHeader, u"BtnDelAccountOpen"_s, u"Cancelar"_s, 0);
    auto *header = new QHBoxLayout(PnAccountHeader);
    header->setContentsMargins(0, 0, 0, 0);
    header->addStretch();
    header->addWidget(BtnEditAccount);
    header->addWidget(BtnDelAccountOpen);

    auto *accountTab = new QVBoxLayout(TsAccountOpen);
    accountTab->setContentsMargins(2, 2, 2, 2);
    accountTab->addWidget(PnTableSelected);
    accountTab->addWidget(PnAccountHeader);

    PnItemsOpen = new QWidget(GbAccountOpen);
    PnItemsOpen->setObjectName(u"PnItemsOpen"_s);
    auto *group = new QVBoxLayout(GbAccountOpen);
    group->addWidget(PcAccountOpen);
    group->addWidget(PnItemsOpen, 1);

    setTableShown(false);
}

void AccountOpenPage::showTable(const QString &description, bool isFree)
{
    BtnTableSelected->setText(description);
    QPalette pal = BtnTableSelected->palette();
    pal.setColor(QPalette::Button, FloorPlan::colour(isFree));
    BtnTableSelected->setPalette(pal);
}

void AccountOpenPage::setTableShown(bool shown)
{
    GbAccountOpen->setVisible(shown);
    PnMenu->setVisible(shown);
}

void AccountOpenPage::setAccountsShown(bool shown)
{
    PcAccountOpen->setCurrentIndex(0);
    PcAccountOpen->setTabVisible(1, shown);
    PnAccountHeader->setVisible(shown);
    PnItemsOpen->setVisible(shown);
    PnMenu->setVisible(shown);
}

void AccountOpenPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LbAnyAccount->setGeometry(rect());
    SpAccountOpen->setGeometry(rect());
}

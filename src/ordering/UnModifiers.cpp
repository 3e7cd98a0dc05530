/*
 * Shows an article's option groups as boxes of checkable buttons and hands back the ids of the
 * checked ones. setArticle() rebuilds the boxes for each article, and the buttons themselves hold
 * the choice, with no separate record of it. Their toggled handlers keep each group within its
 * maximum while the user presses; the minimum is tested only on accepting, by Modifiers::check().
 */
#include "ordering/UnModifiers.h"

#include "data/Formats.h"
#include "data/Messages.h"
#include "widgets/WindowLook.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

TFrModifiers::TFrModifiers(Messages &messages, QWidget *parent) : QDialog(parent), m_messages(messages)
{
    setObjectName(u"FrModifiers"_s);
    setWindowTitle(u"Opciones del artículo"_s);
    resize(620, 520);
    PnArticle = new QLabel(this);
    PnArticle->setObjectName(u"PnArticle"_s);
    PnArticle->setAlignment(Qt::AlignCenter);
    QFont semibold(u"Segoe UI Semibold"_s);
    semibold.setPixelSize(18);
    semibold.setBold(true);
    PnArticle->setFont(semibold);

    auto *box = new QScrollArea(this);
    box->setWidgetResizable(true);
    box->setFrameShape(QFrame::NoFrame);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget() below hands it to the scroll area.
    m_groupsPanel = new QWidget;
    m_groupsLayout = new QVBoxLayout(m_groupsPanel);
    // This stretch stays the last item of the layout and pushes the groups to the top;
    // setArticle() counts on it being there.
    m_groupsLayout->addStretch();
    box->setWidget(m_groupsPanel);

    BtnOk = new QPushButton(u"Aceptar"_s, this);
    BtnOk->setObjectName(u"BtnOk"_s);
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(u"Cancelar"_s, this);
    BtnCancel->setObjectName(u"BtnCancel"_s);
    for (QPushButton *b : {BtnOk, BtnCancel})
        b->setFixedSize(120, kOptionHeight);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PnArticle);
    layout->addWidget(box, 1);
    layout->addLayout(buttons);
    connect(BtnOk, &QPushButton::clicked, this, &TFrModifiers::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrModifiers::setArticle(const QString &description, const QList<Modifiers::Group> &groups)
{
    PnArticle->setText(description);
    m_groups = groups;
    // Emptied before the frames are deleted, since it points to buttons that go with them.
    m_buttons.clear();
    // Stops at one item, the stretch. takeAt() only takes the item out of the layout, so the
    // frame, still a child of the panel, is deleted separately and takes its buttons and their
    // connections along.
    while (m_groupsLayout->count() > 1) {
        QLayoutItem *item = m_groupsLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    int at = 0;
    for (const Modifiers::Group &group : groups) {
        auto *frame = new QGroupBox(u"%1 (%2)"_s.arg(group.description, group.rule()), m_groupsPanel);
        frame->setObjectName(u"GbModifierGroup%1"_s.arg(group.id));
        auto *grid = new QGridLayout(frame);
        QList<QPushButton *> own;
        for (const Modifiers::Option &option : group.options) {
            const QString caption =
                option.price.isZero() ? option.description : option.description + u"\n+"_s + Formats::currency(option.price);
            auto *button = new QPushButton(caption, frame);
            button->setObjectName(u"BtnModifier%1"_s.arg(option.id));
            // The id travels with the button; chosen() and optionButton() read it back from this
            // property.
            button->setProperty("option", option.id);
            button->setCheckable(true);
            button->setMinimumHeight(kOptionHeight);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            // two to a row: an option's name of 32 letters and its price fit the 620 px window
            grid->addWidget(button, int(own.size()) / 2, int(own.size()) % 2);
            // Appended after placing, so the size used above is the button's own index: the third
            // button, index 2, lands in row 1, column 0.
            own.append(button);
            m_buttons.append(button);
        }
        if (group.maxChoices == 1) {
            // one choice: another press takes the place of the first, a second press on it lets it go
            for (QPushButton *button : own)
                connect(button, &QPushButton::toggled, this, [own, button](bool on) {
                    // Unchecking another button runs its handler with on false, which does
                    // nothing, so the calls end there. The list is captured by value because it
                    // outlives this loop.
                    if (on)
                        for (QPushButton *other : own)
                            if (other != button)
                                other->setChecked(false);
                });
        } else {
            const int most = group.maxChoices;
            for (QPushButton *button : own)
                connect(button, &QPushButton::toggled, this, [own, button, most](bool on) {
                    // The signal comes after the state has changed, so the count includes this
                    // button. With a maximum of 2, a third press counts 3 and is undone, leaving
                    // the first two checked.
                    const auto count = std::count_if(own.cbegin(), own.cend(), [](QPushButton *b) { return b->isChecked(); });
                    if (on && count > most)
                        button->setChecked(false);
                });
        }
        // Inserting at a rising index keeps the groups in the given order, ahead of the stretch.
        m_groupsLayout->insertWidget(at++, frame);
    }
    BtnOk->setFocus();
}

QList<qint32> TFrModifiers::chosen() const
{
    // Ids come out in the order the buttons were built, not the order pressed.
    QList<qint32> ids;
    for (const QPushButton *button : m_buttons)
        if (button->isChecked())
            ids.append(button->property("option").toInt());
    return ids;
}

QPushButton *TFrModifiers::optionButton(qint32 idOption) const
{
    for (QPushButton *button : m_buttons)
        if (button->property("option").toInt() == idOption)
            return button;
    return nullptr;
}

void TFrModifiers::BtnOkClick()
{
    // A refused choice keeps the dialog open with its buttons as they are, so only the part named
    // in the message needs changing.
    const QString why = Modifiers::check(m_groups, chosen());
    if (!why.isEmpty()) {
        m_messages.showPopup(why, frameGeometry());
        return;
    }
    accept();
}

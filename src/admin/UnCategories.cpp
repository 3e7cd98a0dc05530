/*
 * Maintains the menu's categories on top of the list editor, which drives the overrides here.
 * readRecords() keeps the records in the same order as the grid's rows, so a row number finds its
 * record in m_records for loading, identifying and deleting. A stored colour that is not in the
 * drop-down is carried along unchanged instead of being replaced. store() and removeRecord() raise
 * m_menuChanged when they succeed, and done() turns it into one menuChanged signal, however many
 * changes were made while the window was open.
 */
#include "admin/UnCategories.h"

#include "data/ChangeNotifier.h"
#include "data/ColourNames.h"
#include "data/Database.h"
#include "data/Formats.h"
#include "data/Log.h"
#include "data/Messages.h"
#include "widgets/PictureField.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const ListEditor::Texts kTexts{
    .noun = u"categoría"_s,
    .masculine = false,
    .countNoun = u" categoría"_s,
    .plural = u"s"_s,
    .observing = u"Observando categoría."_s,
    .modifying = u"Modificando categoría."_s,
    .adding = u"Agregando categoría."_s,
};

// A colour's sample in the drop-down, framed so that white shows on white.
QIcon colourSample(const QColor &colour)
{
    QPixmap sample(16, 16);
    sample.fill(colour);
    QPainter painter(&sample);
    painter.setPen(Qt::darkGray);
    // A one pixel pen draws the right and bottom edges at left + width and top + height. For the
    // 16 by 16 sample that would be pixel 16, outside it; shrunk to 15 the frame falls on pixels 0
    // and 15.
    painter.drawRect(sample.rect().adjusted(0, 0, -1, -1));
    return QIcon(sample);
}

} // namespace

TFrCategories::TFrCategories(Database &db, Messages &messages, ChangeNotifier &notifier, QWidget *parent)
    : ListEditor(db, messages, kTexts, {{u"Descripcion"_s, Grid::Kind::Text}, {u"Disponible?"_s, Grid::Kind::Boolean}},
                 false, parent),
      m_database(db), m_notifier(notifier)
{
    setObjectName(u"FrCategories"_s);
    setWindowTitle(u"Categorías"_s);
    resize(720, 480);

    QWidget *panel = fieldsPanel();
    EdDescription = new QLineEdit(panel);
    EdDescription->setObjectName(u"EdDescription"_s);
    EdDescription->setMaxLength(32);

    CbColors = new QComboBox(panel);
    CbColors->setObjectName(u"CbColors"_s);
    CbColors->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const QStringList &names = ColourNames::names();
    // The caption is what the user sees, while the name goes in as item data and is what
    // colourName() returns and store() saves. A caption can thus be reworded without touching
    // stored colours.
    for (qsizetype i = 0; i < names.size(); ++i)
        CbColors->addItem(colourSample(ColourNames::colourAt(i)), ColourNames::captionAt(i), names.at(i));

    RgOrder = new QGroupBox(u"A donde pedir?"_s, panel);
    RgOrder->setObjectName(u"RgOrder"_s);
    RgOrderKitchen = new QRadioButton(u"Cocina"_s, RgOrder);
    RgOrderKitchen->setObjectName(u"RgOrderKitchen"_s);
    RgOrderBar = new QRadioButton(u"Bar"_s, RgOrder);
    RgOrderBar->setObjectName(u"RgOrderBar"_s);
    auto *order = new QButtonGroup(RgOrder);
    order->addButton(RgOrderKitchen, 0);
    order->addButton(RgOrderBar, 1);
    auto *orderLayout = new QHBoxLayout(RgOrder);
    orderLayout->addWidget(RgOrderKitchen);
    orderLayout->addWidget(RgOrderBar);
    orderLayout->addStretch();

    ChkIsAvailable = new QCheckBox(u"Disponible?"_s, panel);
    ChkIsAvailable->setObjectName(u"ChkIsAvailable"_s);

    auto *pictureRow = new QWidget(panel);
    ImgCategory = new PictureField(
        u"ImgCategory"_s, [this] { return this->messages().openPicture(u"Imagen de la categoría"_s); },
        [this](const QString &why) { this->messages().showError(why); }, pictureRow);
    auto *pictureLayout = new QHBoxLayout(pictureRow);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    pictureLayout->addStretch();
    pictureLayout->addWidget(ImgCategory);
    pictureLayout->addWidget(ImgCategory->BtnDelImage, 0, Qt::AlignBottom);
    pictureLayout->addStretch();

    auto *fields = new QFormLayout;
    fields->addRow(u"Descripción"_s, EdDescription);
    fields->addRow(u"Color"_s, CbColors);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(fields);
    layout->addWidget(RgOrder);
    layout->addWidget(ChkIsAvailable);
    layout->addWidget(pictureRow);
    layout->addStretch();

    // activated comes only from a choice by the user, unlike currentIndexChanged, so filling the
    // fields through showColour() writes nothing to the log.
    connect(CbColors, &QComboBox::activated, this, &TFrCategories::CbColorsChange);
}

void TFrCategories::showEvent(QShowEvent *event)
{
    // Each show counts its own changes, so the flag starts low before the base class fills the
    // list.
    m_menuChanged = false;
    ListEditor::showEvent(event);
}

QList<QStringList> TFrCategories::readRecords()
{
    // Replaced together with the rows returned below; sorting or filtering one without the other
    // would make recordId() and loadFields() pick the wrong category.
    m_records = Categories::load(db());
    QList<QStringList> rows;
    rows.reserve(m_records.size());
    for (const TCategory &category : std::as_const(m_records))
        rows.append({category.description, Formats::boolText(category.isAvailable)});
    return rows;
}

qint32 TFrCategories::recordId(int row) const
{
    // value() returns a default-built category for a row out of range, such as -1 with nothing
    // selected, where at() would abort or read past the list.
    return m_records.value(row).id;
}

// Selects the entry for a stored colour text, or keeps the text when there is none. Found at 3,
// m_unlistedColour is emptied and index 3 is chosen; not found, the index is -1, the text is
// remembered and the combo shows it as its placeholder.
void TFrCategories::showColour(const QString &text)
{
    const qsizetype index = ColourNames::indexOf(text);
    m_unlistedColour = index < 0 ? text : QString();
    CbColors->setPlaceholderText(m_unlistedColour);
    CbColors->setCurrentIndex(int(index));
}

// A chosen entry wins over the remembered text, so picking a listed colour replaces an unlisted
// one. With no entry chosen, the unlisted text goes back as it came, and the default is used only
// when that is empty too.
QString TFrCategories::colourName() const
{
    if (CbColors->currentIndex() >= 0)
        return CbColors->currentData().toString();
    return m_unlistedColour.isEmpty() ? Categories::kDefaultColour : m_unlistedColour;
}

// These are also the starting values of a new category: default colour, kitchen, available and no
// picture.
void TFrCategories::cleanFields()
{
    EdDescription->clear();
    ImgCategory->setPicture({});
    showColour(Categories::kDefaultColour);
    RgOrderKitchen->setChecked(true);
    ChkIsAvailable->setChecked(true);
}

void TFrCategories::loadFields(int row)
{
    const TCategory category = m_records.value(row);
    EdDescription->setText(category.description);
    ImgCategory->setPicture(category.image);
    showColour(category.color);
    (category.isBar ? RgOrderBar : RgOrderKitchen)->setChecked(true);
    ChkIsAvailable->setChecked(category.isAvailable);
}

QWidget *TFrCategories::firstField() const
{
    return EdDescription;
}

void TFrCategories::CbColorsChange()
{
    db().log().append(colourName());
}

std::optional<ListEditor::Refusal> TFrCategories::validate()
{
    EdDescription->setText(EdDescription->text().trimmed());
    // Tested after trimming, so a description of blanks alone counts as empty and "Postres " is
    // compared as "Postres".
    if (EdDescription->text().isEmpty())
        return Refusal{Categories::kEmptyDescription, EdDescription};
    // When modifying, the category's own id is passed so that keeping its description is not taken
    // for a duplicate; 0 stands for a category not stored yet.
    if (Categories::isDescriptionTaken(db(), EdDescription->text(), state().isAdding() ? 0 : state().idCurrent))
        return Refusal{Categories::kDescriptionTaken, EdDescription};
    return std::nullopt;
}

std::optional<qint32> TFrCategories::store(bool adding, qint32 idCurrent)
{
    // The empty array only fills the image argument; the picture to write is passed to save()
    // separately, where nullopt leaves the stored one as it is.
    const TCategory category(adding ? 0 : idCurrent, EdDescription->text(), colourName(), RgOrderBar->isChecked(),
                             ChkIsAvailable->isChecked(), QByteArray());
    // the picture is written only when it was chosen or cleared
    const std::optional<QByteArray> picture =
        ImgCategory->isChanged() ? std::optional<QByteArray>(ImgCategory->picture()) : std::nullopt;
    const std::optional<qint32> id = Categories::save(db(), category, picture);
    // A failed save returns nullopt and leaves the flag as it was, so it does not by itself cause
    // a menu rebuild, nor cancel one due from an earlier save.
    if (id)
        m_menuChanged = true;
    return id;
}

QString TFrCategories::deleteRefused(int row) const
{
    // at() needs a valid row, so this may be asked only about a row that exists in the list.
    const TCategory &category = m_records.at(row);
    // The method is const, yet a reference member still gives a database that can be queried. An
    // empty answer lets the deletion go on; with 3 articles the text names the category and that
    // number.
    const qint64 articles = Categories::articlesInUse(m_database, category.id);
    return articles > 0 ? Categories::inUse(category.description, articles) : QString();
}

bool TFrCategories::removeRecord(qint32 id)
{
    switch (Categories::remove(db(), id)) {
    case Categories::Removal::Removed:
        m_menuChanged = true;
        return true;
    case Categories::Removal::InUse: {
        // articles joined it since the question was asked
        QString description;
        // Only the id is passed in, so the description for the message is looked up among the
        // loaded records. The article count is asked for again because the one from
        // deleteRefused() is out of date by now.
        for (const TCategory &category : std::as_const(m_records))
            if (category.id == id)
                description = category.description;
        messages().showError(Categories::inUse(description, Categories::articlesInUse(db(), id)));
        return false;
    }
    case Categories::Removal::Failed:
        break;
    }
    return false;
}

void TFrCategories::done(int result)
{
    // QDialog brings accept, reject and the window's close button here, so the rebuild is
    // signalled whichever way the window is left.
    ListEditor::done(result);
    // the list is read again at the next show
    SgList->setRows({});
    m_records.clear();
    cleanFields();
    if (m_menuChanged) {
        // Lowered before the signal, so that a slot which leads back here finds nothing pending
        // and the menu is not announced twice.
        m_menuChanged = false;
        emit m_notifier.menuChanged();
    }
}

/*
 * Fills in the list editor for articles: its columns, its fields and how they are read, checked
 * and stored. Showing the window loads the categories, readRecords loads the articles, and both
 * lists stay in memory until done clears them. Grid rows and combo entries are matched to those
 * lists by index alone. A successful save or removal sets m_menuChanged, and closing the window
 * then sends a single menuChanged, however many articles were touched.
 */
#include "admin/UnArticles.h"

#include "data/ChangeNotifier.h"
#include "data/Formats.h"
#include "data/Messages.h"
#include "widgets/PictureField.h"
#include "widgets/TouchInput.h"
#include "widgets/WindowLook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const ListEditor::Texts kTexts{
    .noun = u"artículo"_s,
    .masculine = true,
    .countNoun = u" artículo"_s,
    .plural = u"s"_s,
    .observing = u"Observando artículo."_s,
    .modifying = u"Modificando artículo."_s,
    .adding = u"Agregando artículo."_s,
};

} // namespace

TFrArticles::TFrArticles(Database &db, Messages &messages, ChangeNotifier &notifier, QWidget *parent)
    : ListEditor(db, messages, kTexts,
                 {{u"Descripcion"_s, Grid::Kind::Text},
                  {u"Categoria"_s, Grid::Kind::Text},
                  {u"Disponible?"_s, Grid::Kind::Boolean}},
                 true, parent),
      m_notifier(notifier)
{
    setObjectName(u"FrArticles"_s);
    setWindowTitle(u"Artículos"_s);
    resize(860, 540);
    EdSearch->setMaxLength(32);
    // the description takes the room left, so category and availability stay in view
    SgList->setStretchColumn(0);

    QWidget *panel = fieldsPanel();
    EdDescription = new QLineEdit(panel);
    EdDescription->setObjectName(u"EdDescription"_s);
    EdDescription->setMaxLength(64);
    CbCategories = new QComboBox(panel);
    CbCategories->setObjectName(u"CbCategories"_s);
    BtnCleanCategory = speedButton(u"BtnCleanCategory"_s, u"Limpiar"_s, u"Limpiar"_s, panel);
    // shown only while editing; its room kept, so the fields below stay put
    QSizePolicy keepRoom = BtnCleanCategory->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    BtnCleanCategory->setSizePolicy(keepRoom);
    // The explicit this-> is needed in these lambdas: a bare messages would name the constructor's
    // parameter, which hides the member function.
    ImgArticle = new PictureField(
        u"ImgArticle"_s, [this] { return this->messages().openPicture(u"Imagen del artículo"_s); },
        [this](const QString &why) { this->messages().showError(why); }, panel);
    EdPrice = new QLineEdit(panel);
    TouchInput::setNumeric(EdPrice);
    EdPrice->setObjectName(u"EdPrice"_s);
    EdPrice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EdPrice->setMaxLength(12);
    ChkIsAvailable = new QCheckBox(u"Disponible?"_s, panel);
    ChkIsAvailable->setObjectName(u"ChkIsAvailable"_s);

    auto *category = new QHBoxLayout;
    category->addWidget(CbCategories, 1);
    category->addWidget(BtnCleanCategory);
    auto *picture = new QHBoxLayout;
    picture->addWidget(ImgArticle);
    picture->addWidget(ImgArticle->BtnDelImage, 0, Qt::AlignBottom);
    picture->addStretch();
    auto *fields = new QFormLayout(panel);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->addRow(u"Descripción"_s, EdDescription);
    fields->addRow(u"Categoría"_s, category);
    fields->addRow(u"Imagen"_s, picture);
    fields->addRow(u"Precio"_s, EdPrice);
    fields->addRow(QString(), ChkIsAvailable);

    connect(BtnCleanCategory, &QToolButton::clicked, this, &TFrArticles::BtnCleanCategoryClick);
}

void TFrArticles::showEvent(QShowEvent *event)
{
    // Combo entry i has to be m_categories.at(i), as loadFields and store convert between the two
    // by index; fill both together and in the same order. This is done before the base class
    // handles the event, so the combo is ready for whatever that loads.
    m_categories = Articles::loadCategories(db());
    CbCategories->clear();
    for (const Articles::Category &category : std::as_const(m_categories))
        CbCategories->addItem(category.description);
    m_menuChanged = false;
    ListEditor::showEvent(event);
}

void TFrArticles::done(int result)
{
    ListEditor::done(result);
    m_records.clear();
    m_categories.clear();
    // Sent after the base class has closed the window, and only if something was written. The flag
    // is then cleared, so a second closing without changes sends nothing.
    if (m_menuChanged)
        emit m_notifier.menuChanged();
    m_menuChanged = false;
}

QList<QStringList> TFrArticles::readRecords()
{
    // The rows are built in the order of m_records, so a grid row number is also the index of its
    // article; sorting or filtering one without the other would make recordId return the wrong id.
    m_records = Articles::load(db(), searchText());
    QList<QStringList> rows;
    rows.reserve(m_records.size());
    for (const Articles::Article &article : std::as_const(m_records))
        rows.append({article.description, article.category, Formats::boolText(article.isAvailable)});
    return rows;
}

qint32 TFrArticles::recordId(int row) const
{
    // value() gives a default article for a row out of range, such as -1, where at() would assert
    // or read past the list.
    return m_records.value(row).id;
}

void TFrArticles::cleanFields()
{
    EdDescription->clear();
    // Index -1 selects nothing, which is how the combo shows an article without a category.
    CbCategories->setCurrentIndex(-1);
    ImgArticle->setPicture({});
    EdPrice->clear();
    ChkIsAvailable->setChecked(true);
}

void TFrArticles::loadFields(int row)
{
    const Articles::Article article = m_records.value(row);
    EdDescription->setText(article.description);
    // Stays -1 when the article has no category or one that is not among those loaded, and the
    // combo then shows empty.
    int category = -1;
    for (int i = 0; i < m_categories.size(); ++i)
        if (m_categories.at(i).id == article.idCategory)
            category = i;
    CbCategories->setCurrentIndex(category);
    // only the shown article's picture is read
    ImgArticle->setPicture(article.id != 0 ? Articles::loadPicture(db(), article.id) : QByteArray());
    EdPrice->setText(article.price.toPlainString());
    ChkIsAvailable->setChecked(article.isAvailable);
}

QWidget *TFrArticles::firstField() const
{
    return EdDescription;
}

void TFrArticles::setFieldsEnabled(bool enabled)
{
    for (QWidget *field :
         {static_cast<QWidget *>(EdDescription), static_cast<QWidget *>(CbCategories), static_cast<QWidget *>(EdPrice),
          static_cast<QWidget *>(ChkIsAvailable), static_cast<QWidget *>(ImgArticle)})
        field->setEnabled(enabled);
    BtnCleanCategory->setVisible(enabled);
}

void TFrArticles::entered(EditorState::Mode mode)
{
    // Once back to observing, the next search can be typed straight away; a hidden search box is
    // left alone.
    if (mode == EditorState::Mode::Observing && EdSearch->isVisible())
        EdSearch->setFocus();
}

void TFrArticles::BtnCleanCategoryClick()
{
    // The combo has no blank entry, so this button is how a chosen category is taken off again.
    CbCategories->setCurrentIndex(-1);
}

std::optional<ListEditor::Refusal> TFrArticles::validate()
{
    // The trimmed text is put back in the field because store reads the field again; the text
    // checked is then the text saved.
    EdDescription->setText(EdDescription->text().trimmed());
    if (EdDescription->text().isEmpty())
        return Refusal{Articles::kEmptyDescription, EdDescription};
    // While adding there is no id yet, so 0 is passed, as store does; idCurrent counts only when
    // modifying.
    if (Articles::isDescriptionTaken(db(), EdDescription->text(), state().isAdding() ? 0 : state().idCurrent))
        return Refusal{Articles::kDescriptionTaken, EdDescription};
    // An empty text means the price is accepted.
    if (const QString refusal = Articles::priceRefusal(EdPrice->text()); !refusal.isEmpty())
        return Refusal{refusal, EdPrice};
    return std::nullopt;
}

std::optional<qint32> TFrArticles::store(bool adding, qint32 idCurrent)
{
    const int category = CbCategories->currentIndex();
    // Counts on validate having just accepted the same fields: the price is dereferenced without a
    // test, so calling store with unreadable price text would be undefined behaviour. The category
    // goes by its id, with -1 for none, and its name is left empty.
    const Articles::Article article{adding ? 0 : idCurrent,
                                    EdDescription->text(),
                                    ChkIsAvailable->isChecked(),
                                    QString(),
                                    category >= 0 && category < m_categories.size() ? m_categories.at(category).id : -1,
                                    *Articles::readPrice(EdPrice->text())};
    // Nothing is passed for an untouched picture, which keeps that case apart from a changed
    // picture that is now empty.
    const std::optional<qint32> id = Articles::save(
        db(), article, ImgArticle->isChanged() ? std::optional<QByteArray>(ImgArticle->picture()) : std::nullopt);
    // A failed save leaves the flag as it was, since an earlier save may already have set it.
    if (id)
        m_menuChanged = true;
    return id;
}

bool TFrArticles::removeRecord(qint32 id)
{
    const bool removed = Articles::remove(db(), id);
    // The flag is only ever added to here: a removal that fails after a successful save must not
    // cancel the notice that save is owed.
    m_menuChanged = m_menuChanged || removed;
    return removed;
}

/*
 * Shows the menu in two halves, categories on the left and the articles of the chosen category on
 * the right, each as cards, a list or tiles on its own tab. A build reads the rows from
 * MenuBrowser into m_categories or m_articles; rows equal to the last ones keep the existing
 * controls, other rows empty the three views first. A view is filled from those lists when its tab
 * is first shown, and the built flags remember that. Card and tile views grow further as they
 * scroll or resize. Choosing a category reads its articles, while clicks and holds on articles
 * leave the panel as queued signals.
 */
#include "ordering/MenuPanel.h"

#include "data/ColourNames.h"
#include "data/Database.h"
#include "data/Formats.h"
#include "data/Log.h"
#include "widgets/FittedText.h"
#include "widgets/FlowLayout.h"
#include "widgets/Grid.h"

#include <qdrawutil.h>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The heights are the sums of the parts placed by addCategoryCard and addArticleCard: 2 + 40 + 76
// + 2 = 120 here and 2 + 32 + 86 + 16 + 2 = 138 for an article. makeControls also computes rows
// and columns from these sizes, so a change here needs the rectangles there changed too.
constexpr QSize categoryCardSize{90, 120};
constexpr QSize articleCardSize{90, 138};
constexpr QSize tileSize{70, 70};
const QColor bevelColour(0xC0, 0xC0, 0xC0);
// A flow view makes its controls as they come into view, in row order down
// to a screen below what its box shows: a category of 500 articles makes a
// few dozen cards at a build, and the others as the waiter scrolls to them.
// Each control costs about 0.1 ms to make, and its share again whenever the
// section is shown. A view of up to this many rows is made whole.
constexpr qsizetype wholeView = 60;

// The cast is unchecked: pass only panels made by addFlowPage, which gives them a FlowLayout.
FlowLayout *flowOf(QWidget *flowPanel)
{
    return static_cast<FlowLayout *>(flowPanel->layout());
}

// The scroll box a flow panel fills.
QScrollArea *boxOf(QWidget *flowPanel)
{
    // QScrollArea::setWidget makes the panel a child of the viewport, and the viewport is a child
    // of the scroll area, hence two steps up. Like flowOf, it holds only for panels from
    // addFlowPage.
    return static_cast<QScrollArea *>(flowPanel->parentWidget()->parentWidget());
}

// Calls back when the watched widget is resized.
class ResizeWatcher final : public QObject
{
public:
    // The watcher is a child of the widget it watches, so it is destroyed with it and the caller
    // need not keep the pointer.
    ResizeWatcher(QWidget *watched, std::function<void()> resized) : QObject(watched), m_resized(std::move(resized))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_resized();
        // False passes the event on, so the watched viewport and its scroll area still handle
        // their own resize.
        return false;
    }

private:
    std::function<void()> m_resized;
};

// A flow panel filling a scroll box on its own page.
QWidget *addFlowPage(QTabWidget *pages, const QString &pageName, const QString &flowName, const QString &caption,
                     QWidget **page)
{
    *page = new QWidget;
    (*page)->setObjectName(pageName);
    auto *box = new QScrollArea(*page);
    box->setObjectName(pageName + u"Box"_s);
    // The panel follows the width of the viewport, so controls wrap into more rows instead of
    // needing the horizontal bar switched off below.
    box->setWidgetResizable(true);
    box->setFrameShape(QFrame::NoFrame);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *flow = new QWidget;
    flow->setObjectName(flowName);
    new FlowLayout(flow);
    box->setWidget(flow);
    auto *layout = new QVBoxLayout(*page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    // addTab returns the new tab's index. Tabs are numbered in the order they are added, and the
    // rest of the panel relies on 0 being the cards, 1 the list and 2 the tiles, the same numbers
    // MenuBrowser stores.
    pages->setTabToolTip(pages->addTab(*page, caption), caption);
    return flow;
}

// Adds a grid on its own page. Ids and colours put into its columns are read back as text by the
// click handlers, so the caller hides such columns instead of leaving them out.
Grid *addListPage(QTabWidget *pages, const QString &pageName, const QString &gridName,
                  const QList<Grid::Column> &columns, QWidget **page)
{
    *page = new QWidget;
    (*page)->setObjectName(pageName);
    auto *grid = new Grid(columns, *page);
    grid->setObjectName(gridName);
    grid->verticalHeader()->setDefaultSectionSize(24);
    QFont font(u"Segoe UI"_s);
    font.setPixelSize(16);
    grid->setFont(font);
    grid->horizontalHeader()->setFont(font);
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Base, Qt::white);
    grid->setPalette(palette);
    // the name takes the room the other columns leave
    grid->setStretchColumn(1);
    auto *layout = new QVBoxLayout(*page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
    pages->setTabToolTip(pages->addTab(*page, u"Lista"_s), u"Lista"_s);
    return grid;
}

// Makes the tab widget without pages; the caller adds them in the order of the view numbers.
QTabWidget *makePages(QGroupBox *group, const QString &name)
{
    auto *pages = new QTabWidget(group);
    pages->setObjectName(name);
    pages->setTabPosition(QTabWidget::South);
    pages->setDocumentMode(true);
    // the three views' tabs share the narrow categories box: little padding,
    // and a name that still does not fit is elided with its tooltip; as high
    // as a finger needs
    pages->tabBar()->setStyleSheet(u"QTabBar::tab { height: %1px; padding: 0px 3px; }"_s.arg(MenuPanel::kTabHeight));
    QFont small = pages->tabBar()->font();
    small.setPixelSize(11);
    pages->tabBar()->setFont(small);
    // Without scroll buttons the tabs have to share the width of the bar, which is what makes the
    // eliding below take effect.
    pages->tabBar()->setUsesScrollButtons(false);
    pages->tabBar()->setElideMode(Qt::ElideRight);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(pages);
    return pages;
}

// A label of a control: no auto-size, word wrap, clicks go to the control.
QLabel *addLabel(MenuControl *control, const QString &name, const QString &text, const QRect &geometry,
                 Qt::Alignment alignment, const QFont &font)
{
    auto *label = new QLabel(control);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    label->setFont(font);
    label->setGeometry(geometry);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    setFittedText(label, text);
    return label;
}

// A card's picture, decoded when the label is first painted: of a category
// of hundreds of articles only the cards on screen decode theirs. A label
// whose picture cannot be decoded shows nothing, as a card without one.
class PictureLabel final : public QLabel
{
public:
    PictureLabel(const MenuBrowser::Picture &picture, QWidget *parent) : QLabel(parent), m_picture(picture) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (m_picture.isStored()) {
            const QImage image = m_picture.image();
            // Dropping the picture before setPixmap makes the decoding a single attempt: setPixmap
            // asks for another paint, which then finds nothing stored and just draws the label. A
            // picture that failed to decode is dropped too, so later paints do not try again.
            m_picture = {};
            if (!image.isNull())
                setPixmap(QPixmap::fromImage(image));
        }
        QLabel::paintEvent(event);
    }

private:
    // Held from construction to the first paint, empty afterwards.
    MenuBrowser::Picture m_picture;
};

QLabel *addPicture(MenuControl *control, const QString &name, const MenuBrowser::Picture &picture,
                   const QRect &geometry)
{
    auto *image = new PictureLabel(picture, control);
    image->setObjectName(name);
    image->setAlignment(Qt::AlignCenter);
    image->setGeometry(geometry);
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    return image;
}

QTableWidgetItem *cell(const QString &text)
{
    return new QTableWidgetItem(text);
}

// A name in the column that takes the room left: whole in its tooltip.
QTableWidgetItem *nameCell(const QString &text)
{
    auto *item = cell(text);
    item->setToolTip(text);
    return item;
}

// The fonts shared by the cards and tiles, so that building hundreds of controls does not make a
// set for each.
struct Fonts
{
    QFont categoryCaption; // size 10
    QFont articleCaption;  // 16 pixels
    QFont price;           // bold, 18 pixels
    QFont tileCaption;     // "Segoe UI", 16 pixels
};

const Fonts &fonts(const QFont &base)
{
    // Made at the first call from the base passed then; later calls return the same fonts whatever
    // base they pass.
    static const Fonts f = [&base] {
        Fonts made{base, base, base, QFont(u"Segoe UI"_s)};
        made.categoryCaption.setPointSize(10);
        made.articleCaption.setPixelSize(16);
        made.price.setPixelSize(18);
        made.price.setBold(true);
        made.tileCaption.setPixelSize(16);
        return made;
    }();
    return f;
}

// A category control carries the category's id, description and colour.
void carryCategory(QObject *control, const MenuBrowser::Category &category)
{
    // onClickCategory reads the description and colour back from these properties, so a click
    // needs no search in m_categories.
    control->setProperty("tag", category.id);
    control->setProperty("description", category.description);
    control->setProperty("colour", category.colour);
}

// A build that keeps the rows still leaves no row of a list chosen, as
// filling the list again would.
void unchooseRow(QTableWidget *grid)
{
    grid->setCurrentItem(nullptr);
    grid->clearSelection();
}

// Builds a flow panel's controls out of sight: children of a hidden parent
// show with it, one layout pass instead of one per control.
class HiddenWhileBuilding final
{
public:
    // isHidden, not isVisible: a panel on a tab that is not in front is invisible without being
    // hidden itself, and the destructor must show it again or its tab would stay empty. The state
    // is read before hide() changes it.
    explicit HiddenWhileBuilding(QWidget *flow) : m_flow(flow), m_wasHidden(flow->isHidden()) { m_flow->hide(); }
    ~HiddenWhileBuilding()
    {
        if (!m_wasHidden)
            m_flow->show();
    }
    Q_DISABLE_COPY_MOVE(HiddenWhileBuilding)

private:
    QWidget *m_flow;
    bool m_wasHidden;
};

// Makes the controls of a flow view of count rows, all of one size, that
// are not made yet and come into view (add(row) makes one), and keeps room
// for the others.
void makeControls(QWidget *flow, QSize size, qsizetype count, const std::function<void(qsizetype)> &add)
{
    // Rows are made strictly in order, so the number of controls in the layout is also the next
    // row to make. That holds as long as add(row) puts exactly one control into the layout and a
    // new list of rows starts from a cleared layout.
    const QScrollArea *box = boxOf(flow);
    // At least one column, also while the viewport is narrower than a control; this keeps the row
    // estimate below from becoming zero.
    const int columns = std::max(1, box->viewport()->width() / size.width());
    const int bottom = box->verticalScrollBar()->value() + 2 * box->viewport()->height();
    // With a viewport of 620 x 480 and article cards of 90 x 138 there are 6 columns. At the top,
    // bottom is 960, which gives 7 rows or 42 cards, raised to 60. Scrolled to 1000, bottom is
    // 1960, which gives 15 rows or 90 cards. A category of 40 articles stops at 40 in both cases.
    const qsizetype wanted = std::min(count, std::max(wholeView, qsizetype(bottom / size.height() + 1) * columns));
    FlowLayout *layout = flowOf(flow);
    const qsizetype made = layout->count();
    // Scrolling back up or shrinking removes nothing, and most calls from the scroll bar end here,
    // before the panel is hidden and laid out again.
    if (wanted <= made)
        return;
    const HiddenWhileBuilding building(flow);
    for (qsizetype row = made; row < wanted; ++row)
        add(row);
    // The rows still missing are announced to the layout, such as 410 after 90 of 500, so that the
    // scroll range covers them and the waiter can scroll far enough to have them made.
    layout->setToCome(int(count - wanted), size);
}

} // namespace

MenuControl::MenuControl(Look look, quint16 tag, QWidget *parent) : QFrame(parent), m_look(look), m_tag(tag)
{
    // The tag is also a dynamic property, under the same name that the labels inside a control
    // carry.
    setProperty("tag", tag);
}

// Name, size and font must be set before the call: the label takes its object name from the
// control at the first call and its geometry and font at each one. A tile of 70 x 70 leaves 64 x
// 64 for the caption. Later calls reuse the label.
void MenuControl::setCaption(const QString &caption)
{
    m_caption = caption;
    if (!m_captionLabel) {
        m_captionLabel = new QLabel(this);
        m_captionLabel->setObjectName(objectName() + u"Caption"_s);
        m_captionLabel->setWordWrap(true);
        m_captionLabel->setAlignment(Qt::AlignCenter);
        m_captionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_captionLabel->setGeometry(rect().adjusted(3, 3, -3, -3));
    m_captionLabel->setFont(font());
    setFittedText(m_captionLabel, caption);
}

void MenuControl::setBackground(const QColor &colour)
{
    // An invalid colour leaves the control with the background it has.
    if (!colour.isValid())
        return;
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
    // paintEvent draws just the frame, so the Window colour shows only if Qt fills the background
    // first.
    setAutoFillBackground(true);
}

void MenuControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect r = rect();
    if (m_look == Look::Card) {
        painter.setPen(bevelColour);
        // A one pixel pen draws the right and bottom edges one pixel beyond the rectangle, so it
        // is shrunk by one to keep them inside the control.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        return;
    }
    // outer bevel lowered, inner raised, then the caption in what is left
    qDrawShadePanel(&painter, r, palette(), true, 1);
    qDrawShadePanel(&painter, r.adjusted(1, 1, -1, -1), palette(), false, 1);
}

// Starts a possible click and the hold timer. Whichever of the timer and the release comes first
// clears m_pressed, so one press gives a click or a hold but not both.
void MenuControl::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
    if (!m_pressed)
        return;
    // Made at the first left press, so controls that are not touched carry no timer.
    if (!m_hold) {
        m_hold = new QTimer(this);
        m_hold->setSingleShot(true);
        m_hold->setInterval(kHoldMs);
        connect(m_hold, &QTimer::timeout, this, [this] {
            // Pressing another button during the hold clears m_pressed but leaves the timer
            // running; its timeout then does nothing.
            if (!m_pressed)
                return;
            m_pressed = false; // the release is not a click
            emit held(this);
        });
    }
    m_hold->start();
}

void MenuControl::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the control that took the press, even when the pointer has left it.
    // Sliding off before letting go therefore cancels the click.
    const bool inside = rect().contains(event->position().toPoint());
    const bool click = m_pressed && event->button() == Qt::LeftButton && inside;
    // The state is reset and the timer stopped before any signal goes out, so a slot that opens a
    // dialog cannot be followed by a late hold from the same press.
    m_pressed = false;
    if (m_hold)
        m_hold->stop();
    event->accept();
    if (click)
        emit clicked(this);
    else if (event->button() == Qt::RightButton && inside)
        emit held(this);
}

MenuPanel::MenuPanel(Database &db, QWidget *parent) : QWidget(parent), m_db(db)
{
    setObjectName(u"MenuPanel"_s);

    GbCategoriesMenu = new QGroupBox(u"Categorías"_s, this);
    GbCategoriesMenu->setObjectName(u"GbCategoriesMenu"_s);
    GbCategoriesMenu->setFixedWidth(151);
    PcCategoriesMenu = makePages(GbCategoriesMenu, u"PcCategoriesMenu"_s);
    FpCategoriesImages = addFlowPage(PcCategoriesMenu, u"TabCategoriesImages"_s, u"FpCategoriesImages"_s, u"Imagenes"_s,
                                     &TabCategoriesImages);
    SgCategoriesList = addListPage(PcCategoriesMenu, u"TabCategoriesList"_s, u"SgCategoriesList"_s,
                                   {{u"id"_s}, {u"Categoría"_s}, {u"color"_s}}, &TabCategoriesList);
    FpCategoriesTiles = addFlowPage(PcCategoriesMenu, u"TabCategoriesTiles"_s, u"FpCategoriesTiles"_s, u"Mosaicos"_s,
                                    &TabCategoriesTiles);
    // the id and colour columns are carried, not shown
    SgCategoriesList->setColumnHidden(0, true);
    SgCategoriesList->setColumnHidden(2, true);

    GbArticlesMenu = new QGroupBox(this);
    GbArticlesMenu->setObjectName(u"GbArticlesMenu"_s);
    PcArticlesMenu = makePages(GbArticlesMenu, u"PcArticlesMenu"_s);
    FpArticlesImages =
        addFlowPage(PcArticlesMenu, u"TabArticlesImages"_s, u"FpArticlesImages"_s, u"Imagenes"_s, &TabArticlesImages);
    SgArticlesList = addListPage(PcArticlesMenu, u"TabArticlesList"_s, u"SgArticlesList"_s,
                                 {{u"id"_s}, {u"Artículo"_s}, {u"Precio"_s, Grid::Kind::Number}}, &TabArticlesList);
    FpArticlesTiles =
        addFlowPage(PcArticlesMenu, u"TabArticlesTiles"_s, u"FpArticlesTiles"_s, u"Mosaicos"_s, &TabArticlesTiles);
    SgArticlesList->setColumnHidden(0, true);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(GbCategoriesMenu);
    layout->addWidget(GbArticlesMenu, 1);

    // the flow views make more controls as they are scrolled or grow
    for (int view : {0, 2}) {
        // view is captured by value because the connections outlive the loop. Both functions
        // return at once for a view that is not built or has enough controls, so they may run at
        // every scroll step.
        const auto categories = [this, view] { makeCategoryControls(view); };
        const auto articles = [this, view] { makeArticleControls(view); };
        QScrollArea *categoriesBox = boxOf(view == 0 ? FpCategoriesImages : FpCategoriesTiles);
        QScrollArea *articlesBox = boxOf(view == 0 ? FpArticlesImages : FpArticlesTiles);
        connect(categoriesBox->verticalScrollBar(), &QScrollBar::valueChanged, this, categories);
        connect(articlesBox->verticalScrollBar(), &QScrollBar::valueChanged, this, articles);
        // The viewport is watched, not the scroll area, because makeControls measures the
        // viewport; each watcher belongs to the viewport it watches.
        new ResizeWatcher(categoriesBox->viewport(), categories);
        new ResizeWatcher(articlesBox->viewport(), articles);
    }

    // Connected after the pages exist: adding the first tab already changes the current index,
    // which would otherwise run the handlers on a half-made panel.
    connect(PcCategoriesMenu, &QTabWidget::currentChanged, this, &MenuPanel::PcCategoriesMenuChange);
    connect(PcArticlesMenu, &QTabWidget::currentChanged, this, &MenuPanel::PcArticlesMenuChange);
    connect(SgCategoriesList, &QTableWidget::cellClicked, this, &MenuPanel::SgCategoriesListClick);
    connect(SgArticlesList, &QTableWidget::cellClicked, this, &MenuPanel::SgArticlesListClick);
    // the list's secondary button: the row's item dialog
    SgArticlesList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SgArticlesList, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // For a scroll area the position comes in viewport coordinates, as rowAt expects. Below
        // the last row rowAt gives -1, item() gives null and ok stays false, so nothing is held.
        const QTableWidgetItem *idItem = SgArticlesList->item(SgArticlesList->rowAt(at.y()), 0);
        bool ok = false;
        const uint id = idItem ? idItem->text().toUInt(&ok) : 0;
        if (ok && id <= 0xFFFF)
            onHoldArticle(quint16(id));
    });
}

// Until a station other than 0 is set, changing tabs builds views but stores nothing.
void MenuPanel::setStation(quint16 idPc)
{
    m_idPc = idPc;
}

// Restores the stored tabs. Signals are blocked so that this does not write the same views back to
// the database; as the change handlers then do not run, the two current views are built here.
// Indexes outside 0 to 2 are clamped, so 7 becomes 2.
void MenuPanel::applyViews(const MenuBrowser::Views &views)
{
    const QSignalBlocker blockCategories(PcCategoriesMenu);
    const QSignalBlocker blockArticles(PcArticlesMenu);
    PcCategoriesMenu->setCurrentIndex(std::clamp(views.categories, 0, 2));
    PcArticlesMenu->setCurrentIndex(std::clamp(views.articles, 0, 2));
    buildCategoriesView(PcCategoriesMenu->currentIndex());
    buildArticlesView(PcArticlesMenu->currentIndex());
}

MenuBrowser::Views MenuPanel::views() const
{
    return {PcCategoriesMenu->currentIndex(), PcArticlesMenu->currentIndex()};
}

void MenuPanel::PcCategoriesMenuChange(int index)
{
    buildCategoriesView(index);
    // QTabWidget reports -1 when it has no current page; that is neither built nor stored.
    if (m_idPc != 0 && index >= 0)
        MenuBrowser::storeCategoriesView(m_db, m_idPc, index);
}

void MenuPanel::PcArticlesMenuChange(int index)
{
    buildArticlesView(index);
    if (m_idPc != 0 && index >= 0)
        MenuBrowser::storeArticlesView(m_db, m_idPc, index);
}

// Empties the views, the rows and the built flags together; a flag left set would keep its view
// empty after the next read. The chosen category is not touched, so a rebuild can return to it.
void MenuPanel::cleanCategoriesMenu()
{
    flowOf(FpCategoriesImages)->clear();
    SgCategoriesList->setRowCount(0);
    flowOf(FpCategoriesTiles)->clear();
    m_categories.clear();
    m_categoriesRead = false;
    m_categoryViewsBuilt = {};
}

void MenuPanel::cleanArticlesMenu()
{
    m_db.log().append(u"_cleanArticlesMenu() <--------------------"_s);
    flowOf(FpArticlesImages)->clear();
    SgArticlesList->setRowCount(0);
    flowOf(FpArticlesTiles)->clear();
    m_articles.clear();
    m_articlesRead = false;
    m_articleViewsBuilt = {};
}

void MenuPanel::buildCategories()
{
    const QList<MenuBrowser::Category> categories = MenuBrowser::loadCategories(m_db);
    // m_categoriesRead tells an empty menu that was read from one not read yet, as both have an
    // empty m_categories. The comparison includes the picture stamps, so a replaced picture alone
    // also rebuilds the views.
    if (m_categoriesRead && categories == m_categories) {
        unchooseRow(SgCategoriesList);
    } else {
        // Cleaning comes before the assignment because it clears m_categories and the read flag.
        cleanCategoriesMenu();
        m_categories = categories;
        m_categoriesRead = true;
    }
    buildCategoriesView(PcCategoriesMenu->currentIndex());
    emit statusText(2, QString::number(categories.size()) + u' ' + Formats::plural(u"categoria"_s, categories.size()));

    // With no categories the articles side is emptied too, and the return keeps first() below from
    // being called on an empty list.
    if (categories.isEmpty()) {
        GbArticlesMenu->setTitle(QString());
        cleanArticlesMenu();
        return;
    }
    // The chosen category may have become unavailable since it was chosen; 0 means no choice, and
    // the first category by description is then selected instead.
    if (m_idCategorySelected != 0 && !MenuBrowser::isCategoryAvailable(m_db, m_idCategorySelected))
        m_idCategorySelected = 0;
    if (m_idCategorySelected != 0) {
        buildArticles(m_idCategorySelected);
    } else {
        const MenuBrowser::Category &first = categories.first();
        selectCategory(first.id, first.description, first.colour);
    }
}

void MenuPanel::buildCategoriesView(int view)
{
    if (view < 0 || view > 2 || m_categoryViewsBuilt[view])
        return;
    // Set before the controls are made, because makeCategoryControls does nothing for a view whose
    // flag is clear.
    m_categoryViewsBuilt[view] = true;
    if (view == 1) {
        SgCategoriesList->setRowCount(int(m_categories.size()));
        for (qsizetype row = 0; row < m_categories.size(); ++row) {
            const MenuBrowser::Category &category = m_categories.at(row);
            SgCategoriesList->setItem(int(row), 0, cell(QString::number(category.id)));
            SgCategoriesList->setItem(int(row), 1, nameCell(category.description));
            SgCategoriesList->setItem(int(row), 2, cell(category.colour));
        }
        return;
    }
    makeCategoryControls(view);
}

// Takes view 0 or 2. Scrolling and resizing call it at any time, also before the first read or for
// a tab not opened since the last one; the flag keeps those calls from making controls.
void MenuPanel::makeCategoryControls(int view)
{
    if (!m_categoryViewsBuilt[view])
        return;
    if (view == 0)
        makeControls(FpCategoriesImages, categoryCardSize, m_categories.size(),
                     [this](qsizetype row) { addCategoryCard(m_categories.at(row)); });
    else
        makeControls(FpCategoriesTiles, tileSize, m_categories.size(),
                     [this](qsizetype row) { addCategoryTile(m_categories.at(row)); });
}

void MenuPanel::addCategoryCard(const MenuBrowser::Category &category)
{
    const QString id = QString::number(category.id);
    const Fonts &f = fonts(font());
    auto *card = new MenuControl(MenuControl::Look::Card, category.id, FpCategoriesImages);
    card->setObjectName(u"PnCategory"_s + id);
    card->setFixedSize(categoryCardSize);
    carryCategory(card, category);
    carryCategory(addLabel(card, u"LbCategory"_s + id, category.description, QRect(2, 2, 86, 40), Qt::AlignCenter,
                           f.categoryCaption),
                  category);
    // Without a stored picture no label is made and its room stays empty; one that is stored but
    // cannot be decoded still gets a label.
    if (category.picture.isStored())
        carryCategory(addPicture(card, u"ImgCategory"_s + id, category.picture, QRect(2, 42, 86, 76)), category);
    connect(card, &MenuControl::clicked, this, &MenuPanel::onClickCategory);
    // This adds the one control per row that makeControls counts.
    FpCategoriesImages->layout()->addWidget(card);
}

void MenuPanel::addCategoryTile(const MenuBrowser::Category &category)
{
    auto *tile = new MenuControl(MenuControl::Look::Tile, category.id, FpCategoriesTiles);
    // Name and size come before setCaption, which reads both.
    tile->setObjectName(u"PnCategoryTile"_s + QString::number(category.id));
    tile->setFixedSize(tileSize);
    tile->setCaption(category.description);
    tile->setBackground(ColourNames::fromText(category.colour));
    carryCategory(tile, category);
    connect(tile, &MenuControl::clicked, this, &MenuPanel::onClickCategory);
    FpCategoriesTiles->layout()->addWidget(tile);
}

void MenuPanel::onClickCategory(MenuControl *control)
{
    selectCategory(control->tag(), control->property("description").toString(), control->property("colour").toString());
}

// Common end of a click on a card, a tile or a list row, and of the first choice made by
// buildCategories. The colour must be set before buildArticles, which derives the tile colour from
// it.
void MenuPanel::selectCategory(quint16 id, const QString &description, const QString &colour)
{
    m_idCategorySelected = id;
    GbArticlesMenu->setTitle(description);
    m_colourSelected = colour;
    GbArticlesMenu->setProperty("colour", colour);
    buildArticles(id);
}

void MenuPanel::SgCategoriesListClick()
{
    const int row = SgCategoriesList->currentRow();
    const QTableWidgetItem *idItem = row >= 0 ? SgCategoriesList->item(row, 0) : nullptr;
    bool ok = false;
    const uint id = idItem ? idItem->text().toUInt(&ok) : 0;
    // Ids are 16 bits wide: text such as 70000 parses but is refused here, since the cast below
    // would turn it into 4464, another category's id.
    if (!ok || id > 0xFFFF)
        return;
    const QTableWidgetItem *description = SgCategoriesList->item(row, 1);
    const QTableWidgetItem *colour = SgCategoriesList->item(row, 2);
    selectCategory(quint16(id), description ? description->text() : QString(), colour ? colour->text() : QString());
}

void MenuPanel::buildArticles(quint16 idCategory)
{
    const QList<MenuBrowser::Article> articles = MenuBrowser::loadArticles(m_db, idCategory);
    const QColor tileColour = ColourNames::fromText(m_colourSelected);
    // The tile colour counts as well as the rows because tiles are painted with it when made: a
    // category that changed colour with the same articles still needs new tiles. The category's id
    // is not compared, so two empty categories of one colour keep the same empty views.
    if (m_articlesRead && articles == m_articles && tileColour == m_articlesTileColour) {
        unchooseRow(SgArticlesList);
    } else {
        cleanArticlesMenu();
        m_articles = articles;
        m_articlesTileColour = tileColour;
        m_articlesRead = true;
    }
    buildArticlesView(PcArticlesMenu->currentIndex());
    emit statusText(3, QString::number(articles.size()) + u' ' + Formats::plural(u"articulo"_s, articles.size()));
}

void MenuPanel::buildArticlesView(int view)
{
    if (view < 0 || view > 2 || m_articleViewsBuilt[view])
        return;
    // Set first for the same reason as on the categories side: makeArticleControls checks it.
    m_articleViewsBuilt[view] = true;
    if (view == 1) {
        SgArticlesList->setRowCount(int(m_articles.size()));
        for (qsizetype row = 0; row < m_articles.size(); ++row) {
            const MenuBrowser::Article &article = m_articles.at(row);
            SgArticlesList->setItem(int(row), 0, cell(QString::number(article.id)));
            SgArticlesList->setItem(int(row), 1, nameCell(article.description));
            SgArticlesList->setItem(int(row), 2, cell(Formats::money(article.price)));
        }
        // Fitted after the rows are in, so that the widths can follow their texts.
        SgArticlesList->fitColumns();
        return;
    }
    makeArticleControls(view);
}

void MenuPanel::makeArticleControls(int view)
{
    if (!m_articleViewsBuilt[view])
        return;
    if (view == 0)
        makeControls(FpArticlesImages, articleCardSize, m_articles.size(),
                     [this](qsizetype row) { addArticleCard(m_articles.at(row)); });
    else
        makeControls(FpArticlesTiles, tileSize, m_articles.size(),
                     [this](qsizetype row) { addArticleTile(m_articles.at(row)); });
}

void MenuPanel::addArticleCard(const MenuBrowser::Article &article)
{
    const QString id = QString::number(article.id);
    const Fonts &f = fonts(font());
    // The card has its tag from the constructor; this gives the same one to the labels on it.
    const auto carry = [&article](QObject *control) { control->setProperty("tag", article.id); };
    auto *card = new MenuControl(MenuControl::Look::Card, article.id, FpArticlesImages);
    card->setObjectName(u"PnImage"_s + id);
    card->setFixedSize(articleCardSize);
    carry(addLabel(card, u"LbImageDescription"_s + id, article.description, QRect(2, 2, 86, 32), Qt::AlignCenter,
                   f.articleCaption));
    carry(addLabel(card, u"LbImagePrice"_s + id, Formats::money(article.price), QRect(2, 120, 86, 16), Qt::AlignCenter,
                   f.price));
    if (article.picture.isStored())
        carry(addPicture(card, u"ImgArticle"_s + id, article.picture, QRect(2, 34, 86, 86)));
    // The handlers take the id from the control and capture no reference to the article, whose row
    // is gone once m_articles is replaced.
    connect(card, &MenuControl::clicked, this, [this](MenuControl *c) { onClickArticle(c->tag()); });
    connect(card, &MenuControl::held, this, [this](MenuControl *c) { onHoldArticle(c->tag()); });
    FpArticlesImages->layout()->addWidget(card);
}

void MenuPanel::addArticleTile(const MenuBrowser::Article &article)
{
    const QString id = QString::number(article.id);
    const QString price = Formats::money(article.price);
    const Fonts &f = fonts(font());
    const auto carry = [&article](QObject *control) { control->setProperty("tag", article.id); };
    auto *tile = new MenuControl(MenuControl::Look::Tile, article.id, FpArticlesTiles);
    tile->setObjectName(u"PnTile"_s + id);
    tile->setFixedSize(tileSize);
    // The colour kept by buildArticles, so tiles made later by scrolling match those made at the
    // build.
    tile->setBackground(m_articlesTileColour);
    // Two labels instead of setCaption, whose label would cover the room of the price: 3 + 48 + 16
    // + 3 fills the 70 pixels of the tile.
    carry(addLabel(tile, u"LbTileDescription"_s + id, article.description, QRect(3, 3, 64, 48), Qt::AlignCenter,
                   f.tileCaption));
    carry(addLabel(tile, u"LbTilePrice"_s + id, price, QRect(3, 51, 64, 16), Qt::AlignCenter, f.price));
    connect(tile, &MenuControl::clicked, this, [this](MenuControl *c) { onClickArticle(c->tag()); });
    connect(tile, &MenuControl::held, this, [this](MenuControl *c) { onHoldArticle(c->tag()); });
    FpArticlesTiles->layout()->addWidget(tile);
}

void MenuPanel::SgArticlesListClick()
{
    const int row = SgArticlesList->currentRow();
    const QTableWidgetItem *idItem = row >= 0 ? SgArticlesList->item(row, 0) : nullptr;
    bool ok = false;
    const uint id = idItem ? idItem->text().toUInt(&ok) : 0;
    if (!ok || id > 0xFFFF)
        return;
    SgArticlesList->setProperty("tag", id);
    onClickArticle(quint16(id));
}

// The signal goes out from the event loop, after the mouse handler of the control has returned, so
// a receiver may open a dialog or rebuild the menu without running inside that handler. The id
// travels by value because the control may be gone by then.
void MenuPanel::onClickArticle(quint16 idArticle)
{
    QMetaObject::invokeMethod(
        this, [this, idArticle] { emit articleClicked(idArticle); }, Qt::QueuedConnection);
}

// Queued like a click; here the caller may also be the hold timer's slot or the list's context
// menu request.
void MenuPanel::onHoldArticle(quint16 idArticle)
{
    QMetaObject::invokeMethod(
        this, [this, idArticle] { emit articleHeld(idArticle); }, Qt::QueuedConnection);
}

#pragma once

#include "ordering/MenuBrowser.h"

#include <QColor>
#include <QFrame>
#include <QWidget>

#include <array>

class Database;
class QGroupBox;
class QLabel;
class Grid;
class QTabWidget;
class QTimer;

// A control built for one category or article: a picture card (a flat frame
// in the bevel colour) or a coloured tile (outer bevel lowered, inner
// raised). It carries the record's id as its tag; category controls also
// carry the description and the colour text. Its labels let clicks through,
// so a click anywhere on it is a click on it.
class MenuControl final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MenuControl)

public:
    enum class Look { Card, Tile };

    MenuControl(Look look, quint16 tag, QWidget *parent);

    quint16 tag() const { return m_tag; }
    Look look() const { return m_look; }
    // A tile's own caption, word-wrapped in its middle (category tiles),
    // fitted to the tile. Set the size first.
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // The tile's background; an invalid colour keeps the window's.
    void setBackground(const QColor &colour);

    // How long a press is held before it is a long press.
    static constexpr int kHoldMs = 500;

signals:
    void clicked(MenuControl *control);
    // A long press, or a click of the secondary button: the control's other
    // action (an article's item dialog). The release after it clicks nothing.
    void held(MenuControl *control);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Look m_look;
    quint16 m_tag;
    QString m_caption;
    QLabel *m_captionLabel = nullptr;
    bool m_pressed = false;
    QTimer *m_hold = nullptr;
};

// The menu of "Cuenta y menú", placed in PnMenu: the available categories on
// the left, the articles of the chosen category on the right, each side in
// three views on tabs at the bottom ("Imagenes", "Lista", "Mosaicos"). A
// build makes only the view on screen; the other two views of the side are
// built from the same rows when their tab is first shown after it. The
// images and tiles views of a long category make their controls as they come
// into view (a category of 500 articles is some 2,000 widgets per view). A
// build that reads the very rows a side shows keeps its widgets. The panel
// lives as long as the main window, so the chosen category survives table
// and section changes.
class MenuPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MenuPanel)

public:
    explicit MenuPanel(Database &db, QWidget *parent = nullptr);

    // The views' tabs, high enough for a finger.
    static constexpr int kTabHeight = 44;

    // The views are stored for this station on every tab change (0: none).
    void setStation(quint16 idPc);
    // Sets both page controls without storing.
    void applyViews(const MenuBrowser::Views &views);
    MenuBrowser::Views views() const;

    quint16 idCategorySelected() const { return m_idCategorySelected; }
    // The colour text of the chosen category, used for the article tiles.
    QString colourSelected() const { return m_colourSelected; }

    // Categories build: the category view on screen (unless the rows are
    // those it shows already), then the articles of the chosen category,
    // falling back to the first category (by description) when none is
    // chosen or the chosen one is gone or unavailable.
    void buildCategories();
    // Articles build: the article view on screen of a category, unless the
    // rows and the tiles' colour are those it shows already.
    void buildArticles(quint16 idCategory);
    void cleanArticlesMenu();
    // Category selection, as a click on any of the category's controls.
    void selectCategory(quint16 id, const QString &description, const QString &colour);
    // The list grids' clicks: they act on the current row when its id column
    // reads as a number; otherwise (only the header) nothing happens.
    void SgCategoriesListClick();
    void SgArticlesListClick();

    QGroupBox *GbCategoriesMenu = nullptr;
    QTabWidget *PcCategoriesMenu = nullptr;
    QWidget *TabCategoriesImages = nullptr;
    QWidget *TabCategoriesList = nullptr;
    QWidget *TabCategoriesTiles = nullptr;
    QWidget *FpCategoriesImages = nullptr;
    Grid *SgCategoriesList = nullptr;
    QWidget *FpCategoriesTiles = nullptr;

    QGroupBox *GbArticlesMenu = nullptr;
    QTabWidget *PcArticlesMenu = nullptr;
    QWidget *TabArticlesImages = nullptr;
    QWidget *TabArticlesList = nullptr;
    QWidget *TabArticlesTiles = nullptr;
    QWidget *FpArticlesImages = nullptr;
    Grid *SgArticlesList = nullptr;
    QWidget *FpArticlesTiles = nullptr;

signals:
    // onClickArticle's cue: emitted once the click's own event has returned,
    // so that a modal dialog opened by the receiver, or a rebuild of the
    // menu, never runs inside the clicked control's handler.
    void articleClicked(quint16 idArticle);
    // The article's other action (a long press, the secondary button): the
    // item dialog, whatever one tap does. Emitted as articleClicked is.
    void articleHeld(quint16 idArticle);
    // Status bar texts: panel 2 "N categoria(s)", panel 3 "N articulo(s)".
    void statusText(int panel, const QString &text);

private:
    void PcCategoriesMenuChange(int index);
    void PcArticlesMenuChange(int index);
    void onClickCategory(MenuControl *control);
    void onClickArticle(quint16 idArticle);
    void onHoldArticle(quint16 idArticle);
    void cleanCategoriesMenu();
    // Builds a view (0 "Imagenes", 1 "Lista", 2 "Mosaicos") of the rows of
    // the side's last build, unless it holds them already.
    void buildCategoriesView(int view);
    void buildArticlesView(int view);
    // A built flow view (0 or 2) makes the controls that come into view.
    void makeCategoryControls(int view);
    void makeArticleControls(int view);
    void addCategoryCard(const MenuBrowser::Category &category);
    void addCategoryTile(const MenuBrowser::Category &category);
    void addArticleCard(const MenuBrowser::Article &article);
    void addArticleTile(const MenuBrowser::Article &article);

    Database &m_db;
    quint16 m_idPc = 0;
    quint16 m_idCategorySelected = 0;
    QString m_colourSelected;
    // The rows each side shows (...Read: rows were read since the side was
    // last emptied), the article tiles' colour, and which of the side's views
    // hold them. Choosing a table builds the menu again, mostly of the very
    // rows it shows.
    QList<MenuBrowser::Category> m_categories;
    bool m_categoriesRead = false;
    QList<MenuBrowser::Article> m_articles;
    bool m_articlesRead = false;
    QColor m_articlesTileColour;
    std::array<bool, 3> m_categoryViewsBuilt{};
    std::array<bool, 3> m_articleViewsBuilt{};
};

/*
 * Fills a table with strings and paints its cells through a delegate that asks the grid for each
 * column's kind and picture. The constructor fixes the kinds by column index; setRows() then
 * stores text, or a boolean's string under Qt::UserRole, and ends by fitting the columns.
 * Measuring and painting share kMargin, so a width from fittedWidth() leaves the delegate room for
 * the widest text. The stretch column is skipped by the fitting, and the header sizes it.
 */
#include "widgets/Grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QSet>
#include <QStyledItemDelegate>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A tick in a box, the default picture of a boolean column.
QPixmap checkPicture()
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(QColor(0x10, 0x80, 0x10), 2));
    p.drawPolyline(QPolygonF{{4, 8}, {7, 11}, {12, 4}});
    return picture;
}

// Draws a cell by the grid rules: the selection and background as the style
// draws them, then the text (elided if it must) inside the 4-pixel margins,
// or a boolean's picture centred.
class GridDelegate final : public QStyledItemDelegate
{
public:
    explicit GridDelegate(Grid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // With the text emptied the style paints background and selection but no words, which
        // would otherwise appear twice, under the delegate's own.
        opt.text.clear();
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const Grid::Kind kind = m_grid->kind(index.column());
        if (kind == Grid::Kind::Boolean) {
            // Stepping back 7 centres a 16-pixel picture: in a 20 × 20 cell at 0 the integer
            // centre is 9, so it starts at 2 and ends at 17, two pixels free on each side.
            // Anything but the exact "True" draws nothing.
            if (index.data(Qt::UserRole).toString() == u"True"_s)
                painter->drawPixmap(option.rect.center() - QPoint(7, 7), m_grid->picture(index.column()));
            return;
        }
        const QRect room = option.rect.adjusted(Grid::kMargin, 0, -Grid::kMargin, 0);
        const Qt::Alignment alignment = (kind == Grid::Kind::Number    ? Qt::AlignRight
                                         : kind == Grid::Kind::Centred ? Qt::AlignHCenter
                                                                       : Qt::AlignLeft) |
                                        Qt::AlignVCenter;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(
            opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(room, int(alignment), opt.fontMetrics.elidedText(text, Qt::ElideRight, room.width()));
        painter->restore();
    }

private:
    Grid *m_grid;
};

} // namespace

Grid::Grid(const QList<Column> &columns, QWidget *parent) : QTableWidget(0, int(columns.size()), parent)
{
    QStringList captions;
    for (const Column &column : columns) {
        captions.append(column.caption);
        m_kinds.append(column.kind);
    }
    setHorizontalHeaderLabels(captions);
    // The header items exist once the labels are set, so this loop has to follow them.
    for (int c = 0; c < columns.size(); ++c)
        if (m_kinds.at(c) == Kind::Number)
            horizontalHeaderItem(c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // setItemDelegate() takes no ownership; the grid frees the delegate as its parent.
    setItemDelegate(new GridDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    // Lets a narrow fitted width stand, where the style's own minimum could widen a short column.
    horizontalHeader()->setMinimumSectionSize(0);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
}

void Grid::setPicture(int column, const QPixmap &picture)
{
    m_pictures.insert(column, picture);
}

QPixmap Grid::picture(int column) const
{
    // Painted at the first call and shared by all grids; a QPixmap needs the application object to
    // exist by then.
    static const QPixmap check = checkPicture();
    return m_pictures.value(column, check);
}

// The tooltips for this column are written while setRows() builds the cells, so choose the column
// before filling the grid.
void Grid::setStretchColumn(int column)
{
    // The former column goes back to Interactive, because a section in Stretch mode does not obey
    // setColumnWidth().
    if (m_stretch >= 0)
        horizontalHeader()->setSectionResizeMode(m_stretch, QHeaderView::Interactive);
    m_stretch = column;
    if (m_stretch >= 0) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        horizontalHeader()->setSectionResizeMode(m_stretch, QHeaderView::Stretch);
    }
}

void Grid::setRows(const QList<QStringList> &rows)
{
    clearContents();
    setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList &cells = rows.at(r);
        // A row shorter than the column count is padded: cells.value(c) yields an empty string
        // past its end.
        for (int c = 0; c < columnCount(); ++c) {
            auto *cell = new QTableWidgetItem;
            if (m_kinds.value(c) == Kind::Boolean)
                cell->setData(Qt::UserRole, cells.value(c));
            else
                cell->setText(cells.value(c));
            // what the room-taking column cannot show whole, its tooltip does
            if (c == m_stretch)
                cell->setToolTip(cells.value(c));
            if (m_kinds.value(c) == Kind::Number)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            else if (m_kinds.value(c) == Kind::Centred)
                cell->setTextAlignment(Qt::AlignCenter);
            setItem(r, c, cell);
        }
    }
    // Comes last because the widths are measured from the items just set.
    fitColumns();
}

// Takes the wider of caption and cells, then adds the margins and the grid line: a widest text of
// 41.3 pixels gives 42 + 8 + 1 = 51 with the grid shown. A boolean column counts 16 pixels for its
// picture, so at least 25.
int Grid::fittedWidth(int column) const
{
    // texts are laid out in fractions of a pixel: round up, or the widest
    // would be elided by the fraction
    const QFontMetricsF metrics(font());
    const QTableWidgetItem *header = horizontalHeaderItem(column);
    qreal widest = header ? QFontMetricsF(horizontalHeader()->font()).horizontalAdvance(header->text()) : 0;
    if (m_kinds.value(column) == Kind::Boolean) {
        widest = qMax(widest, 16.0);
    } else {
        // a text repeated down the column (a category, a yes) is measured once
        QSet<QString> measured;
        for (int r = 0; r < rowCount(); ++r)
            if (const QTableWidgetItem *cell = item(r, column)) {
                const QString text = cell->text();
                if (!measured.contains(text)) {
                    measured.insert(text);
                    widest = qMax(widest, metrics.horizontalAdvance(text));
                }
            }
    }
    // a cell's room is its column less the grid line
    return int(std::ceil(widest)) + 2 * kMargin + (showGrid() ? 1 : 0);
}

void Grid::fitColumns()
{
    for (int c = 0; c < columnCount(); ++c) {
        // A hidden column keeps its old width, so fit again after showing one.
        if (isColumnHidden(c) || c == m_stretch)
            continue;
        setColumnWidth(c, fittedWidth(c));
    }
}

/*
 * Shows a model's rows in a table whose columns widen as rows arrive. The cells are painted by a
 * delegate that asks the grid for each row's colour and each column's mark. Setting a model drops
 * the old measurements and ties the model's resets and insertions to fitColumns, which measures
 * only the rows added since its last pass. Mark columns are left out of the text measuring, so
 * they need to be registered before the model is set.
 */
#include "widgets/PagedGrid.h"

#include "widgets/Grid.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cmath>

namespace {

class PagedGridDelegate final : public QStyledItemDelegate
{
public:
    explicit PagedGridDelegate(PagedGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QColor colour = m_grid->rowColour(index, selected);
        // An invalid colour means the grid has no rule for this row, so the style paints the cell,
        // selection highlight included.
        if (!colour.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->fillRect(option.rect, colour);
        const int column = index.column();
        if (m_grid->isMarkColumn(column)) {
            // The offset centres a 16 pixel picture: in a rectangle 22 pixels high from 0,
            // center() is 10, so the picture covers 3 to 18 with 3 pixels free on both sides.
            if (index.data(m_grid->markRole(column)).toBool())
                painter->drawPixmap(option.rect.center() - QPoint(7, 7), m_grid->markPicture(column));
            return;
        }
        const QRect room = option.rect.adjusted(Grid::kMargin, 0, -Grid::kMargin, 0);
        // A model that gives no alignment yields 0 here, which drawText below replaces with left
        // and vertically centred.
        const int alignment = index.data(Qt::TextAlignmentRole).toInt();
        painter->save();
        painter->setFont(option.font);
        painter->setPen(Qt::black);
        painter->drawText(room, alignment ? alignment : int(Qt::AlignLeft | Qt::AlignVCenter),
                          option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, room.width()));
        painter->restore();
    }

private:
    PagedGrid *m_grid;
};

} // namespace

PagedGrid::PagedGrid(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setHighlightSections(false);
    // The view does not take ownership of a delegate; the grid is also its parent, which deletes
    // it.
    setItemDelegate(new PagedGridDelegate(this));
}

void PagedGrid::setMarkColumn(int column, int role, const QPixmap &picture)
{
    m_marks.insert(column, {role, picture});
}

QColor PagedGrid::rowColour(const QModelIndex &index, bool selected) const
{
    return m_colour ? m_colour(index, selected) : QColor();
}

void PagedGrid::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    m_widths.clear();
    m_measured = 0;
    // After a reset the widths start again from the captions, so columns can shrink; after an
    // insertion they can only grow.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        m_widths.clear();
        m_measured = 0;
        fitColumns();
    });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { fitColumns(); });
    fitColumns();
}

void PagedGrid::fitColumns()
{
    const QAbstractItemModel *rows = model();
    if (!rows)
        return;
    const int columns = rows->columnCount();
    const QFontMetricsF cells(font());
    const QFontMetricsF captions(horizontalHeader()->font());
    // texts are laid out in fractions of a pixel: round up, or the widest
    // would be elided by the fraction; + 1 for the grid line
    auto width = [](qreal text) { return int(std::ceil(text)) + 2 * Grid::kMargin + 1; };
    // A count that differs from the model's means the captions are still to be measured: first
    // call, reset, or columns changed.
    if (m_widths.size() != columns) {
        m_widths.clear();
        m_measured = 0;
        for (int column = 0; column < columns; ++column) {
            const qreal caption = captions.horizontalAdvance(rows->headerData(column, Qt::Horizontal).toString());
            // A mark column gets room for its picture even under a short caption: with a margin of
            // 4, a caption of 10.2 pixels counts as 16 and gives 16 + 8 + 1 = 25.
            m_widths.append(width(isMarkColumn(column) ? std::max<qreal>(caption, 16) : caption));
        }
    }
    const int count = rows->rowCount();
    // Relies on new rows being appended: with 100 rows measured and 50 more fetched, only rows 100
    // to 149 are read.
    for (int row = m_measured; row < count; ++row)
        for (int column = 0; column < columns; ++column)
            if (!isMarkColumn(column))
                m_widths[column] = std::max(m_widths[column],
                                            width(cells.horizontalAdvance(rows->index(row, column).data().toString())));
    m_measured = count;
    for (int column = 0; column < columns; ++column)
        setColumnWidth(column, m_widths.at(column));
}

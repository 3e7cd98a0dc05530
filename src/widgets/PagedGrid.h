#pragma once

#include <QColor>
#include <QSet>
#include <QTableView>

#include <functional>

// The grid of a model that fetches its rows a page at a time (a history of
// years): whole rows selected, read only, and every column as wide as its
// widest text so far (its caption's included) plus 8 pixels, measured only on
// the rows each page brings. Rows are painted by the program's rules: text 4
// pixels in from the side the model aligns it to, black on the colour the
// painter gives for the row, and the mark columns a 16 × 16 picture instead
// of text where the model says so.
class PagedGrid final : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PagedGrid)

public:
    explicit PagedGrid(QWidget *parent = nullptr);

    // The colour of a row's cells, selected or not (none: the style's own).
    using RowColour = std::function<QColor(const QModelIndex &index, bool selected)>;
    void setRowColour(RowColour colour) { m_colour = std::move(colour); }
    // A column that shows the picture where the model's data for role is
    // true, and never text.
    void setMarkColumn(int column, int role, const QPixmap &picture);

    void setModel(QAbstractItemModel *model) override;
    // Widens the columns for the rows not measured yet.
    void fitColumns();

    // Used by the painting of the cells.
    QColor rowColour(const QModelIndex &index, bool selected) const;
    bool isMarkColumn(int column) const { return m_marks.contains(column); }
    int markRole(int column) const { return m_marks.value(column).role; }
    QPixmap markPicture(int column) const { return m_marks.value(column).picture; }

private:
    struct Mark
    {
        int role = 0;
        QPixmap picture;
    };
    RowColour m_colour;
    QHash<int, Mark> m_marks;
    QList<int> m_widths;
    int m_measured = 0;
};

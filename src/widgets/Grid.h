#pragma once

#include <QPixmap>
#include <QTableWidget>

// A string grid filled by code, drawn by the grid rules every window of the
// program keeps: every column as wide as its widest text (its caption's
// included) plus 8 pixels, text 4 pixels in from the left, numbers
// right-aligned 4 pixels in from the right, and a boolean column as a 16 × 16
// picture for true (the cell keeps "True" or "False" as its data, never as
// text). One column may instead take the room the others leave, eliding
// what does not fit, so the other columns stay in view.
class Grid final : public QTableWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Grid)

public:
    // Centred: a number centred in its cell (a request's quantities).
    enum class Kind { Text, Number, Centred, Boolean };
    struct Column
    {
        QString caption;
        Kind kind = Kind::Text;
    };

    // The margin inside every cell, on each side.
    static constexpr int kMargin = 4;

    explicit Grid(const QList<Column> &columns, QWidget *parent = nullptr);

    Kind kind(int column) const { return m_kinds.value(column); }
    // A boolean column's picture for true (a check mark unless set).
    void setPicture(int column, const QPixmap &picture);
    QPixmap picture(int column) const;
    // The column that takes the room left (-1: none).
    void setStretchColumn(int column);
    int stretchColumn() const { return m_stretch; }

    // Replaces every row; a boolean cell is "True" or "False". Then fits the
    // columns to what they hold.
    void setRows(const QList<QStringList> &rows);
    // Every visible column as wide as its widest text + 8 (the stretching
    // column at least that, when there is room).
    void fitColumns();
    // The width fitColumns gives a column.
    int fittedWidth(int column) const;

private:
    QList<Kind> m_kinds;
    QHash<int, QPixmap> m_pictures;
    int m_stretch = -1;
};

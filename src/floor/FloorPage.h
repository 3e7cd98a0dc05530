#pragma once

#include "data/EditAction.h"
#include "floor/FloorPlan.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

class QMimeData;
class QToolButton;

// One table of the floor: an 80 × 80 panel at the table's place. It is
// clicked to take the table, or dragged while the floor is being rearranged.
class TablePanel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TablePanel)

public:
    static constexpr int side = 80;

    TablePanel(const TTable &table, bool showAssignedUsers, QWidget *parent);

    // The table's id.
    quint16 tag() const { return m_id; }
    bool isFree() const { return m_isFree; }
    // While rearranging: no colour, the size-all cursor, and a press-and-move drags.
    void setPositioning(bool positioning);
    bool isAutomaticDrag() const { return m_positioning; }

signals:
    void clicked(TablePanel *panel);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;

private:
    void paintBackground(bool coloured);

    quint16 m_id = 0;
    bool m_isFree = false;
    bool m_positioning = false;
    QPoint m_pressedAt;
    bool m_pressed = false;
};

// TabTablesFisical: the floor page with its table panels, the label shown
// when there is no table, and the toolbar administrators use to rearrange it.
class FloorPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FloorPage)

public:
    explicit FloorPage(QWidget *parent = nullptr);

    QWidget *PnButtonsTablesFisical = nullptr;
    QLabel *LbButtonsCaption = nullptr;
    QToolButton *BtnEditTablesFisical = nullptr;
    QToolButton *BtnSaveTablesFisical = nullptr;
    QToolButton *BtnCancelTablesFisical = nullptr;
    QLabel *LbNotExistsTables = nullptr;

    // Creates a panel per table (later ones above earlier ones) and shows the
    // toolbar to administrators when there are tables.
    void build(const FloorPlan::Floor &floor, bool isAdmin);
    // Frees every panel.
    void cleanTablesFisical();
    const QList<QPointer<TablePanel>> &panels() const { return m_panels; }
    TablePanel *panel(quint16 id) const;

    // The toolbar's part of BtnTablesClick: its caption and width, which
    // buttons show, and the panels' look; Modify starts rearranging, Cancel
    // and Save end it.
    void showToolbarFor(EditAction action);
    bool isPositioning() const;
    QList<FloorPlan::Position> positions() const;

    // A drop on the free area of the page: the panel's top-left corner goes
    // to the pointer. Anything but a table panel is ignored, and so is a drop
    // on a table (itself included) or on the toolbar.
    bool TabTablesFisicalDragDrop(QObject *source, const QPoint &position);
    // Whether the table may land with its top-left corner there.
    bool isFreeArea(const TablePanel *table, const QPoint &position) const;

signals:
    void tableClicked(quint16 id);
    void toolbarClicked(EditAction action);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeToolbar();
    // The table a drag carries (its id travels in the drag's data).
    TablePanel *draggedTable(const QMimeData *mime) const;

    QList<QPointer<TablePanel>> m_panels;
};

#pragma once

#include "data/EditAction.h"
#include "floor/FloorPlan.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

class QMimeData;
class QPushButton;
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
    void setFree(bool isFree);
    // While rearranging: no colour, the size-all cursor, and a press-and-move drags.
    void setPositioning(bool positioning);
    bool isAutomaticDrag() const { return m_positioning; }
    // What the table's open accounts say, under the caption (the caption
    // then stands at the top); each line elided to the panel, the whole
    // story in the tooltip.
    void setStory(const FloorPlan::TableStory &story);
    const QStringList &storyLines() const { return m_story; }
    // Whether the table shown is still that one at that place and caption
    // (its free colour and story may change in place).
    bool shows(const TTable &table, bool showAssignedUsers) const;

signals:
    void clicked(TablePanel *panel);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void paintBackground(bool coloured);

    quint16 m_id = 0;
    bool m_isFree = false;
    QStringList m_story;
    bool m_isUnsent = false;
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
    // while an account changes table: what to do, and a way out
    QWidget *PnChangingTable = nullptr;
    QLabel *LbChangingTable = nullptr;
    QPushButton *BtnCancelChangingTable = nullptr;

    // Creates a panel per table (later ones above earlier ones) and shows the
    // toolbar to administrators when there are tables.
    void build(const FloorPlan::Floor &floor, bool isAdmin);
    // The floor read again: when it holds the very tables shown, their
    // colours and stories change in place (a press on a panel survives);
    // otherwise it is built again.
    void refresh(const FloorPlan::Floor &floor, bool isAdmin);
    // "Toca la mesa de destino" and "Cancelar" over the floor, or neither.
    void showChangingTable(bool changing);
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
    // "Cancelar" of a move: the account stays where it is.
    void changingTableCancelled();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeToolbar();
    void placeChangingTable();
    // The table a drag carries (its id travels in the drag's data).
    TablePanel *draggedTable(const QMimeData *mime) const;

    QList<QPointer<TablePanel>> m_panels;
};

/*
 * Shows the tables of a floor as coloured panels that can be clicked or, in positioning mode,
 * dragged to a new place. The page reports clicks through signals and changes mode only when
 * showToolbarFor is called; refresh updates the panels in place when the layout is unchanged and
 * otherwise builds them again. A drag carries the table's id as mime data from the panel to the
 * page, which looks the panel up, tests the landing area and moves it. Moves change only the
 * panels on screen until positions() is read.
 */
#include "floor/FloorPage.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Tells a table drag from any other drag reaching the page; the payload is the table's id in
// decimal digits.
const auto kTableMime = u"application/x-velarmo-table"_s;

QToolButton *toolbarButton(QWidget *parent, const QString &name, const QString &hint, QStyle::StandardPixmap glyph)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setFixedSize(40, 36);
    button->setIcon(QApplication::style()->standardIcon(glyph));
    return button;
}

} // namespace

TablePanel::TablePanel(const TTable &table, bool showAssignedUsers, QWidget *parent)
    : QLabel(FloorPlan::caption(table, showAssignedUsers), parent), m_id(table.id), m_isFree(table.isFree)
{
    setObjectName(u"PnTable%1"_s.arg(table.id));
    setGeometry(table.x, table.y, side, side);
    QFont f = font();
    f.setPointSize(10);
    setFont(f);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setAutoFillBackground(true);
    setAcceptDrops(true); // to refuse drops on a table
    setCursor(Qt::ArrowCursor);
    paintBackground(true);
}

// With story lines the caption moves to the top, because paintEvent draws them at the bottom;
// without any it returns to the centre. The tooltip repeats the lines in full, since the painted
// ones may be cut short.
void TablePanel::setStory(const FloorPlan::TableStory &story)
{
    m_story = FloorPlan::storyLines(story);
    m_isUnsent = story.isUnsent;
    setAlignment(m_story.isEmpty() ? Qt::AlignCenter : Qt::AlignHCenter | Qt::AlignTop);
    setToolTip(m_story.isEmpty() ? QString() : text() + u'\n' + m_story.join(u'\n'));
    update();
}

// Compares the live position and caption, not the free state or the story, which refresh can
// change in place. A panel that was dragged elsewhere no longer matches its stored table, so the
// next refresh with the old position rebuilds the floor.
bool TablePanel::shows(const TTable &table, bool showAssignedUsers) const
{
    return table.id == m_id && table.x == x() && table.y == y() &&
           text() == FloorPlan::caption(table, showAssignedUsers);
}

// The base class draws the frame and caption first, so the story goes on top of them. While tables
// are being rearranged only the caption is shown.
void TablePanel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (m_story.isEmpty() || m_positioning)
        return;
    // the story at the bottom, a line each, never wider than the panel
    QPainter painter(this);
    QFont small = font();
    small.setPixelSize(11);
    const QFontMetrics metrics(small);
    const int lineHeight = metrics.height();
    const QRect room = contentsRect().adjusted(2, 0, -2, -2);
    // Counts up from the bottom edge: with room.bottom() at 97 and three lines of 14 pixels, the
    // first starts at 56 and the last ends at 97.
    int top = room.bottom() + 1 - lineHeight * int(m_story.size());
    for (qsizetype i = 0; i < m_story.size(); ++i, top += lineHeight) {
        // Relies on the unsent notice being the last of the story lines.
        const bool unsent = m_isUnsent && i == m_story.size() - 1;
        QFont lineFont = small;
        lineFont.setBold(i == 0 || unsent);
        painter.setFont(lineFont);
        // Measured again for each line, because bold text is wider and the ellipsis has to be
        // placed by the font actually drawn.
        const QFontMetrics lineMetrics(lineFont);
        const QRect line(room.left(), top, room.width(), lineHeight);
        if (unsent) {
            painter.fillRect(line, QColor(0x8B, 0x00, 0x00));
            painter.setPen(Qt::white);
        } else {
            painter.setPen(palette().color(QPalette::WindowText));
        }
        painter.drawText(line, Qt::AlignCenter, lineMetrics.elidedText(m_story.at(i), Qt::ElideRight, line.width()));
    }
}

// Uncoloured means the page's own background, read from the parent, so a panel must have one. The
// colour shows because the panel fills its background from the palette's Window role.
void TablePanel::paintBackground(bool coloured)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window,
                 coloured ? FloorPlan::colour(m_isFree) : parentWidget()->palette().color(QPalette::Window));
    setPalette(pal);
}

// While positioning, the new state is only remembered and the panel stays uncoloured;
// setPositioning(false) paints it later.
void TablePanel::setFree(bool isFree)
{
    m_isFree = isFree;
    paintBackground(!m_positioning);
}

void TablePanel::setPositioning(bool positioning)
{
    m_positioning = positioning;
    paintBackground(!positioning);
    setCursor(positioning ? Qt::SizeAllCursor : Qt::ArrowCursor);
}

void TablePanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressedAt = event->position().toPoint();
    }
    QLabel::mousePressEvent(event);
}

void TablePanel::mouseMoveEvent(QMouseEvent *event)
{
    // A small tremble of the finger or mouse must not start a drag. With a start distance of 10, a
    // move of 6 across and 3 down (9) is still ignored.
    if (!m_positioning || !m_pressed ||
        (event->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // The press is used up by the drag, so a later release cannot count as a click.
    m_pressed = false;
    // a silver square follows the pointer while the table is dragged
    QPixmap square(width(), width());
    square.fill(QColor(0xC0, 0xC0, 0xC0));
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    mime->setData(kTableMime, QByteArray::number(m_id));
    // The drag takes ownership of the mime data, and Qt disposes of the drag object once it has
    // ended.
    drag->setMimeData(mime);
    drag->setPixmap(square);
    // Does not return until the drag ends; the page's dropEvent moves this panel in the meantime.
    drag->exec(Qt::MoveAction);
}

void TablePanel::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the panel cancels the click, as with a button.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    // while rearranging, a click neither selects the table nor opens an account
    if (click && !m_positioning)
        emit clicked(this);
}

void TablePanel::dragEnterEvent(QDragEnterEvent *event)
{
    // Once ignored here, the event is offered to the page, where isFreeArea turns down a landing
    // on another panel.
    event->ignore();
}

void TablePanel::dragMoveEvent(QDragMoveEvent *event)
{
    event->ignore();
}

// Creates the notice, the toolbar and the bar for changing tables once, all hidden. They are not
// in a page layout, so their places are set by hand here and on each resize.
FloorPage::FloorPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"TabTablesFisical"_s);
    setAcceptDrops(true);

    LbNotExistsTables = new QLabel(u"No existen mesas"_s, this);
    LbNotExistsTables->setObjectName(u"LbNotExistsTables"_s);
    LbNotExistsTables->setAlignment(Qt::AlignCenter);
    QFont big = LbNotExistsTables->font();
    big.setPixelSize(27);
    LbNotExistsTables->setFont(big);
    LbNotExistsTables->hide();

    auto *toolbar = new QFrame(this);
    toolbar->setFrameShape(QFrame::Box);
    toolbar->setObjectName(u"PnButtonsTablesFisical"_s);
    toolbar->setAcceptDrops(true); // to refuse drops on it
    // A plain frame has no drag handlers of its own to override, so the page's eventFilter refuses
    // the drags for it.
    toolbar->installEventFilter(this);
    PnButtonsTablesFisical = toolbar;
    LbButtonsCaption = new QLabel(toolbar);
    QFont semibold(u"Segoe UI Semibold"_s);
    semibold.setPixelSize(16);
    semibold.setBold(true);
    LbButtonsCaption->setFont(semibold);
    BtnEditTablesFisical = toolbarButton(toolbar, u"BtnEditTablesFisical"_s, u"Modificar ubicación de las mesas"_s,
                                         QStyle::SP_FileDialogDetailedView);
    BtnSaveTablesFisical = toolbarButton(toolbar, u"BtnSaveTablesFisical"_s, u"Guardar ubicación de las mesas"_s,
                                         QStyle::SP_DialogSaveButton);
    BtnCancelTablesFisical =
        toolbarButton(toolbar, u"BtnCancelTablesFisical"_s, u"Cancelar ubicación"_s, QStyle::SP_DialogCancelButton);
    auto *layout = new QHBoxLayout(toolbar);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    layout->addWidget(LbButtonsCaption, 1);
    const std::pair<QToolButton *, EditAction> actions[] = {{BtnEditTablesFisical, EditAction::Modify},
                                                            {BtnSaveTablesFisical, EditAction::Save},
                                                            {BtnCancelTablesFisical, EditAction::Cancel}};
    for (const auto &[button, action] : actions) {
        layout->addWidget(button);
        // Only reports the button; the mode stays as it is until showToolbarFor is called.
        connect(button, &QToolButton::clicked, this, [this, action] { emit toolbarClicked(action); });
    }
    toolbar->setFixedHeight(42);
    toolbar->hide();
    // Starts outside positioning mode, with only the modify button showing.
    showToolbarFor(EditAction::Cancel);

    auto *changing = new QFrame(this);
    changing->setObjectName(u"PnChangingTable"_s);
    changing->setFrameShape(QFrame::Box);
    changing->setAutoFillBackground(true);
    PnChangingTable = changing;
    LbChangingTable = new QLabel(u"Toca la mesa de destino"_s, changing);
    LbChangingTable->setObjectName(u"LbChangingTable"_s);
    QFont hint = LbChangingTable->font();
    hint.setPixelSize(20);
    hint.setBold(true);
    LbChangingTable->setFont(hint);
    BtnCancelChangingTable = new QPushButton(u"Cancelar"_s, changing);
    BtnCancelChangingTable->setObjectName(u"BtnCancelChangingTable"_s);
    BtnCancelChangingTable->setToolTip(u"La cuenta se queda en su mesa"_s);
    BtnCancelChangingTable->setFixedSize(110, 44);
    auto *changingRow = new QHBoxLayout(changing);
    changingRow->setContentsMargins(12, 4, 4, 4);
    changingRow->addWidget(LbChangingTable, 1);
    changingRow->addWidget(BtnCancelChangingTable);
    changing->adjustSize();
    changing->hide();
    connect(BtnCancelChangingTable, &QPushButton::clicked, this, &FloorPage::changingTableCancelled);
}

void FloorPage::showChangingTable(bool changing)
{
    PnChangingTable->setVisible(changing);
    if (changing) {
        placeChangingTable();
        // Table panels are siblings of this bar and could otherwise cover it.
        PnChangingTable->raise();
    }
}

void FloorPage::placeChangingTable()
{
    // at the bottom, in the middle, where the floor's own toolbar is not
    const QSize size = PnChangingTable->sizeHint();
    // On a page of 1000 by 700, a bar of 400 by 54 goes to x 300 and y 638, leaving 8 pixels below
    // it.
    PnChangingTable->setGeometry((width() - size.width()) / 2, height() - size.height() - 8, size.width(),
                                 size.height());
}

// Keeps the existing panels whenever number, order, ids, places and captions all agree, and then
// updates only colour and story. A panel that has since been destroyed counts as a difference and
// leads to a rebuild.
void FloorPage::refresh(const FloorPlan::Floor &floor, bool isAdmin)
{
    bool same = floor.tables.size() == m_panels.size();
    for (qsizetype i = 0; same && i < floor.tables.size(); ++i)
        same = m_panels.at(i) && m_panels.at(i)->shows(floor.tables.at(i), floor.showAssignedUsers);
    if (!same) {
        build(floor, isAdmin);
        return;
    }
    for (qsizetype i = 0; i < floor.tables.size(); ++i) {
        TablePanel *panel = m_panels.at(i);
        panel->setFree(floor.tables.at(i).isFree);
        // A table without a story entry gets a default one, so the two lists may differ in length.
        panel->setStory(floor.stories.value(i));
    }
}

void FloorPage::build(const FloorPlan::Floor &floor, bool isAdmin)
{
    cleanTablesFisical();
    for (const TTable &table : floor.tables) {
        auto *panel = new TablePanel(table, floor.showAssignedUsers, this);
        // The panel is not in the list yet, so the list's size is the index of the current table.
        panel->setStory(floor.stories.value(m_panels.size()));
        connect(panel, &TablePanel::clicked, this, [this](TablePanel *p) { emit tableClicked(p->tag()); });
        // A child added to a page that is already visible stays hidden until it is shown
        // explicitly.
        panel->show();
        m_panels.append(panel);
    }
    const bool any = !m_panels.isEmpty();
    PnButtonsTablesFisical->setVisible(any && isAdmin);
    // The new panels were created on top of the older widgets, so the toolbar, and below the bar
    // for changing tables, are brought forward again.
    PnButtonsTablesFisical->raise();
    LbNotExistsTables->setVisible(!any);
    LbNotExistsTables->setGeometry(rect());
    PnChangingTable->raise();
}

void FloorPage::cleanTablesFisical()
{
    for (const QPointer<TablePanel> &panel : std::as_const(m_panels)) {
        if (panel) {
            // never from inside the panel's own event: it goes once that event is over
            panel->hide();
            panel->deleteLater();
        }
    }
    // The old panels live on until control returns to the event loop, but from here on lookups by
    // id no longer find them.
    m_panels.clear();
}

TablePanel *FloorPage::panel(quint16 id) const
{
    for (const QPointer<TablePanel> &p : m_panels)
        if (p && p->tag() == id)
            return p;
    return nullptr;
}

// Modify shows save and cancel with the caption; the other actions show the modify button alone.
// Only Modify touches the panels. The width has to be set before placeToolbar, which works out the
// position from it.
void FloorPage::showToolbarFor(EditAction action)
{
    const bool positioning = action == EditAction::Modify;
    LbButtonsCaption->setText(positioning ? u"     Modificando ubicación"_s : QString());
    LbButtonsCaption->setVisible(positioning); // the one button alone has the whole bar
    PnButtonsTablesFisical->setFixedWidth(positioning ? 300 : 46);
    BtnEditTablesFisical->setVisible(!positioning);
    BtnSaveTablesFisical->setVisible(positioning);
    BtnCancelTablesFisical->setVisible(positioning);
    if (positioning)
        for (const QPointer<TablePanel> &p : std::as_const(m_panels))
            if (p)
                p->setPositioning(true);
    placeToolbar();
}

// The save button's own hidden flag holds the mode. isVisible would also be false whenever the
// page or toolbar is not on screen.
bool FloorPage::isPositioning() const
{
    return !BtnSaveTablesFisical->isHidden();
}

// Reads where the panels stand now, including moves made since the last build.
QList<FloorPlan::Position> FloorPage::positions() const
{
    QList<FloorPlan::Position> result;
    for (const QPointer<TablePanel> &p : m_panels)
        if (p)
            result.append({p->tag(), p->x(), p->y()});
    return result;
}

bool FloorPage::isFreeArea(const TablePanel *table, const QPoint &position) const
{
    // the table lands with its top-left corner at the pointer: never on or
    // under another table, the toolbar, or off the page, where a waiter
    // would lose it
    const QRect landing(position, table->size());
    // A table of side 100 dropped at x 950 on a page 1000 wide would reach past the edge and is
    // refused. So is a pointer still inside the table's present place.
    if (!rect().contains(landing) || table->geometry().contains(position))
        return false;
    if (!PnButtonsTablesFisical->isHidden() && PnButtonsTablesFisical->geometry().intersects(landing))
        return false;
    for (const QPointer<TablePanel> &other : m_panels)
        if (other && other != table && other->geometry().intersects(landing))
            return false;
    return true;
}

TablePanel *FloorPage::draggedTable(const QMimeData *mime) const
{
    if (!mime || !mime->hasFormat(kTableMime))
        return nullptr;
    bool ok = false;
    const uint id = mime->data(kTableMime).toUInt(&ok);
    // The range is checked before narrowing to 16 bits, where 65537 would turn into table 1.
    return ok && id <= 0xFFFF ? panel(quint16(id)) : nullptr;
}

// Repeats all the checks at the moment of the drop and returns false without moving anything if
// one fails. The source may be null, which is what draggedTable gives for a foreign drag.
bool FloorPage::TabTablesFisicalDragDrop(QObject *source, const QPoint &position)
{
    auto *table = qobject_cast<TablePanel *>(source);
    if (!table || table->parentWidget() != this || !isPositioning() || !isFreeArea(table, position))
        return false;
    table->move(position);
    return true;
}

// Checks only that a table of this page is being dragged; whether the spot is free changes with
// the pointer and is tested at each move.
void FloorPage::dragEnterEvent(QDragEnterEvent *event)
{
    if (draggedTable(event->mimeData()))
        event->acceptProposedAction();
}

void FloorPage::dragMoveEvent(QDragMoveEvent *event)
{
    const TablePanel *table = draggedTable(event->mimeData());
    if (table && isFreeArea(table, event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FloorPage::dropEvent(QDropEvent *event)
{
    if (TabTablesFisicalDragDrop(draggedTable(event->mimeData()), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FloorPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LbNotExistsTables->setGeometry(rect());
    placeToolbar();
    placeChangingTable();
}

bool FloorPage::eventFilter(QObject *watched, QEvent *event)
{
    // the toolbar takes no table
    if (watched == PnButtonsTablesFisical &&
        (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
        event->ignore();
        // Returning true ends the handling here, so the frame itself does not see the event.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Needed after each change of either width: on a page 1000 wide the bar starts at 954 when it is
// 46 wide and at 700 when it is 300.
void FloorPage::placeToolbar()
{
    // flush with the right edge
    PnButtonsTablesFisical->move(width() - PnButtonsTablesFisical->width(), 0);
}

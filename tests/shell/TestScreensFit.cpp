// Every window at the screen sizes restaurants have (1024×768 and 1366×768,
// less the desktop's bar and the title bar): no caption or label is wider or
// taller than its control, and no control is cut by its window. A text shown
// elided with its whole text as tooltip counts as fitting. Demo database, with
// a category and articles whose names are long.
#include "admin/UnArticles.h"
#include "admin/UnAuditTrail.h"
#include "admin/UnBusinessData.h"
#include "admin/UnCategories.h"
#include "admin/UnClients.h"
#include "admin/UnConfig.h"
#include "admin/UnDevices.h"
#include "admin/UnServices.h"
#include "admin/UnTables.h"
#include "admin/UnThisStation.h"
#include "admin/UnUsers.h"
#include "admin/UnVoidReasons.h"
#include "admin/UnWaysPay.h"
#include "checkout/UnCashClose.h"
#include "checkout/UnChargeAccount.h"
#include "checkout/UnDivAccount.h"
#include "checkout/UnDivAccountQty.h"
#include "checkout/UnDrawer.h"
#include "floor/FloorPage.h"
#include "floor/FloorSection.h"
#include "floor/UnInsertUpdateAccount.h"
#include "InstallationDefaults.h"
#include "ordering/AccountOpenPage.h"
#include "ordering/MenuPanel.h"
#include "ordering/UnInsertUpdateAccountItem.h"
#include "ordering/UnModifiers.h"
#include "ordering/UnNotes.h"
#include "platform/Fonts.h"
#include "shell/LoginPage.h"
#include "shell/UnAbout.h"
#include "shell/UnHelpLogin.h"
#include "shell/UnMain.h"
#include "shell/UnWelcome.h"
#include "support/RecordingMessages.h"
#include "support/RecordingPrinting.h"
#include "support/StationUnderTest.h"
#include "support/TestPictures.h"
#include "support/WindowParts.h"
#include "widgets/DaysUserFilter.h"
#include "widgets/Grid.h"
#include "widgets/UnKeyboard.h"
#include "widgets/UnNumpad.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableView>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The text a control shows, without its mnemonic marks.
QString shownText(QString text)
{
    // An escaped "&&" stands for one visible ampersand, so it is parked as a control character
    // while the single marks are removed: "&Guardar" becomes "Guardar" and "A && B" becomes "A &
    // B". Removing the marks first would lose both ampersands of the pair.
    text.replace(u"&&"_s, QChar(0x1));
    text.remove(u'&');
    text.replace(QChar(0x1), u'&');
    return text;
}

// The ellipsis must be in the text itself, which means the control was given a text already
// shortened. The tooltip only has to be non-empty here; checkTabBar and checkCells compare it with
// the whole text instead.
bool elidedWithTooltip(const QWidget *w, const QString &text)
{
    return text.contains(QChar(0x2026)) && !w->toolTip().isEmpty();
}

// Names a widget for a fault message, such as "BtnOk (QPushButton)", or "? (QLabel)" when it has
// no object name. The class comes from the meta-object, so it is the widget's own class and not
// the pointer's type.
QString where(const QWidget *w)
{
    return u"%1 (%2)"_s.arg(w->objectName().isEmpty() ? u"?"_s : w->objectName(),
                            QString::fromLatin1(w->metaObject()->className()));
}

// A widget inside a scrolled view may lie out of sight on purpose.
bool insideScrolledView(const QWidget *w)
{
    // The walk starts at the parent, so a scroll area itself still has to lie within its window,
    // while its viewport, its headers and everything deeper are exempt.
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(p))
            return true;
    return false;
}

// Draws a text as a label draws it, on a sheet larger than the label's room,
// and tells whether any ink falls outside the room.
bool inkOutside(const QFont &font, const QSize &room, int flags, const QString &text)
{
    // The margin around the room catches the overflow. Ink running more than 200 px past an edge
    // is lost at the sheet's border, but the part nearer to the room is still found.
    constexpr int pad = 200;
    const QRect inside(QPoint(pad, pad), room);
    // A room of 120 × 20 px gives a sheet of 520 × 420 with the room at (200, 200). A new QImage
    // holds undefined pixels, so without the transparent fill the scan below could take leftovers
    // for ink.
    QImage sheet(room + QSize(2 * pad, 2 * pad), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::transparent);
    {
        // The painter lives in a block of its own so that it has finished with the image before
        // the pixels are read.
        QPainter painter(&sheet);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // TextDontClip is what makes the test work: drawText would otherwise clip at the
        // rectangle, and nothing could ever be found outside it.
        painter.drawText(inside, flags | Qt::TextDontClip, text);
    }
    // The format stores each pixel in 32 bits, so a scan line can be read as QRgb values. Pixels
    // under half opacity (alpha below 128) are passed over, so the faint antialiased rim of a
    // letter touching the edge does not count as cut.
    for (int y = 0; y < sheet.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(sheet.constScanLine(y));
        for (int x = 0; x < sheet.width(); ++x)
            if (qAlpha(line[x]) >= 128 && !inside.contains(x, y))
                return true;
    }
    return false;
}

// Labels are judged by drawing them and not by font metrics, because wrapping and alignment decide
// where the text overflows: a wrapped text usually runs out at the bottom, a centred one at both
// sides.
void checkLabel(const QLabel *label, QStringList &faults)
{
    const QString text = label->text();
    // An empty label or one showing a picture has no text to measure, and a text elided with a
    // tooltip is accepted before any drawing.
    if (text.isEmpty() || !label->pixmap().isNull() || elidedWithTooltip(label, text))
        return;
    // AutoText is settled with Qt::mightBeRichText, the same guess QLabel makes, so a plain text
    // left on AutoText is still checked.
    if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        return; // rich texts are laid out by their own document
    // QLabel's margin is separate from the contents margins and has to be taken off each side: a
    // contents rectangle of 100 × 20 with a margin of 2 leaves 96 × 16 for the text.
    const QRect room =
        label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    if (inkOutside(label->font(), room.size(), flags, text))
        faults << u"%1 \"%2\" is cut: %3 × %4 px"_s.arg(where(label), text).arg(room.width()).arg(room.height());
}

// Appends at most one fault for a button. Check boxes and radio buttons are measured by their size
// hint; other buttons by adding up text, icon and frame according to how the two are arranged.
void checkButton(const QAbstractButton *button, QStringList &faults)
{
    const QString text = shownText(button->text());
    if (text.isEmpty() || elidedWithTooltip(button, text))
        return;
    // The size hint of these two already includes the indicator and the style's spacing, which the
    // sums further down know nothing of. Only the width is compared.
    if (qobject_cast<const QCheckBox *>(button) || qobject_cast<const QRadioButton *>(button)) {
        if (button->sizeHint().width() > button->width())
            faults << u"%1 \"%2\": needs %3 px, has %4"_s.arg(where(button), text)
                          .arg(button->sizeHint().width())
                          .arg(button->width());
        return;
    }
    // The sums start from the text alone, on one line. A button without an icon, or a tool button
    // set to show text only, keeps these two values.
    const QFontMetrics fm(button->font());
    int width = fm.horizontalAdvance(text);
    int height = fm.height();
    const bool withIcon = !button->icon().isNull();
    const auto *tool = qobject_cast<const QToolButton *>(button);
    // With the text under the icon the widths compete and the heights add up. A text of 60 × 17
    // with a 32 × 32 icon needs 60 × 49, and 66 × 53 once the frame is counted.
    if (withIcon && tool && tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
        width = std::max(width, button->iconSize().width());
        height += button->iconSize().height();
    } else if (withIcon && !(tool && tool->toolButtonStyle() == Qt::ToolButtonTextOnly)) {
        // With the icon beside the text the widths add up, with a gap of 4, and the heights
        // compete. The same text and icon need 60 + 32 + 4 = 96 by 32, and 102 × 36 with the
        // frame.
        width += button->iconSize().width() + 4;
        height = std::max(height, button->iconSize().height());
    }
    // the frame and a little air on each side
    if (width + 6 > button->width() || height + 4 > button->height())
        faults << u"%1 \"%2\": needs %3 × %4 px, has %5 × %6"_s.arg(where(button), text)
                      .arg(width + 6)
                      .arg(height + 4)
                      .arg(button->width())
                      .arg(button->height());
}

// Only the title is measured here; the controls inside the box are separate widgets that
// clippedTexts visits by themselves. The 12 px are an allowance for the frame, so a title 90 px
// wide asks for 102.
void checkGroupBox(const QGroupBox *group, QStringList &faults)
{
    const QString text = shownText(group->title());
    if (text.isEmpty() || elidedWithTooltip(group, text))
        return;
    const int needed = QFontMetrics(group->font()).horizontalAdvance(text) + 12;
    if (needed > group->width())
        faults << u"%1 \"%2\": needs %3 px, has %4"_s.arg(where(group), text).arg(needed).arg(group->width());
}

// Each tab can give two faults: one for lying outside the bar, one for being narrower than its
// caption.
void checkTabBar(const QTabBar *bar, QStringList &faults)
{
    for (int i = 0; i < bar->count(); ++i) {
        // Tabs that do not fit keep a rectangle beyond the bar's own, so a tab reached only by
        // scrolling the bar is reported even when its caption would fit.
        if (!bar->rect().contains(bar->tabRect(i)))
            faults << u"%1 tab \"%2\" is out of sight: the bar is %3 px wide"_s.arg(where(bar), bar->tabText(i))
                          .arg(bar->width());
        const QString text = shownText(bar->tabText(i));
        // tabText returns the whole caption even when the bar paints it shortened, so there is no
        // ellipsis to look for. The caption is excused when the tooltip repeats it exactly,
        // mnemonic marks included.
        if (text.isEmpty() || bar->tabToolTip(i) == bar->tabText(i))
            continue;
        const int needed = QFontMetrics(bar->font()).horizontalAdvance(text) + 8;
        if (needed > bar->tabRect(i).width())
            faults << u"%1 tab \"%2\": needs %3 px, has %4"_s.arg(where(bar), text)
                          .arg(needed)
                          .arg(bar->tabRect(i).width());
    }
}

// Only the choice on display is measured, not the rest of the list, so a long entry has to be made
// current before the look. An editable combo box is skipped because its text scrolls within a line
// edit.
void checkComboBox(const QComboBox *combo, QStringList &faults)
{
    const QString text = combo->currentText();
    if (text.isEmpty() || combo->isEditable())
        return;
    // The option is filled by hand because the combo box's initStyleOption is protected. The style
    // needs it to tell the edit field apart from the frame and the arrow; the widget's full width
    // would be too generous.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.currentText = text;
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    const int needed = QFontMetrics(combo->font()).horizontalAdvance(text);
    if (needed > field.width())
        faults << u"%1 \"%2\": needs %3 px, has %4"_s.arg(where(combo), text).arg(needed).arg(field.width());
}

// Vertical headers are left out, as is a header with no model to give it captions. Hidden sections
// and those of zero width are passed over, since count() includes them.
void checkHeader(const QHeaderView *header, QStringList &faults)
{
    if (header->orientation() != Qt::Horizontal || !header->model())
        return;
    const QFontMetrics fm(header->font());
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section) || header->sectionSize(section) == 0)
            continue;
        const QString text = header->model()->headerData(section, Qt::Horizontal).toString();
        // The 8 px leave air around the caption: one of 70 px needs a column of at least 78.
        const int needed = fm.horizontalAdvance(text) + 8;
        if (!text.isEmpty() && needed > header->sectionSize(section))
            faults << u"%1 column \"%2\": needs %3 px, has %4"_s.arg(where(header), text)
                          .arg(needed)
                          .arg(header->sectionSize(section));
    }
}

// The cells of a grid: every text whole in its column, or elided with the
// whole text as its tooltip.
void checkCells(const QTableView *grid, QStringList &faults)
{
    // The loops run over the model and not over the rows in view, so a long text further down the
    // grid is found without scrolling to it.
    const QAbstractItemModel *model = grid->model();
    if (!model)
        return;
    const QFontMetricsF fm(grid->font());
    for (int column = 0; column < model->columnCount(); ++column) {
        if (grid->isColumnHidden(column) || grid->columnWidth(column) == 0)
            continue;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, column);
            const QString text = index.data().toString();
            // The margin counts on both sides, and the fractional metrics keep the sum from being
            // rounded down. A text that does not fit passes only if the cell's tooltip equals it
            // exactly, because the model gives the whole text even where the grid elides it on
            // painting.
            const qreal needed = fm.horizontalAdvance(text) + 2 * Grid::kMargin;
            const int room = grid->visualRect(index).width();
            if (!text.isEmpty() && needed > room && index.data(Qt::ToolTipRole).toString() != text)
                faults << u"%1 cell %2,%3 \"%4\": needs %5 px, has %6"_s.arg(where(grid))
                              .arg(row)
                              .arg(column)
                              .arg(text)
                              .arg(needed)
                              .arg(room);
        }
    }
}

// Every fault of the visible controls of a window.
QStringList clippedTexts(QWidget *window)
{
    QStringList faults;
    const QRect windowRect = window->rect();
    // findChildren descends through all levels but leaves out the window itself, so that one is
    // put in front.
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : std::as_const(widgets)) {
        // Only what is on screen counts: controls on a tab or page not currently shown are
        // skipped, so each state has to be brought up and looked at. Dialogs are often children of
        // the window too; comparing window() keeps their controls out of the window's own check.
        if (!w->isVisible() || w->window() != window || w->width() == 0 || w->height() == 0)
            continue;
        if (w != window && !insideScrolledView(w)) {
            // A widget's position is relative to its parent, so it is translated to the window's
            // coordinates before the comparison. mapTo needs the window to be an ancestor, which
            // findChildren guarantees.
            const QRect onWindow(w->mapTo(window, QPoint(0, 0)), w->size());
            if (!windowRect.contains(onWindow))
                faults << u"%1 is cut by the window: %2,%3 %4 × %5 in %6 × %7"_s.arg(where(w))
                              .arg(onWindow.x())
                              .arg(onWindow.y())
                              .arg(onWindow.width())
                              .arg(onWindow.height())
                              .arg(windowRect.width())
                              .arg(windowRect.height());
        }
        // Each widget goes to one checker at most. Tab bars and headers are found as children in
        // their own right, so a tab widget or a grid needs no special step for them. Types not
        // listed, such as line edits, get only the window bounds check above.
        if (auto *label = qobject_cast<QLabel *>(w))
            checkLabel(label, faults);
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            checkButton(button, faults);
        else if (auto *group = qobject_cast<QGroupBox *>(w))
            checkGroupBox(group, faults);
        else if (auto *bar = qobject_cast<QTabBar *>(w))
            checkTabBar(bar, faults);
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            checkComboBox(combo, faults);
        else if (auto *header = qobject_cast<QHeaderView *>(w))
            checkHeader(header, faults);
        else if (auto *grid = qobject_cast<QTableView *>(w))
            checkCells(grid, faults);
    }
    return faults;
}

} // namespace

// Runs one long session per screen size. Faults are gathered and judged at the end, so a single
// run reports all of them instead of stopping at the first. The steps depend on their order: later
// windows show the accounts, articles and payments that earlier steps made.
class TestScreensFit : public QObject
{
    Q_OBJECT

private:
    // Records what the station would tell the user, and supplies the answers to its questions.
    // Declared before m_station, as m_printing is, so both outlive the station that uses them.
    RecordingMessages m_messages;
    // the printers this station's window lists, with the long names drivers give
    RecordingPrinting m_printing{
        {u"EPSON_TM-T20III_Receipt_Caja"_s, u"Star_TSP143IIIU_Cocina_Fondo"_s, u"Bixolon_SRP-350plusIII_Barra"_s}};
    // A fresh station for each data row, created at the start of the test and released before the
    // verdict.
    std::unique_ptr<StationUnderTest> m_station;
    // Faults from all the states of one row, each prefixed with the state's name by look().
    QStringList m_faults;

    // Usable only while m_station holds a station: calling it before the test creates one, or
    // after the reset at its end, dereferences a null pointer.
    TFrMain &window() { return m_station->window(); }

    // VELARMO_TEST_SCREENSHOTS=folder keeps a picture of each state looked at.
    void look(QWidget *shown, const QString &state)
    {
        // Pending layout and show events have to be handled first, or the geometry measured would
        // be that of the state before.
        QCoreApplication::processEvents();
        const QString pictures = qEnvironmentVariable("VELARMO_TEST_SCREENSHOTS");
        // A file is named after the data row and the state, for example "1024×768 login.png", so
        // the two sizes do not overwrite each other. The folder has to exist already, as saving
        // does not create it.
        if (!pictures.isEmpty())
            shown->grab().save(u"%1/%2 %3.png"_s.arg(pictures, QString::fromUtf8(QTest::currentDataTag()), state));
        for (const QString &fault : clippedTexts(shown))
            m_faults << state + u": "_s + fault;
    }

    // Looks at a modal dialog once it shows, then closes it.
    template <typename T> void lookAtDialog(const QString &name, const QString &state)
    {
        // Only registers the callback, so it has to be called before the click that opens the
        // dialog. The state is copied into the lambda because that runs after this function has
        // returned. Without the reject() the modal dialog would stay open and the test would not
        // go on.
        whenShown<T>(name, [this, state](T *dialog) {
            look(dialog, state);
            dialog->reject();
        });
    }

private slots:
    // Runs once before the data rows. All the widths compared here depend on the fonts, so they
    // have to be installed before any window is measured.
    void initTestCase() { installDesignFonts(); }

    // Both rows leave 768 − 700 = 68 px of height for the bars, so they differ only in width. The
    // row names also become part of the picture file names.
    void everyWindowFits_data()
    {
        QTest::addColumn<QSize>("screen");
        // the room a maximized window has once the desktop's bar and its
        // own title bar are drawn
        QTest::newRow("1024×768") << QSize(1024, 700);
        QTest::newRow("1366×768") << QSize(1366, 700);
    }

    void everyWindowFits()
    {
        QFETCH(QSize, screen);
        // Qt Test uses one object for all the data rows, so what the previous size recorded has to
        // be cleared here.
        m_messages = RecordingMessages();
        m_faults.clear();
        m_station = std::make_unique<StationUnderTest>(m_messages);
        // The size is set before the start, so the first page is already laid out for the screen
        // under test.
        window().resize(screen);
        QVERIFY(m_station->start());
        Database &db = window().db();

        // long names, as real menus have them
        const int category = db.queryValue(u"INSERT INTO categories (description, color) VALUES "
                                           u"('Especialidades de la casa', 'clSkyBlue') RETURNING id"_s)
                                 .toInt();
        for (const QString &name : {u"Enchiladas suizas gratinadas con crema y queso"_s, u"Chilaquiles"_s,
                                    u"Hamburguesa"_s, u"Agua"_s, u"Sopa de tortilla con aguacate"_s})
            db.execSQL(u"INSERT INTO articles (description, price, id_category) VALUES (:d, 1234.5, :c)"_s,
                       {name, category});
        // Stops here if an error has been recorded, since nearly every later state shows these
        // rows.
        QVERIFY(m_messages.errors().isEmpty());

        look(&window(), u"login"_s);
        QVERIFY(m_station->logIn(u"admin"_s, QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD)));
        look(&window(), u"floor"_s);

        // The two page buttons are tool buttons of the main window; clicking BtnTables afterwards
        // brings the floor back for the steps that follow.
        part<QToolButton>(&window(), u"BtnChangePass"_s)->click();
        look(&window(), u"my password"_s);
        part<QToolButton>(&window(), u"BtnTables"_s)->click();

        auto *floor = part<FloorPage>(&window(), u"TabTablesFisical"_s);
        part<QToolButton>(floor, u"BtnEditTablesFisical"_s)->click();
        look(&window(), u"floor, rearranging"_s);
        // Cancelled after the look, so that no rearranging is carried into the steps below.
        part<QToolButton>(floor, u"BtnCancelTablesFisical"_s)->click();

        // Mesa 1 with an account, its items and the long names
        const int account = db.queryValue(u"INSERT INTO accounts (id_table, aliasName, id_user, persons, service) "
                                          u"VALUES (1, 'Familia Hernández', 2, 4, 'Comedor') RETURNING id"_s)
                                .toInt();
        // Each of the five articles becomes a line of 12 × 1234.5 = 14814, so the account adds up
        // to 74070. The payments further down are chosen against that sum.
        db.execSQL(u"INSERT INTO account_items (id_account, qty, id_article, price, amount, note) "
                   u"SELECT :a, 12, id, price, 12 * price, 'sin cebolla' FROM articles WHERE id_category = :c"_s,
                   {account, category});
        part<FloorSection>(&window(), u"FloorSection"_s)->PnTableClick(1);
        // Confirms that the click led to the account's page; the menu and the buttons used next
        // belong to it.
        QCOMPARE(int(window().currentPage()), int(TFrMain::TabAccountOpen));

        auto *menu = part<MenuPanel>(&window(), u"MenuPanel"_s);
        // Taken once, from the first level of the pictures panel only, and used for all the views
        // below.
        const QList<MenuControl *> categoryCards =
            menu->FpCategoriesImages->findChildren<MenuControl *>(QString(), Qt::FindDirectChildrenOnly);
        // Categories and articles are switched together, and each view is looked at once per
        // category, so the number of states is three times the number of cards.
        for (int view = 0; view < 3; ++view) {
            menu->PcCategoriesMenu->setCurrentIndex(view);
            menu->PcArticlesMenu->setCurrentIndex(view);
            for (MenuControl *card : categoryCards) {
                // The signal is emitted directly instead of simulating a mouse press, so a card
                // can choose its category even when its own view is not the one showing.
                emit card->clicked(card);
                look(&window(), u"account, menu view %1, %2"_s.arg(view).arg(card->property("description").toString()));
            }
        }
        auto *page = part<AccountOpenPage>(&window(), u"TabAccountOpen"_s);
        page->PcAccountOpen->setCurrentIndex(1);
        look(&window(), u"account, client"_s);
        // Back to the first page before the buttons and the items grid are used.
        page->PcAccountOpen->setCurrentIndex(0);

        lookAtDialog<TFrInsertUpdateAccount>(u"FrInsertUpdateAccount"_s, u"account dialog"_s);
        page->BtnEditAccount->click();
        // The line is selected anew before each of the two item dialogs, so neither depends on the
        // selection left by the previous one.
        page->SgItemsOpen->selectRow(0);
        lookAtDialog<TFrInsertUpdateAccountItem>(u"FrInsertUpdateAccountItem"_s, u"item dialog"_s);
        page->BtnEditQty->click();
        page->SgItemsOpen->selectRow(0);
        lookAtDialog<TFrNotes>(u"FrNotes"_s, u"notes dialog"_s);
        page->BtnNote->click();

        // the modifiers panel of an article with long choices, and the floor
        // while an account changes table
        const int extras = db.queryValue(u"INSERT INTO modifier_groups (description, minChoices, maxChoices) "
                                         u"VALUES ('Ingredientes adicionales', 1, 3) RETURNING id"_s)
                               .toInt();
        for (const QString &name : {u"Extra queso manchego"_s, u"Tocino ahumado"_s, u"Aguacate en rebanadas"_s,
                                    u"Sin cebolla morada"_s})
            db.execSQL(u"INSERT INTO modifier_options (id_group, description, price) VALUES (:g, :d, 1234.5)"_s,
                       {extras, name});
        // The lowest id of the category is taken, so the same article is picked on every run. Its
        // link to the group has to be stored before the article is clicked.
        const quint16 withModifiers =
            quint16(db.queryValue(u"SELECT FIRST 1 id FROM articles WHERE id_category = :c ORDER BY id"_s, {category})
                        .toInt());
        db.execSQL(u"INSERT INTO article_modifiers (id_article, id_group) VALUES (:a, :g)"_s, {withModifiers, extras});
        lookAtDialog<TFrModifiers>(u"FrModifiers"_s, u"modifiers panel"_s);
        emit menu->articleClicked(withModifiers);
        // Runs the event loop for 20 ms, so that whatever the article's click left queued is
        // handled before the next button.
        QTest::qWait(20);
        // The answer is put in place before the click, so that it is ready for a question asked
        // while the click is being handled.
        m_messages.yesNoAnswers = {true};
        page->BtnTableSelected->click();
        look(&window(), u"floor, changing table"_s);
        // Leaves the change of table unfinished, so the account stays on table 1 for the split
        // that follows.
        part<FloorPage>(&window(), u"TabTablesFisical"_s)->BtnCancelChangingTable->click();

        // splitting it, with a second open account on the table to choose
        const int second = db.queryValue(u"INSERT INTO accounts (id_table, aliasName, id_user) "
                                         u"VALUES (1, 'Familia Hernández Zamora', 2) RETURNING id"_s)
                               .toInt();
        db.execSQL(u"INSERT INTO account_items (id_account, qty, id_article, price, amount) "
                   u"SELECT :a, 1, id, price, price FROM articles WHERE id_category = :c"_s,
                   {second, category});
        whenShown<TFrDivAccount>(u"FrDivAccount"_s, [this](TFrDivAccount *divide) {
            look(divide, u"split window, to a new account"_s);
            divide->SgSource->selectRow(0);
            // The inner callback is registered from within the outer one, just before the click
            // that opens the quantity dialog on top of the split window.
            whenShown<TFrDivAccountQty>(u"FrDivAccountQty"_s, [this](TFrDivAccountQty *qty) {
                look(qty, u"split quantity dialog"_s);
                // The source lines have a quantity of 12, so moving 1 divides a line instead of
                // emptying it, and both lists have something to show.
                qty->EdQty->setText(u"1"_s);
                qty->BtnOk->click();
            });
            divide->BtnToDestination->click();
            look(divide, u"split window, an item moved"_s);
            divide->CbAccountsDestination->setCurrentIndex(1);
            // setCurrentIndex does not send activated, which Qt emits only for a choice made by
            // the user, so the signal is emitted by hand to stand for that choice.
            emit divide->CbAccountsDestination->activated(1);
            look(divide, u"split window, to an open account"_s);
            // Cancels the split, so the charge below starts from the undivided account.
            divide->BtnCancel->click();
        });
        page->BtnDivAccount->click();

        // charging it: the pay lines with the longest way of pay, then the change
        whenShown<TFrChargeAccount>(u"FrChargeAccount"_s, [this](TFrChargeAccount *charge) {
            // findText returns -1 for a text that is not in the list, which would clear the
            // selection; the description has to match the demo data letter by letter.
            charge->CbWaysPay->setCurrentIndex(charge->CbWaysPay->findText(u"Tarjeta de crédito"_s));
            charge->EdAmount->setText(u"50000"_s);
            charge->EdTip->setText(u"9999.99"_s);
            charge->BtnAddPay->click();
            charge->CbWaysPay->setCurrentIndex(charge->CbWaysPay->findText(u"Vales de despensa"_s));
            // The first payment of 50000 is less than the 74070 of the items, and this one goes
            // far beyond what remains. That gives two pay lines with wide figures and an amount
            // over for the change.
            charge->EdAmount->setText(u"999999.99"_s);
            charge->BtnAddPay->click();
            look(charge, u"charge window, pays"_s);
            // Accepting does not end the callback: the same window is looked at again with the
            // change, and BtnExit then closes it.
            charge->BtnOk->click();
            look(charge, u"charge window, change"_s);
            charge->BtnExit->click();
        });
        page->BtnChargeAccount->click();

        // the history with that account charged and another still open
        db.execSQL(u"INSERT INTO accounts (id_table, aliasName, id_user, persons, service, id_client) "
                   u"VALUES (1, 'Mesa de los cumpleaños', 2, 4, 'Para llevar', 2)"_s);
        part<QToolButton>(&window(), u"BtnAccounts"_s)->click();
        look(&window(), u"accounts history, charged"_s);
        // Besides the check of each caption, the columns together must not exceed the viewport.
        // Column by column they could all fit and still need a horizontal scroll bar.
        auto *history = part<QTableView>(&window(), u"SgAccounts"_s);
        // all eleven columns in view, without scrolling
        QVERIFY2(history->horizontalHeader()->length() <= history->viewport()->width(),
                 qPrintable(u"%1 px of columns in %2"_s.arg(history->horizontalHeader()->length())
                                .arg(history->viewport()->width())));
        // Rows count from 0, so this is the second line of the history.
        history->selectRow(1);
        look(&window(), u"accounts history, open"_s);

        // the kitchen's requests of that account, one cancelled, one never printed, with long names and notes
        for (const auto &[canceled, printed] :
             {std::pair{false, true}, std::pair{true, true}, std::pair{false, false}}) {
            // The new id ties the items to their request. Each of the three requests repeats all
            // the lines of the account, so the long names appear in every one of them.
            const int request = db.queryValue(u"INSERT INTO kitchen (id_account, id_user, isCanceled, isPrinted) "
                                              u"VALUES (:a, 2, :c, :p) RETURNING id"_s,
                                              {account, canceled, printed})
                                    .toInt();
            db.execSQL(u"INSERT INTO kitchen_items (id_kitchen, id_accountItem) SELECT :k, id FROM account_items "
                       u"WHERE id_account = :a"_s,
                       {request, account});
        }
        part<QToolButton>(&window(), u"BtnKitchen"_s)->click();
        look(&window(), u"kitchen requests"_s);
        part<QToolButton>(&window(), u"BtnBar"_s)->click();
        look(&window(), u"bar requests, none"_s);

        // the users window, observing and adding
        whenShown<TFrUsers>(u"FrUsers"_s, [this](TFrUsers *users) {
            look(users, u"users"_s);
            users->BtnAdd->click();
            look(users, u"users, adding"_s);
            // Adding is cancelled before the window is closed, so it closes from its observing
            // state. The other administration windows below follow the same pattern.
            users->BtnCancel->click();
            users->reject();
        });
        // The callback has to be registered before this call, since the window is shown during it.
        // The menu's handler is called directly, without opening the menu.
        window().MiUsersClick();

        // the articles window, observing and modifying the long-named article
        whenShown<TFrArticles>(u"FrArticles"_s, [this](TFrArticles *articles) {
            look(articles, u"articles"_s);
            articles->BtnEdit->click();
            look(articles, u"articles, modifying"_s);
            articles->BtnCancel->click();
            articles->reject();
        });
        window().MiArticlesClick();
        // the categories window, observing and modifying (the long name, its picture)
        db.writePicture(u"UPDATE categories SET image = :image WHERE id = :id"_s,
                        encodedPicture(QSize(64, 48), Qt::darkGreen, "PNG"), {category});
        whenShown<TFrCategories>(u"FrCategories"_s, [this](TFrCategories *categories) {
            // The row is found by its text, because its position depends on the other rows and on
            // how the list is sorted.
            selectRow(categories->SgList, u"Especialidades de la casa"_s);
            look(categories, u"categories"_s);
            categories->BtnEdit->click();
            look(categories, u"categories, modifying"_s);
            categories->BtnCancel->click();
            categories->reject();
        });
        window().MiCategoriesClick();
        // the clients, observing with "Anotarlo en la cuenta" offered, and
        // modifying one with the longest texts the columns hold
        db.execSQL(u"INSERT INTO clients (clientName, streetAndNumber, cross1, cross2, suburb, phone) VALUES (:n, :s, "
                   u":c1, :c2, :b, :p)"_s,
                   {u"Distribuidora de Alimentos y Bebidas del Pacífico S.A."_s,
                    u"Avenida Revolución Mexicana número 1234, interior 5"_s, u"Calzada Independencia Norte"_s,
                    u"Avenida Javier Mina Oriente"_s, u"Jardines de la Cruz Segunda Sec."_s,
                    u"(33) 3614-5678 ext. 1234"_s});
        whenShown<TFrClients>(u"FrClients"_s, [this](TFrClients *clients) {
            selectRow(clients->SgList, u"Distribuidora de Alimentos y Bebidas del Pacífico S.A."_s);
            // Puts the window in its account mode, the one in which the choice for an account is
            // offered, after the long-named client has been selected.
            clients->setMode(TFrClients::Mode::Account, 1);
            look(clients, u"clients, for an account"_s);
            clients->BtnEdit->click();
            look(clients, u"clients, modifying"_s);
            clients->BtnCancel->click();
            clients->reject();
        });
        window().MiClientsClick();
        // the ways of pay, observing and modifying the longest description
        db.execSQL(u"INSERT INTO waysPay (description, isReturnChange) VALUES ('Tarjeta de crédito internacional', "
                   u"true)"_s);
        whenShown<TFrWaysPay>(u"FrWaysPay"_s, [this](TFrWaysPay *waysPay) {
            selectRow(waysPay->SgList, u"Tarjeta de crédito internacional"_s);
            look(waysPay, u"ways of pay"_s);
            waysPay->BtnEdit->click();
            look(waysPay, u"ways of pay, modifying"_s);
            waysPay->BtnCancel->click();
            waysPay->reject();
        });
        window().MiWaysPaysClick();
        // the services (modified in the input dialog, never in the window)
        db.execSQL(u"INSERT INTO services (description) VALUES ('Servicio a domicilio noc')"_s);
        whenShown<TFrServices>(u"FrServices"_s, [this](TFrServices *services) {
            look(services, u"services"_s);
            services->reject();
        });
        window().MiServicesClick();
        // the mobile devices, observing and modifying one with long names
        db.execSQL(u"INSERT INTO devices (mark, model, codeDevice, aliasDevice, isAuthorized) VALUES ('Samsung', "
                   u"'Galaxy S23 Ultra 5G Enterprise Edition', '7f3a9c21-54be-4d0a-9e61-0c2f8b7a1d44', "
                   u"'Terminal de la terraza del fondo', true)"_s);
        whenShown<TFrDevices>(u"FrDevices"_s, [this](TFrDevices *devices) {
            look(devices, u"devices"_s);
            devices->BtnEdit->click();
            look(devices, u"devices, modifying"_s);
            devices->BtnCancel->click();
            devices->reject();
        });
        window().MiDevicesClick();
        // the tables, observing and modifying one assigned to a user, and adding
        whenShown<TFrTables>(u"FrTables"_s, [this](TFrTables *tables) {
            selectRow(tables->SgList, u"Mesa 1"_s);
            look(tables, u"tables"_s);
            tables->BtnEdit->click();
            look(tables, u"tables, modifying"_s);
            tables->BtnCancel->click();
            // Modifying has been cancelled just before, so adding starts from the observing state.
            tables->BtnAdd->click();
            look(tables, u"tables, adding"_s);
            tables->BtnCancel->click();
            tables->reject();
        });
        window().MiTablesClick();
        // the business data, observing and modifying, with the longest texts the columns hold
        db.execSQL(u"UPDATE config SET businessName = :n, streetAndNumber = :s, town = :t"_s,
                   {u"Restaurante y Cafetería Los Portales de San Juan, S.A."_s,
                    u"Avenida Revolución Mexicana número 1234, interior 5"_s,
                    u"San Pedro Tlaquepaque, Jalisco, México"_s});
        whenShown<TFrBusinessData>(u"FrBusinessData"_s, [this](TFrBusinessData *business) {
            look(business, u"business data"_s);
            business->BtnEdit->click();
            look(business, u"business data, modifying"_s);
            business->BtnCancel->click();
            business->reject();
        });
        window().MiBusinessDataClick();
        // the general settings, observing and modifying, and the reasons'
        // editor over them with the longest reason the column holds
        db.execSQL(u"INSERT INTO void_reasons (description) VALUES "
                   u"('El cliente cambió de opinión después de probar el platillo: frío')"_s);
        whenShown<TFrConfig>(u"FrConfig"_s, [this](TFrConfig *config) {
            look(config, u"general settings"_s);
            config->BtnEdit->click();
            look(config, u"general settings, modifying"_s);
            config->BtnCancel->click();
            // Registered only now, after the settings have left their editing state and right
            // before the click that opens the reasons over them.
            whenShown<TFrVoidReasons>(u"FrVoidReasons"_s, [this](TFrVoidReasons *reasons) {
                look(reasons, u"void reasons"_s);
                reasons->reject();
            });
            config->BtnVoidReasons->click();
            config->reject();
        });
        window().MiGeneralClick();
        // the audit trail with today's acts and the longest texts its columns hold
        for (const int kind : {2, 4})
            db.execSQL(u"INSERT INTO audit_trail (kind, id_user, id_station, id_account, id_table, aliasName, "
                       u"id_article, qtyBefore, qtyAfter, priceBefore, priceAfter, amountBefore, amountAfter, reason) "
                       u"SELECT :k, 2, :s, 123456, 1, 'Familia Hernández Zamora y primo', id, 1234.5, 234.25, "
                       u"1234567.5, 1234567.5, 1523548012.5, 289198741.5, "
                       u"'El cliente cambió de opinión después de probar el platillo: frío' "
                       u"FROM articles WHERE description = 'Enchiladas suizas gratinadas con crema y queso'"_s,
                       {kind, window().session().idPc});
        // Any error recorded since the station was created ends the run here, with the messages
        // joined so that the failure shows what went wrong.
        QVERIFY2(m_messages.errors().isEmpty(), qPrintable(m_messages.errors().join(u'\n')));
        whenShown<TFrAuditTrail>(u"FrAuditTrail"_s, [this](TFrAuditTrail *trail) {
            look(trail, u"audit trail"_s);
            // The filters are chosen by their visible text, so the test does not depend on the
            // order of the entries.
            trail->CbKinds->setCurrentIndex(trail->CbKinds->findText(u"Artículo enviado reducido"_s));
            trail->Filter->CbUsers->setCurrentIndex(trail->Filter->CbUsers->findText(u"maria"_s));
            look(trail, u"audit trail, a user's reduced items"_s);
            trail->reject();
        });
        window().MiAuditTrailClick();
        // this station, observing and modifying, its three printers and fonts chosen
        window().setPrinting(&m_printing);
        db.execSQL(u"UPDATE stations SET name = 'Caja principal 2', ticket = :t, fontTicket = 'DejaVu Sans Mono', "
                   u"kitchen = :k, fontKitchen = 'DejaVu Serif', bar = :b, fontBar = 'Open Sans' WHERE id = :id"_s,
                   {m_printing.installed.at(0), m_printing.installed.at(1), m_printing.installed.at(2),
                    window().session().idPc});
        whenShown<TFrThisStation>(u"FrThisStation"_s, [this](TFrThisStation *thisStation) {
            look(thisStation, u"this station"_s);
            thisStation->BtnEdit->click();
            look(thisStation, u"this station, modifying"_s);
            thisStation->BtnCancel->click();
            thisStation->reject();
        });
        window().MiThisStationClick();
        // the day's close, with the account charged above and the two still open
        whenShown<TFrCashClose>(u"FrCashClose"_s, [this](TFrCashClose *close) {
            look(close, u"cash close, calculating"_s);
            // Runs the event loop while it polls, so the calculation can deliver its result, and
            // goes on as soon as it ends, after 30 s at most.
            QTRY_VERIFY_WITH_TIMEOUT(!close->isCalculating(), 30000);
            look(close, u"cash close"_s);
            close->reject();
        });
        window().MiCashCloseClick();
        // the station's drawer: a closed session of large figures listed, a
        // new one opened, cash taken out and the count by denominations
        {
            // The cashier comes from the session, so this needs the user logged in above.
            const Drawer::Cashier cashier = Drawer::cashier(window().session());
            const qint32 id = Drawer::open(db, cashier, u"99999999.99"_s).session.id;
            Drawer::move(db, cashier, id, Drawer::Move::TakeOut, u"12345678.9"_s, u"Depósito al banco"_s);
            Drawer::Count count;
            // The count equals what should be left: 99999999.99 − 12345678.90 = 87654321.09. The
            // session is therefore closed without a difference, and the window opens with the
            // drawer closed and a past session to list.
            Drawer::countTotal(u"87654321.09"_s, &count);
            Drawer::close(db, cashier, id, count);
            QVERIFY2(m_messages.errors().isEmpty(), qPrintable(m_messages.errors().join(u'\n')));
        }
        whenShown<TFrDrawer>(u"FrDrawer"_s, [this](TFrDrawer *drawer) {
            look(drawer, u"drawer, closed"_s);
            drawer->BtnOpen->click();
            drawer->EdAmount->setText(u"99999999.99"_s);
            look(drawer, u"drawer, opening"_s);
            drawer->BtnAccept->click();
            look(drawer, u"drawer, open"_s);
            drawer->BtnTakeOut->click();
            drawer->EdAmount->setText(u"12345678.9"_s);
            drawer->EdReason->setText(u"Depósito al banco del día"_s);
            look(drawer, u"drawer, taking cash out"_s);
            // The take-out above was filled in only to be looked at. It is left without BtnAccept,
            // so no cash movement is stored for it.
            drawer->BtnCloseDrawer->click();
            // Fills each denomination with six digits, which makes the totals computed from them
            // as wide as the screen has to bear.
            for (QLineEdit *pieces : std::as_const(drawer->EdPieces))
                pieces->setText(u"999999"_s);
            look(drawer, u"drawer, counting"_s);
            drawer->RbTotal->click();
            drawer->EdCounted->setText(u"99999999.99"_s);
            look(drawer, u"drawer, counting the total"_s);
            // Neither count has been accepted, so the window closes with the new session still
            // open.
            drawer->reject();
        });
        window().MiDrawerClick();

        // the windows of their own
        TFrAbout about;
        // These windows are created here and not by the station, so each is shown and passed to
        // look() as its own top-level window.
        about.show();
        look(&about, u"about"_s);
        TFrHelpLogin help;
        help.show();
        look(&help, u"first-use help"_s);
        TFrWelcome welcome;
        welcome.show();
        look(&welcome, u"splash"_s);
        // the pad and the keyboard of touch stations, the keyboard in capitals too
        QLineEdit typed;
        // The line edit is declared before the pad and the keyboard that type into it, so it is
        // destroyed after both. It is never shown itself.
        TFrNumpad numpad;
        numpad.showFor(QRect(0, 0, 0, 0), &typed);
        look(&numpad, u"numeric pad"_s);
        TFrKeyboard keyboard;
        keyboard.showFor(&typed, QRect(0, 0, 0, 0));
        look(&keyboard, u"keyboard"_s);
        // The key's handler is called directly. Capitals are wider than small letters, so the keys
        // have to be measured again.
        keyboard.ButtonClick(keyboard.key(u"Mayus"_s));
        look(&keyboard, u"keyboard, capitals"_s);

        // The station is released before the verdict, because QVERIFY2 leaves the function when it
        // fails. From here on db, page, menu and the other pointers into the window are no longer
        // valid.
        m_station.reset();
        // Each fault also gets a line of its own in the log; noquote keeps Qt from wrapping it in
        // quotes and escaping the ones it contains.
        for (const QString &fault : std::as_const(m_faults))
            qWarning().noquote() << fault;
        QVERIFY2(m_faults.isEmpty(), qPrintable(u"\n"_s + m_faults.join(u'\n')));
    }
};

// Widgets need a QApplication, which this macro creates before the test object runs.
QTEST_MAIN(TestScreensFit)
#include "TestScreensFit.moc"

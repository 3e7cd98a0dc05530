/*
 * Edits what belongs to this one workstation: its name, its touch and start-up choices, the
 * printer and font of three printouts, and the cash drawer. The printouts share one set of
 * controls built by printoutGroup, and loops over printouts() treat them alike. FormShow fills the
 * printer and font lists first, because load selects by name in them. store writes the settings
 * under m_session.idPc, updates the session and notifies; the start-up choice is only remembered
 * there and reaches the system in done.
 */
#include "admin/UnThisStation.h"

#include "admin/ThisStation.h"
#include "data/ChangeNotifier.h"
#include "data/Formats.h"
#include "data/Session.h"
#include "platform/Autostart.h"
#include "platform/EscPos.h"
#include "platform/Printing.h"
#include "widgets/WindowLook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const auto kStartUpFailed = u"Error al configurar iniciar app cuando inicie la sesión"_s;

// Millimetres to a tenth, without trailing zeros: 80, 57.5.
QString millimetres(double mm)
{
    // Rounding comes before formatting: 79.96 becomes 800 tenths and prints as 80, 57.53 becomes
    // 575 and prints with one decimal. The locale decides the decimal sign.
    return Formats::locale().toString(std::round(mm * 10) / 10, 'f', QLocale::FloatingPointShortest);
}

// The entry of a printer list naming the printer, letter case ignored, as
// the printing facility finds its printers; -1 for an empty name or one not
// installed.
int printerIndex(const QComboBox *printers, const QString &name)
{
    // Only the wanted name is trimmed; the entries are compared as they stand. MatchFixedString
    // compares the whole text, so "Caja" does not find "Caja 2".
    const QString wanted = name.trimmed();
    return wanted.isEmpty() ? -1 : printers->findText(wanted, Qt::MatchFixedString);
}

QComboBox *dropDownList(const QString &name, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    // long printer and font names do not widen the window
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(30);
    return combo;
}

QCheckBox *checkBox(const QString &name, const QString &caption, QWidget *parent)
{
    auto *check = new QCheckBox(caption, parent);
    check->setObjectName(name);
    return check;
}

} // namespace

TFrThisStation::TFrThisStation(Database &db, Messages &messages, TSession &session, PrintingFacility &printing,
                               ChangeNotifier &notifier, QWidget *parent)
    : SettingsEditor(db, messages, parent), m_session(session), m_printing(printing), m_notifier(notifier)
{
    setObjectName(u"FrThisStation"_s);
    setWindowTitle(u"Configuración de éste equipo"_s);
    resize(600, 640);

    QWidget *panel = fieldsPanel();
    EdPcName = new QLineEdit(panel);
    EdPcName->setObjectName(u"EdPcName"_s);
    EdPcName->setMaxLength(ThisStation::kNameLength);
    ChkIsTouch = checkBox(u"ChkIsTouch"_s, u"Es touch?"_s, panel);
    ChkIsScrollWidthed = checkBox(u"ChkIsScrollWidthed"_s, u"Barras de desplazamiento anchas?"_s, panel);
    // kept as stored: the wide scroll bars follow the station's row
    ChkIsScrollWidthed->setVisible(false);
    ChkIsStartUp = checkBox(u"ChkIsStartUp"_s, u"Iniciar app cuando inicie la sesión?"_s, panel);

    m_ticket = printoutGroup(u"Ticket"_s, u"Impresora de las cuentas"_s, panel);
    m_kitchen = printoutGroup(u"Kitchen"_s, u"Impresora pedidos a cocina"_s, panel);
    m_bar = printoutGroup(u"Bar"_s, u"Impresora pedidos al bar"_s, panel);
    // The public members are second names for the widgets held in m_ticket, m_kitchen and m_bar,
    // not copies. They have to be assigned before the code below, which reaches the ticket's
    // widgets through them.
    GbTicket = m_ticket.group;
    CbPrintersTicket = m_ticket.printers;
    BtnCleanPrinterTicket = m_ticket.clean;
    CbFontsTicket = m_ticket.fonts;
    SpinSizeTicket = m_ticket.size;
    ChkIsBoldTicket = m_ticket.bold;
    ChkIsItalicTicket = m_ticket.italic;
    CbKindTicket = m_ticket.kind;
    CbPaperTicket = m_ticket.paper;
    SpinDotsTicket = m_ticket.dots;
    GbKitchen = m_kitchen.group;
    CbPrintersKitchen = m_kitchen.printers;
    BtnCleanPrinterKitchen = m_kitchen.clean;
    CbFontsKitchen = m_kitchen.fonts;
    SpinSizeKitchen = m_kitchen.size;
    ChkIsBoldKitchen = m_kitchen.bold;
    ChkIsItalicKitchen = m_kitchen.italic;
    CbKindKitchen = m_kitchen.kind;
    CbPaperKitchen = m_kitchen.paper;
    SpinDotsKitchen = m_kitchen.dots;
    GbBar = m_bar.group;
    CbPrintersBar = m_bar.printers;
    BtnCleanPrinterBar = m_bar.clean;
    CbFontsBar = m_bar.fonts;
    SpinSizeBar = m_bar.size;
    ChkIsBoldBar = m_bar.bold;
    ChkIsItalicBar = m_bar.italic;
    CbKindBar = m_bar.kind;
    CbPaperBar = m_bar.paper;
    SpinDotsBar = m_bar.dots;

    // the ticket's group also has the cash drawer on its printer's port, and
    // tells the paper its printer prints on
    auto *ticketLayout = static_cast<QGridLayout *>(GbTicket->layout());
    CbDrawerPin = new QComboBox(GbTicket);
    CbDrawerPin->setObjectName(u"CbDrawerPin"_s);
    // The data is the pin number itself, and that number is what gets stored, not the position in
    // the list.
    CbDrawerPin->addItem(u"Pin 2"_s, 2);
    CbDrawerPin->addItem(u"Pin 5"_s, 5);
    CbDrawerPin->setToolTip(u"El conector del cajón en la impresora de las cuentas"_s);
    const auto pulseBox = [this](const QString &name, const QString &prefix, const QString &tip) {
        auto *spin = new QSpinBox(GbTicket);
        spin->setObjectName(name);
        spin->setRange(2, ThisStation::kLongestPulseMs);
        spin->setSingleStep(2);
        spin->setPrefix(prefix);
        spin->setSuffix(u" ms"_s);
        spin->setToolTip(tip);
        return spin;
    };
    SpinDrawerOn = pulseBox(u"SpinDrawerOn"_s, u"Pulso "_s, u"Cuánto tiempo se acciona el cajón"_s);
    SpinDrawerOff = pulseBox(u"SpinDrawerOff"_s, u"Pausa "_s, u"Cuánto descansa después"_s);
    // The shared grid uses rows 0 to 3, so rowCount gives 4 and the drawer takes row 4. The paper
    // label then gets row 5 and spans to the last column.
    const int drawerRow = ticketLayout->rowCount();
    ticketLayout->addWidget(new QLabel(u"Cajón"_s, GbTicket), drawerRow, 0);
    ticketLayout->addWidget(CbDrawerPin, drawerRow, 1);
    ticketLayout->addWidget(SpinDrawerOn, drawerRow, 2);
    ticketLayout->addWidget(SpinDrawerOff, drawerRow, 3);
    LbPaperTicket = new QLabel(GbTicket);
    LbPaperTicket->setObjectName(u"LbPaperTicket"_s);
    ticketLayout->addWidget(LbPaperTicket, ticketLayout->rowCount(), 1, 1, -1);
    connect(CbPrintersTicket, &QComboBox::currentIndexChanged, this, &TFrThisStation::showPaper);
    connect(CbKindTicket, &QComboBox::currentIndexChanged, this, &TFrThisStation::showPaper);
    connect(CbPaperTicket, &QComboBox::currentIndexChanged, this, &TFrThisStation::showPaper);
    for (const PrintoutControls &printout : printouts())
        connect(printout.kind, &QComboBox::currentIndexChanged, this, &TFrThisStation::enableEscPos);
    // The first kind became current while printoutGroup was adding it, before this connection
    // existed, so the enabled state is set once by hand.
    enableEscPos();

    auto *name = new QFormLayout;
    name->addRow(u"Nombre del equipo"_s, EdPcName);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(name);
    layout->addWidget(ChkIsTouch);
    layout->addWidget(ChkIsScrollWidthed);
    layout->addWidget(ChkIsStartUp);
    layout->addWidget(GbTicket);
    layout->addWidget(GbKitchen);
    layout->addWidget(GbBar);
    layout->addStretch();
}

TFrThisStation::PrintoutControls TFrThisStation::printoutGroup(const QString &suffix, const QString &title,
                                                               QWidget *parent)
{
    // Only pointers are gathered here; the widgets belong to the group box. The suffix completes
    // the object names: "Bar" gives GbBar, CbPrintersBar and so on.
    PrintoutControls controls;
    controls.group = new QGroupBox(title, parent);
    controls.group->setObjectName(u"Gb"_s + suffix);
    QGroupBox *group = controls.group;
    controls.printers = dropDownList(u"CbPrinters"_s + suffix, group);
    controls.clean = speedButton(u"BtnCleanPrinter"_s + suffix, u"Limpiar"_s, u"Limpiar"_s, group);
    controls.fonts = dropDownList(u"CbFonts"_s + suffix, group);
    controls.size = new QSpinBox(group);
    controls.size->setObjectName(u"SpinSize"_s + suffix);
    controls.size->setRange(ThisStation::kSmallestFontSize, ThisStation::kLargestFontSize);
    controls.bold = checkBox(u"ChkIsBold"_s + suffix, u"Negrita"_s, group);
    controls.italic = checkBox(u"ChkIsItalic"_s + suffix, u"Inclinada"_s, group);
    // no printer: the printout is not configured
    connect(controls.clean, &QToolButton::clicked, controls.printers,
            [printers = controls.printers] { printers->setCurrentIndex(-1); });
    controls.kind = new QComboBox(group);
    controls.kind->setObjectName(u"CbKind"_s + suffix);
    controls.kind->addItem(u"Controlador de la impresora"_s, int(ThisStation::Kind::Driver));
    controls.kind->addItem(u"ESC/POS directo"_s, int(ThisStation::Kind::EscPos));
    controls.kind->setToolTip(u"ESC/POS directo: una impresora de tickets en una cola sin controlador (raw)"_s);
    controls.paper = new QComboBox(group);
    controls.paper->setObjectName(u"CbPaper"_s + suffix);
    for (const int mm : ThisStation::kPapersMm)
        controls.paper->addItem(u"%1 mm"_s.arg(mm), mm);
    controls.dots = new QSpinBox(group);
    controls.dots->setObjectName(u"SpinDots"_s + suffix);
    controls.dots->setRange(ThisStation::kFewestDots, ThisStation::kMostDots);
    controls.dots->setSingleStep(8);
    controls.dots->setSuffix(u" puntos"_s);
    controls.dots->setToolTip(u"Los puntos que imprime la cabeza a lo ancho del papel"_s);
    // a roll chosen brings its printers' usual dots
    connect(controls.paper, &QComboBox::activated, controls.dots, [paper = controls.paper, dots = controls.dots] {
        // activated is sent only for a choice by the user, so load can select a roll without this
        // replacing stored dots that differ from the usual. The pointers are captured by copy,
        // because controls is a local that is gone when this runs.
        dots->setValue(ThisStation::usualDots(paper->currentData().toInt()));
    });

    // The constructor casts the ticket group's layout to QGridLayout and adds rows after these, so
    // this has to stay a grid.
    auto *grid = new QGridLayout(group);
    grid->addWidget(new QLabel(u"Impresora"_s, group), 0, 0);
    grid->addWidget(controls.printers, 0, 1, 1, 3);
    grid->addWidget(controls.clean, 0, 4);
    grid->addWidget(new QLabel(u"Fuente"_s, group), 1, 0);
    grid->addWidget(controls.fonts, 1, 1, 1, 3);
    grid->addWidget(new QLabel(u"Tamaño"_s, group), 2, 0);
    grid->addWidget(controls.size, 2, 1);
    grid->addWidget(controls.bold, 2, 2);
    grid->addWidget(controls.italic, 2, 3);
    grid->addWidget(new QLabel(u"Tipo"_s, group), 3, 0);
    grid->addWidget(controls.kind, 3, 1);
    grid->addWidget(controls.paper, 3, 2);
    grid->addWidget(controls.dots, 3, 3);
    grid->setColumnStretch(3, 1);
    return controls;
}

QList<TFrThisStation::PrintoutControls> TFrThisStation::printouts() const
{
    // The structs are copied, but they hold pointers, so a loop over them works on the real
    // widgets.
    return {m_ticket, m_kitchen, m_bar};
}

void TFrThisStation::FormShow()
{
    // the printers installed and the fonts now, not when the window was last shown
    const QStringList printers = m_printing.printers();
    QStringList fonts = m_printing.fonts();
    fonts.sort(Qt::CaseInsensitive);
    for (const PrintoutControls &printout : printouts()) {
        // Clearing, filling and resetting the box can each change its current entry, and for the
        // ticket that would run showPaper with its printer lookup each time. The blocker lasts for
        // this pass of the loop; showPaper is called once at the end.
        const QSignalBlocker quiet(printout.printers);
        printout.printers->clear();
        printout.printers->addItems(printers);
        // Filling an empty box makes its first entry current. Without this, a failed load would
        // show the first printer as if it had been chosen.
        printout.printers->setCurrentIndex(-1);
        printout.fonts->clear();
        printout.fonts->addItems(fonts);
        printout.fonts->setCurrentIndex(-1);
    }
    // Called only now that the lists are full: load looks the stored printer and font up in them,
    // and empty lists would leave both unchosen.
    SettingsEditor::FormShow();
    // Needed even when load returned early, because the printer signals were blocked above.
    showPaper();
}

void TFrThisStation::done(int result)
{
    applyStartUp();
    SettingsEditor::done(result);
    // filled again on the next show
    for (const PrintoutControls &printout : printouts()) {
        // Not blocked here: when the ticket had a printer chosen, emptying its list runs
        // showPaper, which finds no printer and clears the label.
        printout.printers->clear();
        printout.fonts->clear();
    }
}

void TFrThisStation::load()
{
    const std::optional<ThisStation::Values> values = ThisStation::load(db(), m_session.idPc);
    if (!values)
        return; // the box was shown; the controls keep what they showed
    EdPcName->setText(values->name);
    ChkIsTouch->setChecked(values->isTouch);
    ChkIsScrollWidthed->setChecked(values->isScrollWidthed);
    ChkIsStartUp->setChecked(values->isStartUp);
    const auto show = [](const PrintoutControls &controls, const ThisStation::Printout &printout) {
        controls.printers->setCurrentIndex(printerIndex(controls.printers, printout.printer));
        // fonts by their exact family name
        controls.fonts->setCurrentIndex(controls.fonts->findText(printout.font));
        controls.size->setValue(printout.size);
        controls.bold->setChecked(printout.isBold);
        controls.italic->setChecked(printout.isItalic);
        controls.kind->setCurrentIndex(controls.kind->findData(int(printout.kind)));
        // A roll that is not offered falls back to the first one in kPapersMm.
        controls.paper->setCurrentIndex(std::max(0, controls.paper->findData(printout.paperMm)));
        controls.dots->setValue(printout.dots);
    };
    show(m_ticket, values->ticket);
    show(m_kitchen, values->kitchen);
    show(m_bar, values->bar);
    // An unknown pin, say 3, is not found and falls back to entry 0, pin 2.
    CbDrawerPin->setCurrentIndex(std::max(0, CbDrawerPin->findData(values->drawerPin)));
    // The spin box limits what it is given: a stored 0 appears as 2, the lower end of its range.
    SpinDrawerOn->setValue(values->drawerOnMs);
    SpinDrawerOff->setValue(values->drawerOffMs);
    // currentIndexChanged stays silent when the loaded index equals the one shown, so both are
    // called outright. showPaper may also have run midway through show, when the ticket's kind and
    // roll were still the previous ones.
    enableEscPos();
    showPaper();
}

std::optional<EditorDialog::Refusal> TFrThisStation::validate()
{
    // stored trimmed: the status bar shows "Equipo: Caja 1", not its blanks
    EdPcName->setText(EdPcName->text().trimmed());
    if (const std::optional<QString> why = ThisStation::nameRefusal(db(), m_session.idPc, EdPcName->text()))
        return Refusal{*why, EdPcName};
    return std::nullopt;
}

bool TFrThisStation::store()
{
    // Fills Printout by position, so this order must follow its members.
    const auto printoutOf = [](const PrintoutControls &controls) {
        // a list with no entry chosen gives an empty text
        return ThisStation::Printout{controls.printers->currentText(),
                                     controls.fonts->currentText(),
                                     controls.size->value(),
                                     controls.bold->isChecked(),
                                     controls.italic->isChecked(),
                                     ThisStation::Kind(controls.kind->currentData().toInt()),
                                     controls.paper->currentData().toInt(),
                                     controls.dots->value()};
    };
    ThisStation::Values values;
    values.name = EdPcName->text();
    values.isTouch = ChkIsTouch->isChecked();
    values.isScrollWidthed = ChkIsScrollWidthed->isChecked();
    values.isStartUp = ChkIsStartUp->isChecked();
    values.ticket = printoutOf(m_ticket);
    values.kitchen = printoutOf(m_kitchen);
    values.bar = printoutOf(m_bar);
    values.drawerPin = CbDrawerPin->currentData().toInt();
    values.drawerOnMs = SpinDrawerOn->value();
    values.drawerOffMs = SpinDrawerOff->value();
    // Nothing below runs when the save fails: the session and the remembered start-up choice stay
    // as they were, and no signal goes out.
    if (!ThisStation::save(db(), m_session.idPc, values))
        return false;
    // The session is updated before the signal, so a slot connected directly already reads the new
    // value.
    m_session.isTouch = values.isTouch;
    // Only noted here; a second save before closing overwrites it, and done applies the last one.
    m_savedStartUp = values.isStartUp;
    emit m_notifier.stationChanged();
    return true;
}

QWidget *TFrThisStation::firstField() const
{
    return EdPcName;
}

void TFrThisStation::enableEscPos()
{
    for (const PrintoutControls &printout : printouts()) {
        // With the ticket on ESC/POS and the kitchen on the driver, the ticket's roll, dots and
        // drawer controls are enabled and the kitchen's roll and dots are not. Disabled controls
        // keep their values, and store still writes them.
        const bool escPos = printout.kind->currentData().toInt() == int(ThisStation::Kind::EscPos);
        printout.paper->setEnabled(escPos);
        printout.dots->setEnabled(escPos);
    }
    const bool drawer = CbKindTicket->currentData().toInt() == int(ThisStation::Kind::EscPos);
    for (QWidget *control : std::initializer_list<QWidget *>{CbDrawerPin, SpinDrawerOn, SpinDrawerOff})
        control->setEnabled(drawer);
}

void TFrThisStation::showPaper()
{
    const QString printer = CbPrintersTicket->currentText();
    std::optional<PaperWidth> paper = printer.isEmpty() ? std::nullopt : m_printing.paperWidth(printer);
    // an ESC/POS printer prints on the roll chosen here, not its queue's paper
    if (paper && CbKindTicket->currentData().toInt() == int(ThisStation::Kind::EscPos)) {
        // With a queue reporting 210 mm and an 80 mm roll chosen, the label gives 80 and the
        // printable width that EscPos::printableMm returns for it.
        const int mm = CbPaperTicket->currentData().toInt();
        paper = PaperWidth{double(mm), EscPos::printableMm(mm)};
    }
    LbPaperTicket->setText(
        paper ? u"Papel: %1 mm (%2 mm imprimibles)"_s.arg(millimetres(paper->widthMm), millimetres(paper->printableMm))
              : QString());
}

void TFrThisStation::applyStartUp()
{
    // No value means that nothing was saved since the start-up choice was last applied, so the
    // system is left alone; false is a value too and switches the start-up off.
    if (!m_savedStartUp)
        return;
    // exchange empties the member while reading it, so closing again without a save does not apply
    // the choice a second time.
    const bool startUp = *std::exchange(m_savedStartUp, std::nullopt);
    const bool applied = startUp ? Autostart::enable(QCoreApplication::applicationFilePath(), QDir::currentPath()) : Autostart::disable();
    // A failure is only reported; the setting stays in the database as saved.
    if (!applied)
        popup(kStartUpFailed);
}

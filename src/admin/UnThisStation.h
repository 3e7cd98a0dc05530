#pragma once

#include "admin/SettingsEditor.h"

#include <optional>

class ChangeNotifier;
class PrintingFacility;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;
struct TSession;

// TFrThisStation, "Configuración de éste equipo": this station's name,
// whether it is a touch station, whether the program starts with the desktop
// session, and the printer and font of the account tickets and of the
// kitchen's and the bar's requests, each printer driven by its queue's
// driver or in ESC/POS directly (with its roll and dots), and the cash
// drawer's pulse on the ticket printer. A save has the main window show the new
// name at once; the tickets use the new printers from the next one printed.
// Starting with the session is the user's setting on this computer: it
// follows the last save when the window closes.
class TFrThisStation final : public SettingsEditor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrThisStation)

public:
    TFrThisStation(Database &db, Messages &messages, TSession &session, PrintingFacility &printing,
                   ChangeNotifier &notifier, QWidget *parent = nullptr);

    // The printers and the fonts are read again, then the stored values.
    void FormShow() override;
    void done(int result) override;

    QLineEdit *EdPcName = nullptr;
    QCheckBox *ChkIsTouch = nullptr;
    QCheckBox *ChkIsScrollWidthed = nullptr;
    QCheckBox *ChkIsStartUp = nullptr;

    QGroupBox *GbTicket = nullptr;
    QComboBox *CbPrintersTicket = nullptr;
    QToolButton *BtnCleanPrinterTicket = nullptr;
    QComboBox *CbFontsTicket = nullptr;
    QSpinBox *SpinSizeTicket = nullptr;
    QCheckBox *ChkIsBoldTicket = nullptr;
    QCheckBox *ChkIsItalicTicket = nullptr;
    QComboBox *CbKindTicket = nullptr;
    QComboBox *CbPaperTicket = nullptr;
    QSpinBox *SpinDotsTicket = nullptr;
    // the cash drawer on the ticket printer's port (ESC/POS only)
    QComboBox *CbDrawerPin = nullptr;
    QSpinBox *SpinDrawerOn = nullptr;
    QSpinBox *SpinDrawerOff = nullptr;
    // The paper the chosen printer prints the tickets on.
    QLabel *LbPaperTicket = nullptr;

    QGroupBox *GbKitchen = nullptr;
    QComboBox *CbPrintersKitchen = nullptr;
    QToolButton *BtnCleanPrinterKitchen = nullptr;
    QComboBox *CbFontsKitchen = nullptr;
    QSpinBox *SpinSizeKitchen = nullptr;
    QCheckBox *ChkIsBoldKitchen = nullptr;
    QCheckBox *ChkIsItalicKitchen = nullptr;
    QComboBox *CbKindKitchen = nullptr;
    QComboBox *CbPaperKitchen = nullptr;
    QSpinBox *SpinDotsKitchen = nullptr;

    QGroupBox *GbBar = nullptr;
    QComboBox *CbPrintersBar = nullptr;
    QToolButton *BtnCleanPrinterBar = nullptr;
    QComboBox *CbFontsBar = nullptr;
    QSpinBox *SpinSizeBar = nullptr;
    QCheckBox *ChkIsBoldBar = nullptr;
    QCheckBox *ChkIsItalicBar = nullptr;
    QComboBox *CbKindBar = nullptr;
    QComboBox *CbPaperBar = nullptr;
    QSpinBox *SpinDotsBar = nullptr;

protected:
    void load() override;
    std::optional<Refusal> validate() override;
    bool store() override;
    QWidget *firstField() const override;

private:
    // The controls of one printout's group.
    struct PrintoutControls
    {
        QGroupBox *group = nullptr;
        QComboBox *printers = nullptr;
        QToolButton *clean = nullptr;
        QComboBox *fonts = nullptr;
        QSpinBox *size = nullptr;
        QCheckBox *bold = nullptr;
        QCheckBox *italic = nullptr;
        QComboBox *kind = nullptr;
        QComboBox *paper = nullptr;
        QSpinBox *dots = nullptr;
    };

    PrintoutControls printoutGroup(const QString &suffix, const QString &title, QWidget *parent);
    QList<PrintoutControls> printouts() const;
    void showPaper();
    // The roll, the dots and the drawer only count for an ESC/POS printer.
    void enableEscPos();
    void applyStartUp();

    TSession &m_session;
    PrintingFacility &m_printing;
    ChangeNotifier &m_notifier;
    PrintoutControls m_ticket;
    PrintoutControls m_kitchen;
    PrintoutControls m_bar;
    // What the last save stored for starting with the session; nothing
    // while the window has not saved since it showed.
    std::optional<bool> m_savedStartUp;
};

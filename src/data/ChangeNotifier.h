#pragma once

#include <QObject>

// Announcements of changes that other views show: an editor or a dialog says
// what it changed, and the sections and the main window that show it reload.
// Nothing that announces needs to know who listens.
class ChangeNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChangeNotifier)

public:
    using QObject::QObject;

signals:
    // Tables added, changed, moved or removed.
    void floorChanged();
    // Categories or articles changed.
    void menuChanged();
    // The business's name, address or logo.
    void businessDataChanged();
    // The general settings (the opening rule, the buttons shown, the phones' server).
    void generalSettingsChanged();
    // This station's settings (name, touch, printers).
    void stationChanged();
    // An account (its header, client, items or totals) changed here.
    void accountChanged(qint32 idAccount);
};

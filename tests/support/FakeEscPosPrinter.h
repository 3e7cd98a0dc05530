#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>

// A receipt printer on 127.0.0.1 for tests, on a port of its own: it reads
// the ESC/POS commands it is sent as a printer would (written here from the
// commands' definitions, not from the program's encoder), prints the raster
// of each ticket into an image that ends at its cut, records drawer pulses,
// and answers real-time status requests as told. It runs on a thread of
// its own, so it answers while the test waits on CUPS or on a status.
class FakeEscPosPrinter final
{
public:
    // What it answers to DLE EOT.
    enum class Answer { Ready, NoPaper, CoverOpen, Silent };

    struct Pulse
    {
        int pin = 0;  // 2 or 5
        int onMs = 0; // as the printer counts them: steps of 2 ms
        int offMs = 0;
    };

    FakeEscPosPrinter();
    ~FakeEscPosPrinter();
    Q_DISABLE_COPY_MOVE(FakeEscPosPrinter)

    quint16 port() const;
    // "socket://127.0.0.1:PORT": what a raw queue for it is given.
    QString uri() const;

    void setAnswer(Answer answer);

    // The tickets cut so far: each the dots it printed, one bit a dot
    // (Format_Mono, index 1 black), as wide as its raster commands say.
    QList<QImage> tickets() const;
    QList<Pulse> pulses() const;
    int statusRequests() const;
    // Bytes that were no command it knows, and rasters of a width other
    // than the ticket's first: a printer would print them as garbage.
    QByteArray garbage() const;
    // Forgets what it received.
    void clear();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

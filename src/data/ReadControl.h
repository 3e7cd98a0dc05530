#pragma once

// What a long read is handed: where it tells how far it got and where it
// asks whether to go on. A read of several statements reports a step after
// each and stops between them when told; the statement running when it is
// told is cut by the connection (BackgroundRead). This default reports to
// nobody and never stops: for a read run on the spot.
class ReadControl
{
public:
    ReadControl() = default;
    virtual ~ReadControl() = default;
    ReadControl(const ReadControl &) = delete;
    ReadControl &operator=(const ReadControl &) = delete;

    // step of steps are done (1 after the first statement).
    virtual void progress(int step, int steps)
    {
        (void)step;
        (void)steps;
    }
    // True once the read was cancelled or replaced: nobody waits for it.
    virtual bool stopped() const { return false; }
};

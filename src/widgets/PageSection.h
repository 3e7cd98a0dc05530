#pragma once

#include "widgets/Section.h"

#include <functional>

// A section whose page has no state of its own to load or let go beyond
// what its owner does on entering and leaving it (the password and login
// pages, and pages still to come).
class PageSection final : public Section
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageSection)

public:
    PageSection(QWidget *page, std::function<void()> entering = {}, std::function<void()> leaving = {},
                QObject *parent = nullptr)
        : Section(parent), m_page(page), m_entering(std::move(entering)), m_leaving(std::move(leaving))
    {}

    QWidget *page() override { return m_page; }
    void enter() override
    {
        if (m_entering)
            m_entering();
    }
    void leave() override
    {
        if (m_leaving)
            m_leaving();
    }
    // what the page holds goes, then it comes again
    void reload() override
    {
        leave();
        enter();
    }

private:
    QWidget *m_page;
    std::function<void()> m_entering;
    std::function<void()> m_leaving;
};

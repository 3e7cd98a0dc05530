#include "platform/ScrollBarWidth.h"

#include <QApplication>
#include <QEvent>
#include <QProxyStyle>
#include <QWidget>

namespace {

// Wraps whatever style the application had and changes only the thickness
// of scroll bars.
class ScrollBarStyle final : public QProxyStyle
{
    Q_OBJECT

public:
    ScrollBarStyle(QStyle *base, int width) : QProxyStyle(base), m_width(width) {}

    void setWidth(int width) { m_width = width; }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_ScrollBarExtent)
            return m_width;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    int m_width;
};

} // namespace

void setScrollBarWidth(bool wide)
{
    const int width = wide ? wideScrollBarWidth : standardScrollBarWidth;
    auto *style = qobject_cast<ScrollBarStyle *>(QApplication::style());
    if (!style) {
        // The proxy takes the current style as its base and the application
        // takes the proxy; setStyle lays out every existing widget again.
        QApplication::setStyle(new ScrollBarStyle(QApplication::style(), width));
        return;
    }
    if (style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, nullptr) == width)
        return;
    style->setWidth(width);
    // Scroll areas place their bars again on a style change; every other
    // widget asks its layout for a new size hint.
    const auto widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        QEvent change(QEvent::StyleChange);
        QCoreApplication::sendEvent(widget, &change);
        widget->updateGeometry();
    }
}

#include "ScrollBarWidth.moc"

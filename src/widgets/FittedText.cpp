#include "widgets/FittedText.h"

#include <QCache>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QTextLayout>

namespace {

// Where a block of text of that height starts in a room of that height.
int blockTop(int flags, int roomHeight, int blockHeight)
{
    if (flags & Qt::AlignBottom)
        return roomHeight - blockHeight;
    if (flags & Qt::AlignVCenter)
        return (roomHeight - blockHeight) / 2;
    return 0;
}

// The lines of text wrapped at width as a label wraps them.
QStringList wrappedLines(const QFont &font, int width, const QString &text, QTextOption::WrapMode mode)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(mode);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

struct Fit
{
    int pixelSize = 0;
    QString shown;
    bool cut = false; // the text shown is not the whole text
};

// A fit depends on nothing but the font, the sizes, the flags, the room and
// the text, and a menu fits the same names and prices at every build: the
// last few thousand fits are kept.
QCache<QString, Fit> &fits()
{
    static QCache<QString, Fit> cache(4096);
    return cache;
}

} // namespace

bool textFits(const QFont &font, const QSize &room, int flags, const QString &text)
{
    const QFontMetrics fm(font);
    const QRect block =
        fm.boundingRect(QRect(QPoint(0, 0), QSize(room.width(), 0x7fff)), flags & ~Qt::AlignVertical_Mask, text);
    if (block.width() > room.width())
        return false;
    if (block.height() <= room.height())
        return true;
    if (block.height() > fm.height() + fm.leading())
        return false; // several lines that do not fit
    // One line taller than its room fits when its ink does: a price in a
    // tight bar has no descender to lose.
    const QRect ink = fm.tightBoundingRect(text);
    const int baseline = blockTop(flags, room.height(), fm.height()) + fm.ascent();
    return baseline + ink.top() >= 0 && baseline + ink.bottom() < room.height();
}

namespace {

// The largest pixel size from designSize down to smallestPixelSize at which
// text fits the room, or the cut text at the smallest.
Fit fitText(QFont font, int designSize, int smallestPixelSize, int flags, const QSize &room, const QString &text,
            bool wordWrap)
{
    bool fits = false;
    for (int size = designSize;; --size) {
        font.setPixelSize(size);
        fits = textFits(font, room, flags, text);
        if (fits || size <= smallestPixelSize)
            break;
    }
    if (fits)
        return {font.pixelSize(), text, false};
    // Too long even at the smallest size: as many lines as fit, the last
    // one holding the rest, elided.
    const QFontMetrics fm(font);
    const QStringList lines = wordWrap
                                  ? wrappedLines(font, room.width(), text, QTextOption::WrapAtWordBoundaryOrAnywhere)
                                  : QStringList{text};
    QString shown;
    for (qsizetype n = lines.size(); n >= 1; --n) {
        QStringList kept = lines.mid(0, n - 1);
        kept.append(fm.elidedText(lines.mid(n - 1).join(u' '), Qt::ElideRight, room.width()));
        shown = kept.join(u'\n');
        if (textFits(font, room, flags, shown))
            break;
    }
    return {font.pixelSize(), shown, true};
}

} // namespace

void setFittedText(QLabel *label, const QString &text, int smallestPixelSize)
{
    QFont font = label->font();
    const int designSize = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QSize room = label->contentsRect().size();
    const QString key = font.key() + u'|' + QString::number(designSize) + u'|' + QString::number(smallestPixelSize) +
                        u'|' + QString::number(flags) + u'|' + QString::number(room.width()) + u'|' +
                        QString::number(room.height()) + u'|' + text;
    Fit *fit = fits().object(key);
    if (!fit) {
        fit = new Fit(fitText(font, designSize, smallestPixelSize, flags, room, text, label->wordWrap()));
        fits().insert(key, fit);
    }
    font.setPixelSize(fit->pixelSize);
    label->setFont(font);
    label->setText(fit->shown);
    label->setToolTip(fit->cut ? text : QString());
}

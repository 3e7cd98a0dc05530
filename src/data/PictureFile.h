#pragma once

#include <QByteArray>
#include <QString>

// A picture chosen for an article, a category or the business's logo, as it
// will be stored: the file's own bytes in its own format, or — when it is
// larger than a menu tile or a ticket's logo needs — the same picture
// scaled down and written again in that format. A file that is not a
// picture, or is too big to read, is refused with a message.
struct PictureFile
{
    QByteArray bytes; // empty when refused
    QString error;    // why it was refused

    // The longest side kept (the menu's cards are 96 pixels, the logo prints
    // at 203 dpi): larger pictures are scaled down to it.
    static constexpr int kLongestSide = 512;
    // Larger files are not read at all.
    static constexpr qint64 kLargestFile = 20 * 1024 * 1024;

    static PictureFile read(const QString &path);
    // The same for bytes already in memory (a file read, a paste).
    static PictureFile fromBytes(const QByteArray &bytes);
};

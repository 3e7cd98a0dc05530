/*
 * Checks a chosen picture and returns the bytes to store, or a message saying why it was refused.
 * read loads the file and fromBytes does the rest: size limit, header, pixel count, decoding and,
 * if needed, scaling. A refusal carries empty bytes, and a success an empty error.
 */
#include "data/PictureFile.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

using namespace Qt::StringLiterals;

namespace {

const auto kNotAPicture = u"El archivo elegido no es una imagen que se pueda usar (PNG, JPEG, BMP o GIF)."_s;

QString tooBig()
{
    return u"La imagen es demasiado grande: elija una de menos de %1 MB."_s.arg(PictureFile::kLargestFile /
                                                                                (1024 * 1024));
}

} // namespace

PictureFile PictureFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, u"No se pudo leer el archivo de la imagen."_s};
    // Tested before readAll so that an oversized file is never loaded; fromBytes repeats the test
    // for callers that bring their own bytes.
    if (file.size() > kLargestFile)
        return {{}, tooBig()};
    return fromBytes(file.readAll());
}

PictureFile PictureFile::fromBytes(const QByteArray &bytes)
{
    if (bytes.size() > kLargestFile)
        return {{}, tooBig()};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Format and size are asked for before decoding, so a picture can be refused without
    // allocating its pixels.
    const QByteArray format = reader.format();
    const QSize size = reader.size();
    if (format.isEmpty() || !reader.canRead())
        return {{}, kNotAPicture};
    // a picture whose pixels alone would take hundreds of megabytes is not decoded
    if (!size.isValid() || qint64(size.width()) * size.height() > 50'000'000)
        return {{}, tooBig()};
    const QImage image = reader.read();
    if (image.isNull())
        return {{}, kNotAPicture};
    // Small pictures keep their original bytes, with no loss from encoding again. A 2048 x 1024
    // one goes on and becomes 512 x 256.
    if (std::max(image.width(), image.height()) <= kLongestSide)
        return {bytes, {}};
    // scaled down, in its own format when it can be written, else PNG
    const QImage scaled = image.scaled(kLongestSide, kLongestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Some formats can be read but not written, GIF among them in Qt.
    const QByteArray written = QImageWriter::supportedImageFormats().contains(format) ? format : "png";
    QByteArray out;
    QBuffer target(&out);
    target.open(QIODevice::WriteOnly);
    if (!scaled.save(&target, written.constData()))
        return {{}, kNotAPicture};
    return {out, {}};
}

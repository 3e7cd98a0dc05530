#pragma once

// What the benchmarks share: nobody to ask, and a demo database to measure on.

#include "data/Messages.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

// Boxes go to stderr and questions answer No.
class StderrMessages final : public Messages
{
public:
    void showError(const QString &message) override { std::fprintf(stderr, "error: %s\n", qPrintable(message)); }
    void showInfo(const QString &, const QString &message) override { showError(message); }
    void showWarning(const QString &, const QString &message) override { showError(message); }
    void showPopup(const QString &message, const QRect &) override { showError(message); }
    bool askYesNo(const QString &, const QString &) override { return false; }
    std::optional<QString> askText(const QString &, const QString &, const QString &) override { return {}; }
    std::optional<QString> askPassword(const QString &, const QString &) override { return {}; }
    std::optional<QString> askChoice(const QString &, const QString &, const QStringList &) override { return {}; }
    QString openFile(const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) override { return {}; }
    QString openPicture(const QString &) override { return {}; }
};

// The database to measure on: path when it exists; otherwise a new demo
// database made there (or in tempDir when path is empty). Its absolute path,
// or empty when it could not be made.
inline QString demoDatabase(QString path, const QTemporaryDir &tempDir)
{
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        if (path.isEmpty())
            path = tempDir.filePath(QStringLiteral("bench.fdb"));
        QProcess create;
        create.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        create.setStandardOutputFile(QProcess::nullDevice());
        create.start(QStringLiteral(VELARMO_DB_DIR "/create-database.sh"), {path, QStringLiteral("--demo")});
        if (!create.waitForFinished(300'000) || create.exitStatus() != QProcess::NormalExit || create.exitCode() != 0) {
            std::fprintf(stderr, "could not create the demo database %s\n", qPrintable(path));
            return {};
        }
    }
    return QFileInfo(path).absoluteFilePath();
}

// A 96 x 96 picture that compresses like a small photo, not like a flat fill.
inline QByteArray picturePng(int seed)
{
    QImage image(96, 96, QImage::Format_RGB32);
    QRandomGenerator random(quint32(seed) + 1);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random.bounded(48));
            line[x] = qRgb((x * 2 + seed * 7 + noise) & 0xFF, (y * 2 + noise) & 0xFF, (x + y + seed * 13) & 0xFF);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The q quantile (0.5: the median) of the samples; 0 without any.
inline double quantile(std::vector<double> samples, double q)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const auto index = std::size_t(std::ceil(q * double(samples.size()))) - 1;
    return samples[std::min(index, samples.size() - 1)];
}

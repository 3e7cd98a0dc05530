#pragma once

// What the benchmarks share: nobody to ask, and a demo database to measure on.

#include "data/Database.h"
#include "data/Messages.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

// Boxes go to stderr and questions answer No.
class StderrMessages final : public UnattendedMessages
{
    void told(Level, const QString &message) override { std::fprintf(stderr, "error: %s\n", qPrintable(message)); }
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

struct Timing
{
    double median = 0;
    double p95 = 0;
};

// work run 3 times to warm up, then runs times timed, in ms.
template <typename Work> Timing timeRuns(int runs, Work work)
{
    for (int i = 0; i < 3; ++i)
        work();
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        samples.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return {quantile(samples, 0.5), quantile(samples, 0.95)};
}

// What a bench on a database of years (made by velarmo_generate, upgraded)
// is told: --path and --runs.
struct YearsArguments
{
    QString path; // absolute
    int runs = 0;
};

// Reads the arguments; nothing, told on stderr, when they are not usable.
inline std::optional<YearsArguments> yearsArguments(const QCoreApplication &app, const QString &description,
                                                    const QString &defaultRuns)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    const QCommandLineOption pathOption(
        QStringLiteral("path"), QStringLiteral("Database made by velarmo_generate, upgraded."), QStringLiteral("file"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Timed runs per measure."),
                                        QStringLiteral("n"), defaultRuns);
    parser.addOptions({pathOption, runsOption});
    parser.process(app);
    const YearsArguments arguments{QFileInfo(parser.value(pathOption)).absoluteFilePath(),
                                   parser.value(runsOption).toInt()};
    if (parser.value(pathOption).isEmpty() || !QFileInfo::exists(arguments.path) || arguments.runs < 1) {
        std::fprintf(stderr, "--path of an existing database is required; --runs 1 or more\n");
        return std::nullopt;
    }
    return arguments;
}

// Opens path embedded as SYSDBA; false, told on stderr, when it cannot.
inline bool openEmbedded(Database &db, const QString &path)
{
    QString error;
    if (db.open({{}, {}, path}, {QStringLiteral("SYSDBA"), {}}, &error))
        return true;
    std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(error));
    return false;
}

#pragma once

// What the benchmarks share: nobody to ask, and a demo database to measure on.

#include "data/Messages.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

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
    QString openFile(const QString &, const QString &) override { return {}; }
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

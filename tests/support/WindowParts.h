#pragma once

#include "widgets/LogMemo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>

#include <functional>

// Finding the parts of the program's windows by their object names, as the
// windows' design names them, and answering modal windows in tests.

// The child of root with that object name and type; the test run stops with
// the name when there is none.
template <typename T> T *part(const QObject *root, const QString &name)
{
    T *found = root->findChild<T *>(name);
    if (!found)
        qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return found;
}

// Answers the next modal window named name: once it is the active modal
// window, answer runs with it (to type into it and press its buttons). A
// window that does not show within five seconds is left alone.
template <typename T> void whenShown(const QString &name, std::function<void(T *)> answer)
{
    auto *timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, name, answer] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == name && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            answer(static_cast<T *>(modal));
        } else if (++*waited > 500) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// Clicks opener and works the modal dialog it opens, named name, with answer;
// the dialog is then rejected if answer left it open. True when it showed.
template <typename T> bool workModal(QAbstractButton *opener, const QString &name, std::function<void(T *)> answer)
{
    bool shown = false;
    whenShown<T>(name, [&](T *dialog) {
        shown = true;
        answer(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    opener->click();
    return shown;
}

// Selects the first row of a list whose first cell reads text; false when
// none does.
inline bool selectRow(QTableWidget *grid, const QString &text)
{
    for (int row = 0; row < grid->rowCount(); ++row)
        if (grid->item(row, 0) && grid->item(row, 0)->text() == text) {
            grid->setCurrentCell(row, 0);
            return true;
        }
    return false;
}

// The main window's log as shown, lines still waiting for the event loop included.
inline QString logText(const QObject *window)
{
    LogMemo *memo = part<LogMemo>(window, QStringLiteral("MemLog"));
    memo->flush();
    return memo->toPlainText();
}

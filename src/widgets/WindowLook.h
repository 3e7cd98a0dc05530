#pragma once

class QColor;
class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QPixmap;
class QString;
class QToolButton;
class QWidget;

// Small touches every window of the program shares.

// Puts a window in the middle of the screen it is on.
void centreOnScreen(QWidget *window);
// Fills a widget's background with one colour.
void setBackground(QWidget *widget, const QColor &colour);
// The program's first 16 × 16 mark, a small yellow sheet with lines: an
// item's note, an open account in the history.
QPixmap notePicture();

// A flat button of a strip, with its text and a hint.
QToolButton *speedButton(const QString &name, const QString &text, const QString &hint, QWidget *parent);
// A button of a window whose boxes take Enter (an amount, a line): Enter
// never presses it. At least width × height.
QPushButton *pushButton(const QString &name, const QString &text, int width, int height, QWidget *parent);

// A dialog's "Aceptar" and "Cancelar" on one row, at the right.
QHBoxLayout *okCancelRow(QPushButton *ok, QPushButton *cancel);

// The article a small dialog is about, centred in bold on top of it
// (object name "PnArticle"), on as many lines as it needs.
QLabel *articleBanner(QWidget *parent, int minimumHeight);

// Lays a small dialog out: its banner on top, its fields under it, and its
// "Aceptar" and "Cancelar" at the bottom right.
void layOutArticleDialog(QWidget *dialog, QLabel *banner, QLayout *fields, QPushButton *ok, QPushButton *cancel);

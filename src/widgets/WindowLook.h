#pragma once

class QColor;
class QPixmap;
class QWidget;

// Small touches every window of the program shares.

// Puts a window in the middle of the screen it is on.
void centreOnScreen(QWidget *window);
// Fills a widget's background with one colour.
void setBackground(QWidget *widget, const QColor &colour);
// The program's first 16 × 16 mark, a small yellow sheet with lines: an
// item's note, an open account in the history.
QPixmap notePicture();

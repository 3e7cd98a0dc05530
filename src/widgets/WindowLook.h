#pragma once

class QColor;
class QWidget;

// Small touches every window of the program shares.

// Puts a window in the middle of the screen it is on.
void centreOnScreen(QWidget *window);
// Fills a widget's background with one colour.
void setBackground(QWidget *widget, const QColor &colour);

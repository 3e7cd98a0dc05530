#pragma once

#include <QImage>

// The program's own pictures, drawn at run time so that no artwork file is
// needed: the welcome splash and the about box's picture (also the logo shown
// when the business has none).
namespace Pictures {

QImage welcome();
QImage about();
// The picture with its pure white pixels made fully transparent.
QImage whiteToTransparent(const QImage &picture);

} // namespace Pictures

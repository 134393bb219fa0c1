#pragma once
// The error form's pictures, drawn in code: the frame behind the whole form and the warning icon.
#include <QImage>

namespace errors {

QImage frameArtwork();   // 479 x 209, 24-bit
QImage iconArtwork();    // 48 x 49

} // namespace errors

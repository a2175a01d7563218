// Pictures made for a photo frame: turned upright by their EXIF orientation, scaled down (never
// up) to fit a box keeping their aspect, and written as a JPEG of quality 90 with orientation 1
// and the time the photo was taken kept. A picture that already fits and is an upright JPEG is
// left for a plain copy. Everything Qt's image readers read is taken (JPEG, PNG, WebP, TIFF, BMP,
// GIF's first frame, ...); the rest is not a picture and is copied as it is.
#pragma once

#include "core/Conversion.h"

#include <string>

namespace sortena {

// What fitting would do with the file, from its header alone (for the plan and the preview).
PictureFitResult PlanPictureFit(const std::string& source, PictureBox box);

// Fits the picture: when Fitted, the JPEG is written to outFd (a new, empty file open for
// writing); for AsItIs and NotPicture nothing is written.
PictureFitResult FitPicture(const std::string& source, PictureBox box, int outFd);

}  // namespace sortena

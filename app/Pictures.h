// No name here is fixed by the program's design; every one is ours to change.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace pairsheet {

// The 16 x 16 button pictures, drawn on a magenta key that is made transparent.
QPixmap openFolderPicture(); // yellow open folder with a green arrow bending down into it
QPixmap pennantPicture();    // green pennant on a grey pole
QPixmap floppyPicture();     // blue floppy disk with a white label

// The application icon at 16, 24, 32 and 48 px: two overlapping sheets, each with a navy title
// bar and black cell lines.
QIcon applicationIcon();

// Makes every pixel that has the colour of the bottom-left pixel transparent.
QImage withBottomLeftTransparent(const QImage& image);

} // namespace pairsheet

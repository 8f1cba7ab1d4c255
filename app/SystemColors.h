// No name here is fixed by the program's design; every one is ours to change.
#pragma once

#include <QColor>
#include <QFont>

namespace pairsheet {

// The system colours the window is drawn in, taken from the application palette where Qt has
// an equivalent role.
QColor buttonFaceColor();      // window background; a step hint in it is hidden
QColor windowTextColor();      // ordinary text; a step hint in it is shown
QColor inactiveCaptionColor(); // status texts: the colour of an inactive title bar

// The window's sans-serif font at the given pixel height.
QFont windowFont(int pixelSize);

} // namespace pairsheet

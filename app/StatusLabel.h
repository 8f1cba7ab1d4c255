// No name here is fixed by the program's design; every one is ours to change.
#pragma once

class QLabel;

namespace pairsheet {

// Sizes a one-line status label to its text, at most up to the right edge of its window. A text
// that is cut off there is shown whole in the label's tooltip until a text fits again; a tooltip
// set for another reason stays.
void fitStatusLabel(QLabel* status);

} // namespace pairsheet

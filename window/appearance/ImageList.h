#pragma once
// The pictures of the program, painted with transparency: the six tool-bar images and the
// application icon. Each is painted when a size of it is first asked for, at that size. A
// disabled button greys its image itself (QIcon's disabled mode).

#include <QIcon>

// In the order of the tool bar's image list.
enum class TToolImage { New, Save, Open, Convert, About, Exit };

// 16 × 16 (and 32 × 32 for high-density screens).
QIcon ToolImage(TToolImage image);

// 32 × 32: a black chip with yellow pins.
QIcon ApplicationIcon();

// The application icon's picture at any size, for the icon files installed with the program.
QPixmap ApplicationIconPixmap(int pixels);

#pragma once
// The font of every window and control: "굴림", 12 pixels, regular; where that face is
// missing, a Korean-capable face of the same size.

#include <QFont>

QFont WindowFont();

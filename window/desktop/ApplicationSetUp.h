#pragma once
// What the program settles on its application object before it builds the main window: its
// name towards the desktop, its icon, the window font, the toolkit's translation.

void SetUpApplication();

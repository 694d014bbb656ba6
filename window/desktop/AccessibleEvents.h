#pragma once
// Events for assistive technology that the window sends of its own accord, beyond those the
// toolkit sends for its controls.

#include <functional>

class QAccessibleEvent;

// To the toolkit's accessibility, which passes it on while assistive technology listens; to
// the recorder instead while one is set.
void SendAccessibleEvent(QAccessibleEvent& event);

// Test seam: while set, the recorder takes every event sent here, also where no assistive
// technology listens. nullptr restores the toolkit's way.
using TAccessibleEventRecorder = std::function<void(QAccessibleEvent& event)>;
void SetAccessibleEventRecorder(TAccessibleEventRecorder recorder);

/*
 * Passes each event either to one recorder shared by the whole program, while that is set, or to
 * Qt's accessibility.
 */
#include "desktop/AccessibleEvents.h"

#include <QAccessible>

namespace {

TAccessibleEventRecorder& Recorder()
{
    static TAccessibleEventRecorder recorder;
    return recorder;
}

} // namespace

void SendAccessibleEvent(QAccessibleEvent& event)
{
    if (Recorder())
        Recorder()(event);
    else
        QAccessible::updateAccessibility(&event);
}

void SetAccessibleEventRecorder(TAccessibleEventRecorder recorder)
{
    Recorder() = std::move(recorder);
}

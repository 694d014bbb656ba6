#pragma once
// What assistive technology sees of a count field: a spin button with its value, bounds and
// step through the value interface, and its text through the text interface, as the
// toolkit's own spin box shows itself.

class TSpinEdit;

// Makes the count fields answer accessibility queries; once per program, before the first.
void InstallSpinEditAccessibility();

// Tells assistive technology of the field's value as its text now shows it.
void ReportValueChanged(TSpinEdit& field);

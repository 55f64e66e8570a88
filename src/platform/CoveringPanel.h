#pragma once
// A set-up panel that opens over its own window's controls: while it shows, the controls it
// covers take no input, so nothing under it can be clicked or tabbed to unseen. The
// outermost controls beside the panel (its siblings) that it covers are disabled and get
// their state back when it hides or moves off them; what a window does to the controls
// inside a covered frame is kept, as Qt enables each again as the program last set it.
class QWidget;

void DisableWhatThePanelCovers(QWidget* panel);

#ifndef QV_TESTS_GUI_ENVIRONMENT_H
#define QV_TESTS_GUI_ENVIRONMENT_H

// Delivers what the event loop has pending, deferred deletions too, a few rounds over, so that
// what those events post in turn is delivered as well.
void ProcessPendingEvents();

#endif

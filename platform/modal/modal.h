#ifndef QV_PLATFORM_MODAL_MODAL_H
#define QV_PLATFORM_MODAL_MODAL_H

#include <functional>

class QDialog;

// Runs the dialog modally and returns QDialog::Accepted or QDialog::Rejected.
// Every modal dialog of the program is run through here rather than exec(),
// so that tests can answer it in place of the user.
int RunModal(QDialog& dialog);

// Answers modal dialogs in place of the user (for tests): called with the dialog
// as it would show, it may set its controls and returns the button to press,
// QDialog::Accepted (the dialog's accept(), which may refuse and keep it open)
// or QDialog::Rejected. RunModal then returns the dialog's result.
using ModalDialogHandler = std::function<int(QDialog& dialog)>;
void SetModalDialogHandler(ModalDialogHandler handler);

#endif

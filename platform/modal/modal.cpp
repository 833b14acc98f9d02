#include "platform/modal/modal.h"

#include <QDialog>

namespace {
ModalDialogHandler g_modalHandler;
}

void SetModalDialogHandler(ModalDialogHandler handler) {
    g_modalHandler = std::move(handler);
}

int RunModal(QDialog& dialog) {
    if (!g_modalHandler)
        return dialog.exec();
    // A refused accept leaves the dialog open, which to its caller is a cancel.
    dialog.setResult(QDialog::Rejected);
    if (g_modalHandler(dialog) == QDialog::Accepted)
        dialog.accept();
    else
        dialog.reject();
    return dialog.result();
}

/*
 * Shows message boxes through a replaceable handler and falls back to a QMessageBox run on the GUI
 * thread. AfxShowMessageBox uses the application name when no caption is given. It copies the
 * handler under the mutex and calls it after the lock is released, so a handler may install
 * another handler without deadlocking. With no handler set, showReal maps the MB_ icon and button
 * bits onto QMessageBox and maps the result back to ID codes.
 */
#include "platform/framework/message_box.h"

#include "platform/framework/gui_thread.h"
#include "platform/framework/win_app.h"

#include <QMessageBox>
#include <QMutex>

namespace {

QMutex g_handlerMutex;
MessageBoxHandler g_handler;

int showReal(const MessageBoxRequest& r) {
    QMessageBox box(r.owner);
    box.setWindowTitle(r.caption);
    box.setText(r.text);
    // The icon and the button set are separate bit fields, each masked before it is matched.
    // Unknown values get no icon and a single OK button.
    switch (r.type & MB_ICONMASK) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    switch (r.type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    // Cancel has no case of its own. It falls to the default, which gives IDCANCEL for the box
    // types that have a Cancel button.
    switch (box.exec()) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        // Closing a box without Cancel counts as its only way out.
        return (r.type & MB_TYPEMASK) == MB_YESNO ? IDNO : (r.type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
    }
}

} // namespace

void AfxSetMessageBoxHandler(MessageBoxHandler handler) {
    QMutexLocker lock(&g_handlerMutex);
    g_handler = std::move(handler);
}

int AfxShowMessageBox(QWidget* owner, const QString& text, const QString& caption, UINT type) {
    MessageBoxRequest request{text, caption.isEmpty() ? AfxGetAppName() : caption, type, owner};
    MessageBoxHandler handler;
    {
        QMutexLocker lock(&g_handlerMutex);
        handler = g_handler;
    }
    // A handler, when one is set, answers instead of the dialog, and its return value is passed
    // back unchanged.
    if (handler)
        return handler(request);
    return RunOnGuiThread([&] { return showReal(request); });
}

int AfxMessageBox(const QString& text, UINT type) {
    // The box is owned by the main widget and, since the caption is empty, titled with the
    // application name.
    return AfxShowMessageBox(AfxGetMainWidget(), text, QString(), type);
}

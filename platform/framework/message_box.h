#ifndef QV_PLATFORM_FRAMEWORK_MESSAGE_BOX_H
#define QV_PLATFORM_FRAMEWORK_MESSAGE_BOX_H

#include "platform/framework/win_types.h"

#include <QString>
#include <functional>

class QWidget;

struct MessageBoxRequest {
    QString text;
    QString caption;
    UINT type = MB_OK; // buttons | icon
    QWidget* owner = nullptr;
};

// Answers message boxes in place of the user: returns IDOK, IDCANCEL, IDYES or
// IDNO. Called on the thread that asks. An empty handler restores real boxes.
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;
void AfxSetMessageBoxHandler(MessageBoxHandler handler);

// Shows a modal message box from any thread (boxes asked for on other threads
// are shown by the interface thread while the caller waits). An empty caption
// is the application's name.
int AfxShowMessageBox(QWidget* owner, const QString& text, const QString& caption, UINT type);

// Owned by the main window, captioned with the application's name.
int AfxMessageBox(const QString& text, UINT type = MB_OK);

#endif

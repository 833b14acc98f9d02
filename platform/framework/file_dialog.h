#ifndef QV_PLATFORM_FRAMEWORK_FILE_DIALOG_H
#define QV_PLATFORM_FRAMEWORK_FILE_DIALOG_H

#include "platform/framework/win_types.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

struct FileDialogRequest {
    bool open = true;
    QString title;
    QString defaultExtension; // without the dot
    QString fileName;
    QString filter; // "Text (*.txt)|*.txt|All Files (*.*)|*.*||"
    UINT flags = 0;
    QWidget* owner = nullptr;
};

// Answers file dialogs in place of the user: the chosen path, or nothing for
// Cancel. Called on the thread that asks. An empty handler restores real dialogs.
using FileDialogHandler = std::function<std::optional<QString>(const FileDialogRequest&)>;
void AfxSetFileDialogHandler(FileDialogHandler handler);

// Open and save dialogs. DoModal may be called from any thread; the dialog is
// shown by the interface thread while the caller waits.
class CFileDialog {
public:
    CFileDialog(bool open, const QString& defaultExtension = QString(), const QString& fileName = QString(),
                UINT flags = 0, const QString& filter = QString(), QWidget* owner = nullptr);

    int DoModal(); // IDOK or IDCANCEL
    QString GetPathName() const { return m_path; }
    QString GetFileName() const;
    QString GetFileExt() const;

    QString m_title;

private:
    FileDialogRequest m_request;
    QString m_path;
};

// "Name (*.a;*.b)|*.a;*.b|...||" as Qt's "Name (*.a *.b);;...".
QString QtFilterFromPipes(const QString& filter);

#endif

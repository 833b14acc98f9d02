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

// What the user chose: the path as typed, and the file type picked in the
// dialog (0 for the filter's first one).
struct FileDialogAnswer {
    QString path;
    int filterIndex = 0;
};

// Answers file dialogs in place of the user: the choice, or nothing for
// Cancel. Called on the thread that asks. An empty handler restores real dialogs.
using FileDialogHandler = std::function<std::optional<FileDialogAnswer>(const FileDialogRequest&)>;
void AfxSetFileDialogHandler(FileDialogHandler handler);

// Open and save dialogs. DoModal may be called from any thread; the dialog is
// shown by the interface thread while the caller waits.
class CFileDialog {
public:
    CFileDialog(bool open, const QString& defaultExtension = QString(), const QString& fileName = QString(),
                UINT flags = 0, const QString& filter = QString(), QWidget* owner = nullptr);

    // IDOK or IDCANCEL. A name typed without an extension gets that of the chosen
    // file type, or the default extension when the type has no single one.
    int DoModal();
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
// The extension (without the dot) of the filter's file type at the index when its
// first pattern names one ("*.png"); empty for "*.*", for a missing type and the like.
QString FilterExtension(const QString& filter, int index);

#endif

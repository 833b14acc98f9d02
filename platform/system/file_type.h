#ifndef QV_PLATFORM_SYSTEM_FILE_TYPE_H
#define QV_PLATFORM_SYSTEM_FILE_TYPE_H

#include <QString>

struct FileTypeInfo {
    QString typeId;          // "Quorvane.Document"
    QString description;     // "Quorvane Document"
    QString extension;       // ".qvrb"
    QString applicationName; // shown in the desktop entry
    QString executable;      // full path of the program
    QString iconName;        // optional icon name or path
};

// The MIME type name used for the document type, e.g. "application/x-quorvane-document".
QString MimeTypeOf(const FileTypeInfo& info);

// Writes the desktop's record of the document type to the user's data folder:
// a MIME type for the extension (mime/packages/<type>.xml) and a desktop entry
// that opens such files with the program (applications/<type>.desktop).
// Files are rewritten only when their content changes. Then, or while the desktop's databases
// lack the type, update-mime-database and update-desktop-database rebuild them where installed.
// False on a write error.
bool RegisterFileType(const FileTypeInfo& info);

#endif

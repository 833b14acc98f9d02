#ifndef QV_APP_HELP_WINDOW_H
#define QV_APP_HELP_WINDOW_H

#include <QTextBrowser>

// The help page in a window of the program, so that Help shows something also
// where the desktop has no program for HTML files. One window serves every
// Help command; links within the help stay in it, web addresses go to the
// desktop.
class CHelpWindow : public QTextBrowser {
    Q_OBJECT
public:
    // Shows the page in the help window, made on first use and owned by parent.
    // False, with the reason in error, when the file cannot be read.
    static bool ShowPage(const QString& path, QWidget* parent, QString* error);
    // The help window, or null while none has been made.
    static CHelpWindow* Instance();

private:
    explicit CHelpWindow(QWidget* parent);
};

#endif

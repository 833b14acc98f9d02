/*
 * Keeps at most one help browser window, reached through a guarded pointer that turns null when
 * the window is deleted on close. ShowPage first checks that the file opens, then makes or reuses
 * that window, loads or reloads the page and brings it to the front. Clicked links are resolved
 * against the current page: local files load in place, other addresses go to ShellOpen.
 */
#include "app/help_window.h"

#include "platform/system/shell_open.h"

#include <QFile>
#include <QPointer>
#include <QUrl>

namespace {

// Null again after the window closes, because WA_DeleteOnClose deletes it; the next ShowPage makes
// a new one.
QPointer<CHelpWindow> g_helpWindow;

constexpr int kWidth = 820;
constexpr int kHeight = 640;

} // namespace

CHelpWindow::CHelpWindow(QWidget* parent) : QTextBrowser(parent) {
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kWidth, kHeight);
    // The anchorClicked handler below decides where each link goes, instead of the browser.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        const QUrl target = source().resolved(link);
        if (target.isLocalFile())
            setSource(target);
        else
            ShellOpen(target.toString());
    });
    connect(this, &QTextBrowser::sourceChanged, this,
            [this] { setWindowTitle(documentTitle().isEmpty() ? QStringLiteral("Help") : documentTitle()); });
}

CHelpWindow* CHelpWindow::Instance() {
    return g_helpWindow.data();
}

bool CHelpWindow::ShowPage(const QString& path, QWidget* parent, QString* error) {
    // The browser shows an empty page for a file it cannot read; say why instead.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.close();
    if (!g_helpWindow)
        g_helpWindow = new CHelpWindow(parent);
    const QUrl url = QUrl::fromLocalFile(path);
    // The same page is reloaded so that a changed file shows.
    if (g_helpWindow->source() == url)
        g_helpWindow->reload();
    else
        g_helpWindow->setSource(url);
    g_helpWindow->show();
    g_helpWindow->raise();
    g_helpWindow->activateWindow();
    return true;
}

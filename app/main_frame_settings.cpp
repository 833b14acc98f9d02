/*
 * Moves the main window's settings between the application's QSettings store and the program's
 * globals. LoadSettings restores the placement, the bar layout, the status bar and Auto Build.
 * SaveSettings writes those back and calls SaveCodecAndOptions, which pairs with
 * LoadCodecAndOptions for the video codec, the language and the Options page. Each function does
 * nothing when TheApp returns null.
 */
#include "app/main_frame.h"

#include "app/fractal_app.h"
#include "video/codec_choice.h"

#include <QByteArray>
#include <QSettings>
#include <QStatusBar>

// Auto Build stays on unless LoadSettings reads a stored 0; a missing key also reads as on.
bool g_bAutoBuild = true;
int g_nOptionsTab = 0;

namespace {

const QString kPlacementKey = QStringLiteral("WindowPlacement/Main Window");
const QString kCodecSection = QStringLiteral("VideoCodec");
const QString kOptionsSection = QStringLiteral("Options");
const QString kAutoBuildKey = QStringLiteral("Settings/AutoBuild");

// Every bar key sits in one group, so BarKey("Layout") gives "BarState-Summary/Layout".
QString BarKey(const char* entry) {
    return QString::fromLatin1(CMainFrame::kBarState) + QStringLiteral("-Summary/") + QString::fromLatin1(entry);
}

} // namespace

void CMainFrame::LoadSettings() {
    CFractalApp* app = TheApp();
    if (!app)
        return;
    QSettings& settings = app->Settings();
    // Back at the saved normal rectangle, never minimised or maximised by this step. A value that
    // is not Qt's record of a place (an older one, say) is ignored.
    if (const QByteArray geometry = settings.value(kPlacementKey).toByteArray(); !geometry.isEmpty()) {
        restoreGeometry(geometry);
        // Only these three state bits are cleared; any other bits of the current state are kept.
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    }
    // The bar and dock layout changes only when one was saved; an empty value leaves the current
    // layout.
    if (const QByteArray layout = settings.value(BarKey("Layout")).toByteArray(); !layout.isEmpty())
        restoreState(layout);
    // Stored as 1 or 0; a missing key reads as 1, so the status bar shows when nothing was saved.
    statusBar()->setVisible(settings.value(BarKey("StatusBar"), 1).toInt() != 0);
    g_bAutoBuild = settings.value(kAutoBuildKey, 1).toInt() != 0;
}

void CMainFrame::SaveSettings() {
    CFractalApp* app = TheApp();
    if (!app)
        return;
    QSettings& settings = app->Settings();
    settings.setValue(kPlacementKey, saveGeometry());
    settings.setValue(BarKey("Layout"), saveState());
    settings.setValue(BarKey("StatusBar"), statusBar()->isVisible() ? 1 : 0);
    SaveCodecAndOptions();
    settings.setValue(kAutoBuildKey, g_bAutoBuild ? 1 : 0);
}

void LoadCodecAndOptions() {
    CFractalApp* app = TheApp();
    if (!app)
        return;
    SavedCodecChoice saved;
    // A zero code means no codec was saved: the other fields keep their defaults and
    // LoadCodecChoice gets them as they are.
    saved.code = FOURCC(app->GetProfileInt(kCodecSection, QStringLiteral("FOURCC"), 0));
    if (saved.code != 0) {
        saved.quality = app->GetProfileInt(kCodecSection, QStringLiteral("Quality"), 0);
        saved.keyRate = app->GetProfileInt(kCodecSection, QStringLiteral("KeyRate"), 0);
        saved.dataRate = app->GetProfileInt(kCodecSection, QStringLiteral("DataRate"), 0);
        saved.settings = app->Settings().value(kCodecSection + QStringLiteral("/CodecData")).toByteArray().toStdString();
    }
    g_videoCodec = LoadCodecChoice(saved);
    // Only the low 16 bits are kept, so 1049 stays 1049 and a missing key gives 0.
    g_nLangID = unsigned(app->GetProfileInt(kOptionsSection, QStringLiteral("LangID"), 0)) & 0xFFFF;
    g_nOptionsTab = app->GetProfileInt(kOptionsSection, QStringLiteral("TabIndex"), 0);
}

void SaveCodecAndOptions() {
    CFractalApp* app = TheApp();
    if (!app)
        return;
    // All five codec values are written even when the code is 0, so the next load reads that zero
    // and skips the rest.
    const SavedCodecChoice saved = SaveCodecChoice(g_videoCodec);
    app->WriteProfileInt(kCodecSection, QStringLiteral("FOURCC"), int(saved.code));
    app->WriteProfileInt(kCodecSection, QStringLiteral("Quality"), saved.quality);
    app->WriteProfileInt(kCodecSection, QStringLiteral("KeyRate"), saved.keyRate);
    app->WriteProfileInt(kCodecSection, QStringLiteral("DataRate"), saved.dataRate);
    app->Settings().setValue(kCodecSection + QStringLiteral("/CodecData"), QByteArray::fromStdString(saved.settings));
    app->WriteProfileInt(kOptionsSection, QStringLiteral("LangID"), int(g_nLangID));
    app->WriteProfileInt(kOptionsSection, QStringLiteral("TabIndex"), g_nOptionsTab);
}

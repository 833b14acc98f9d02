#include "app/main_frame.h"

#include "platform/framework/win_app.h"
#include "video/codec_choice.h"

#include <QByteArray>
#include <cstdio>

bool g_bAutoBuild = true;
int g_nOptionsTab = 0;

namespace {

const QString kPlacementSection = QStringLiteral("WindowPlacement");
const QString kPlacementEntry = QStringLiteral("Main Window");
const QString kCodecSection = QStringLiteral("VideoCodec");
const QString kOptionsSection = QStringLiteral("Options");
constexpr const char* kPlacementFormat = "%u,%u,%d,%d,%d,%d";

} // namespace

void CMainFrame::SaveWindowPlacement() {
    WINDOWPLACEMENT wp;
    if (!GetWindowPlacement(wp))
        return;
    char text[128];
    std::snprintf(text, sizeof text, kPlacementFormat, wp.flags, wp.showCmd, wp.left, wp.top, wp.right,
                  wp.bottom);
    AfxGetApp()->WriteProfileString(kPlacementSection, kPlacementEntry, QString::fromLatin1(text));
}

void CMainFrame::RestoreWindowPlacement() {
    const QByteArray text = AfxGetApp()->GetProfileString(kPlacementSection, kPlacementEntry).toLocal8Bit();
    WINDOWPLACEMENT wp;
    if (std::sscanf(text.constData(), kPlacementFormat, &wp.flags, &wp.showCmd, &wp.left, &wp.top, &wp.right,
                    &wp.bottom) != 6)
        return;
    // Back at the saved normal rectangle, never minimised or maximised by this step.
    wp.flags &= WPF_RESTORETOMAXIMIZED;
    wp.showCmd = SW_SHOWNORMAL;
    wp.minX = wp.minY = wp.maxX = wp.maxY = -1;
    SetWindowPlacement(wp);
}

void LoadCodecAndOptions() {
    CWinApp* app = AfxGetApp();
    SavedCodecChoice saved;
    saved.code = FOURCC(app->GetProfileInt(kCodecSection, QStringLiteral("FOURCC"), 0));
    if (saved.code != 0) {
        saved.quality = app->GetProfileInt(kCodecSection, QStringLiteral("Quality"), 0);
        saved.keyRate = app->GetProfileInt(kCodecSection, QStringLiteral("KeyRate"), 0);
        saved.dataRate = app->GetProfileInt(kCodecSection, QStringLiteral("DataRate"), 0);
        QByteArray settings;
        app->GetProfileBinary(kCodecSection, QStringLiteral("CodecData"), settings);
        saved.settings = settings.toStdString();
    }
    g_videoCodec = LoadCodecChoice(saved);
    g_nLangID = unsigned(app->GetProfileInt(kOptionsSection, QStringLiteral("LangID"), 0)) & 0xFFFF;
    g_nOptionsTab = app->GetProfileInt(kOptionsSection, QStringLiteral("TabIndex"), 0);
}

void SaveCodecAndOptions() {
    CWinApp* app = AfxGetApp();
    const SavedCodecChoice saved = SaveCodecChoice(g_videoCodec);
    app->WriteProfileInt(kCodecSection, QStringLiteral("FOURCC"), int(saved.code));
    app->WriteProfileInt(kCodecSection, QStringLiteral("Quality"), saved.quality);
    app->WriteProfileInt(kCodecSection, QStringLiteral("KeyRate"), saved.keyRate);
    app->WriteProfileInt(kCodecSection, QStringLiteral("DataRate"), saved.dataRate);
    app->WriteProfileBinary(kCodecSection, QStringLiteral("CodecData"),
                            QByteArray::fromStdString(saved.settings));
    app->WriteProfileInt(kOptionsSection, QStringLiteral("LangID"), int(g_nLangID));
    app->WriteProfileInt(kOptionsSection, QStringLiteral("TabIndex"), g_nOptionsTab);
}

#include "app/main_frame.h"

#include "platform/framework/win_app.h"
#include "video/codec_settings.h"

#include <QByteArray>
#include <cstdio>
#include <vector>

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
    const auto fourcc = FOURCC(app->GetProfileInt(kCodecSection, QStringLiteral("FOURCC"), 0));
    std::vector<uint8_t> record(sizeof(CodecSettingsRecord), 0);
    if (fourcc != 0) {
        const int quality = app->GetProfileInt(kCodecSection, QStringLiteral("Quality"), 0);
        const int keyRate = app->GetProfileInt(kCodecSection, QStringLiteral("KeyRate"), 0);
        const int dataRate = app->GetProfileInt(kCodecSection, QStringLiteral("DataRate"), 0);
        QByteArray state;
        app->GetProfileBinary(kCodecSection, QStringLiteral("CodecData"), state);
        record = CodecSettingsRecord::Build(fourcc, keyRate, dataRate, quality, state.constData(),
                                            uint32_t(state.size()));
    }
    SelectVideoCodec(record);
    g_nLangID = unsigned(app->GetProfileInt(kOptionsSection, QStringLiteral("LangID"), 0)) & 0xFFFF;
    g_nOptionsTab = app->GetProfileInt(kOptionsSection, QStringLiteral("TabIndex"), 0);
}

void SaveCodecAndOptions() {
    CWinApp* app = AfxGetApp();
    // A record that changed size between asking and reading comes back empty: an all-zero head then.
    std::vector<uint8_t> record = GetVideoCodecRecord();
    if (record.size() < sizeof(CodecSettingsRecord))
        record.assign(sizeof(CodecSettingsRecord), 0);
    const auto* head = reinterpret_cast<const CodecSettingsRecord*>(record.data());
    const size_t stateSize = std::min<size_t>(head->stateSize, record.size() - sizeof(CodecSettingsRecord));
    app->WriteProfileInt(kCodecSection, QStringLiteral("FOURCC"), int(head->fccHandler));
    app->WriteProfileInt(kCodecSection, QStringLiteral("Quality"), head->quality);
    app->WriteProfileInt(kCodecSection, QStringLiteral("KeyRate"), head->keyRate);
    app->WriteProfileInt(kCodecSection, QStringLiteral("DataRate"), head->dataRate);
    app->WriteProfileBinary(kCodecSection, QStringLiteral("CodecData"),
                            QByteArray(reinterpret_cast<const char*>(head->State()), qsizetype(stateSize)));
    app->WriteProfileInt(kOptionsSection, QStringLiteral("LangID"), int(g_nLangID));
    app->WriteProfileInt(kOptionsSection, QStringLiteral("TabIndex"), g_nOptionsTab);
}

#ifndef QV_VIDEO_OPTIONS_VIDEO_CODEC_OPTIONS_PAGE_H
#define QV_VIDEO_OPTIONS_VIDEO_CODEC_OPTIONS_PAGE_H

#include "platform/framework/property_sheet.h"
#include "platform/vfw/codec_table.h"
#include "video/codec_choice.h"

#include <cstdint>
#include <vector>

class QComboBox;
class QScrollBar;

// The "Video Compression" page of the Options dialog: the compressors that can
// take the program's frames (and "Uncompressed"), their quality, key-frame
// interval and data rate, and the codec's own configuration and about boxes.
// OK stores the choice in the codec choice it was given (the program's, which
// the next recording uses and the main frame saves at exit).
class CVideoCodecOptionsPage : public CPropertyPage {
public:
    static constexpr UINT IDD = 154;
    static constexpr UINT IDC_CODEC_CONFIGURE = 1030;
    static constexpr UINT IDC_CODEC_ABOUT = 1031;
    static constexpr UINT IDC_COMPRESSOR_LABEL = 1032;
    static constexpr UINT IDC_COMPRESSOR_COMBOBOX = 1033;
    static constexpr UINT IDC_QUALITY_LABEL = 1034;
    static constexpr UINT IDC_QUALITY_SCROLLBAR = 1035;
    static constexpr UINT IDC_KEY_FRAME_CHECKBOX = 1036;
    static constexpr UINT IDC_DATA_RATE_CHECKBOX = 1037;
    static constexpr UINT IDC_QUALITY_VALUE = 1038;
    static constexpr UINT IDC_KEY_FRAME_EDIT = 1039;
    static constexpr UINT IDC_FRAMES = 1040;
    static constexpr UINT IDC_DATA_RATE_EDIT = 1041;
    static constexpr UINT IDC_KBPS = 1042;

    // Scroll codes of a horizontal bar.
    enum ScrollCode {
        SB_LINELEFT = 0,
        SB_LINERIGHT = 1,
        SB_PAGELEFT = 2,
        SB_PAGERIGHT = 3,
        SB_THUMBPOSITION = 4,
        SB_THUMBTRACK = 5,
        SB_LEFT = 6,
        SB_RIGHT = 7,
        SB_ENDSCROLL = 8,
    };

    explicit CVideoCodecOptionsPage(CodecChoice& settings = g_videoCodec);

    bool DoDataExchange(bool save) override;
    bool OnInitDialog() override;
    // Refuses a chosen compressor that could not be opened, saying so, and numbers that are not valid.
    bool OnKillActive() override;
    void OnOK() override;

    void OnConfigure();
    void OnAbout();
    void OnKeyFrameCheck();
    void OnDataRateCheck();
    void OnSelChangeCompressor();
    void OnHScroll(int code, int thumbPosition);

    // Between the page and the codec choice it was given.
    void LoadFromChoice();
    void StoreToChoice();
    void EnableItem(UINT id, bool enable);
    void SetItemNumber(UINT id, unsigned value);

    QScrollBar* QualityBar() const { return m_qualityBar; }
    QComboBox* CompressorList() const { return m_compressorList; }
    FOURCC ChosenCode() const { return m_chosenCode; }
    // The chosen compressor when it is installed; null for "Uncompressed".
    const CodecDescriptor* ChosenCodec() const { return m_codec; }
    const std::vector<int32_t>& CodecSettings() const { return m_codecSettings; }
    int32_t Quality() const { return m_quality; }

protected:
    void CreateControls() override;

private:
    template <class T> T* Place(UINT id, T* control, int row, int column, int columnSpan = 1);

    QScrollBar* m_qualityBar = nullptr;
    QComboBox* m_compressorList = nullptr;
    uint32_t m_dataRate = 0;
    uint32_t m_keyFrameInterval = 0;
    bool m_bKeyFrames = false;
    bool m_bDataRate = false;
    FOURCC m_chosenCode = 0;
    const CodecDescriptor* m_codec = nullptr;
    std::vector<int32_t> m_codecSettings; // the chosen compressor's configuration, until OK
    int32_t m_quality = 0;
    CodecChoice* m_pSettings;
};

#endif

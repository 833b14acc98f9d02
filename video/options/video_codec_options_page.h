#ifndef QV_VIDEO_OPTIONS_VIDEO_CODEC_OPTIONS_PAGE_H
#define QV_VIDEO_OPTIONS_VIDEO_CODEC_OPTIONS_PAGE_H

#include "platform/framework/property_sheet.h"
#include "platform/vfw/vfw_types.h"

#include <cstdint>
#include <memory>

class QComboBox;
class QScrollBar;

// The "Video Compression" page of the Options dialog: the compressors that can
// take the program's frames (and "Uncompressed"), their quality, key-frame
// interval and data rate, and the codec's own configuration and about boxes.
// OK hands the chosen codec to the process-wide settings, which the next
// recording uses and the main frame saves at exit.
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

    CVideoCodecOptionsPage();
    ~CVideoCodecOptionsPage() override;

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

    // Between the page and the process-wide settings; the caller holds g_videoCompVarsMutex.
    void LoadFromCompVars();
    void StoreToCompVars();
    // False when there is no compressor at the index; usable: it opens and takes the test format.
    bool QueryCodec(ICINFO& info, bool& usable, int index);
    void EnableItem(UINT id, bool enable);
    void SetItemNumber(UINT id, unsigned value);

    // The codec's answers to the default requests; a request it leaves unanswered gives what the
    // compression settings mean by "the codec's own choice": no key-frame interval, default quality.
    static uint32_t DefaultKeyFrameInterval(HIC hic);
    static int32_t DefaultQuality(HIC hic);

    QScrollBar* QualityBar() const { return m_qualityBar; }
    QComboBox* CompressorList() const { return m_compressorList; }
    FOURCC ChosenCode() const { return m_chosenCode; }
    HIC OpenCodec() const { return m_hic; }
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
    HIC m_hic = nullptr;
    int32_t m_quality = 0;
    COMPVARS* m_pSettings = nullptr;
    std::unique_ptr<BITMAPINFOHEADER> m_pTestFormat;
};

#endif

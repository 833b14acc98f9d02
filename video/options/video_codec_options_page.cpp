#include "video/options/video_codec_options_page.h"

#include "i18n/translator.h"
#include "platform/framework/controls.h"
#include "platform/vfw/dialogs/codec_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <algorithm>

namespace {

constexpr int kQualitySteps = 100;
constexpr int kQualityPerStep = kMaxQuality / kQualitySteps;
constexpr int32_t kFreshDataRate = 300;

CTranslator* translator() {
    return g_pTranslator ? g_pTranslator : GetTranslator();
}

bool isQuality(int32_t quality) {
    return quality >= 0 && quality <= kMaxQuality;
}

} // namespace

CVideoCodecOptionsPage::CVideoCodecOptionsPage(CodecChoice& settings)
    : CPropertyPage(IDD, QStringLiteral("Video Compression")), m_pSettings(&settings) {
    LoadFromChoice();
}

void CVideoCodecOptionsPage::LoadFromChoice() {
    m_chosenCode = m_pSettings->code;
    m_quality = m_pSettings->quality > 0 && m_pSettings->quality <= kMaxQuality ? m_pSettings->quality
                                                                                : kDefaultQuality;
    m_bKeyFrames = m_pSettings->keyRate > 0;
    m_keyFrameInterval = m_pSettings->keyRate > 0 ? uint32_t(m_pSettings->keyRate) : 0;
    m_bDataRate = m_pSettings->dataRate > 0;
    m_dataRate = m_pSettings->dataRate > 0 ? uint32_t(m_pSettings->dataRate) : uint32_t(kFreshDataRate);
}

void CVideoCodecOptionsPage::StoreToChoice() {
    m_pSettings->code = m_chosenCode != 0 ? m_chosenCode : kUncompressedCode;
    // The codec's default stays the default: 0 would ask for the lowest quality.
    m_pSettings->quality = m_quality > 0 || m_quality == kDefaultQuality ? m_quality : 0;
    m_pSettings->keyRate = m_bKeyFrames ? int32_t(std::min<uint32_t>(m_keyFrameInterval, INT32_MAX)) : 0;
    m_pSettings->dataRate = m_bDataRate ? int32_t(std::min<uint32_t>(m_dataRate, INT32_MAX)) : 0;
    m_pSettings->settings = m_codecSettings;
}

template <class T>
T* CVideoCodecOptionsPage::Place(UINT id, T* control, int row, int column, int columnSpan) {
    control->setParent(this);
    SetControlId(control, id);
    static_cast<QGridLayout*>(layout())->addWidget(control, row, column, 1, columnSpan);
    return control;
}

void CVideoCodecOptionsPage::CreateControls() {
    auto* grid = new QGridLayout(this);
    grid->setColumnStretch(1, 1);
    auto* compressorLabel = Place(IDC_COMPRESSOR_LABEL, new QLabel(QStringLiteral("&Compressor:")), 0, 0);
    m_compressorList = Place(IDC_COMPRESSOR_COMBOBOX, new QComboBox, 0, 1, 3);
    compressorLabel->setBuddy(m_compressorList);
    auto* qualityLabel = Place(IDC_QUALITY_LABEL, new QLabel(QStringLiteral("Compression &Quality:")), 1, 0);
    m_qualityBar = Place(IDC_QUALITY_SCROLLBAR, new QScrollBar(Qt::Horizontal), 1, 1, 2);
    qualityLabel->setBuddy(m_qualityBar);
    Place(IDC_QUALITY_VALUE, new QLabel(QStringLiteral("0")), 1, 3);
    auto* keyFrames = Place(IDC_KEY_FRAME_CHECKBOX, new QCheckBox(QStringLiteral("&Key Frame Every")), 2, 0);
    auto* numbers = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), this);
    Place(IDC_KEY_FRAME_EDIT, new QLineEdit, 2, 1)->setValidator(numbers);
    Place(IDC_FRAMES, new QLabel(QStringLiteral("frames")), 2, 2);
    auto* dataRate = Place(IDC_DATA_RATE_CHECKBOX, new QCheckBox(QStringLiteral("&Data Rate")), 3, 0);
    Place(IDC_DATA_RATE_EDIT, new QLineEdit, 3, 1)->setValidator(numbers);
    Place(IDC_KBPS, new QLabel(QStringLiteral("KB/sec")), 3, 2);
    auto* configure = Place(IDC_CODEC_CONFIGURE, new QPushButton(QStringLiteral("Con&figure...")), 4, 0);
    auto* about = Place(IDC_CODEC_ABOUT, new QPushButton(QStringLiteral("&About...")), 4, 1);
    about->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    grid->setRowStretch(5, 1);

    m_qualityBar->setSingleStep(1);
    m_qualityBar->setPageStep(10);
    connect(m_qualityBar, &QScrollBar::actionTriggered, this, [this](int action) {
        static const std::pair<int, int> codes[] = {{QAbstractSlider::SliderSingleStepSub, SB_LINELEFT},
                                                    {QAbstractSlider::SliderSingleStepAdd, SB_LINERIGHT},
                                                    {QAbstractSlider::SliderPageStepSub, SB_PAGELEFT},
                                                    {QAbstractSlider::SliderPageStepAdd, SB_PAGERIGHT},
                                                    {QAbstractSlider::SliderToMinimum, SB_LEFT},
                                                    {QAbstractSlider::SliderToMaximum, SB_RIGHT},
                                                    {QAbstractSlider::SliderMove, SB_THUMBTRACK}};
        for (auto [qtAction, code] : codes)
            if (qtAction == action)
                OnHScroll(code, m_qualityBar->sliderPosition());
    });
    connect(configure, &QPushButton::clicked, this, [this] { OnConfigure(); });
    connect(about, &QPushButton::clicked, this, [this] { OnAbout(); });
    connect(keyFrames, &QCheckBox::clicked, this, [this] { OnKeyFrameCheck(); });
    connect(dataRate, &QCheckBox::clicked, this, [this] { OnDataRateCheck(); });
}

bool CVideoCodecOptionsPage::DoDataExchange(bool save) {
    auto* keyFrames = static_cast<QCheckBox*>(GetDlgItem(IDC_KEY_FRAME_CHECKBOX));
    auto* dataRate = static_cast<QCheckBox*>(GetDlgItem(IDC_DATA_RATE_CHECKBOX));
    if (!save) {
        SetItemNumber(IDC_DATA_RATE_EDIT, m_dataRate);
        SetItemNumber(IDC_KEY_FRAME_EDIT, m_keyFrameInterval);
        keyFrames->setChecked(m_bKeyFrames);
        dataRate->setChecked(m_bDataRate);
        return true;
    }
    uint32_t numbers[2];
    const UINT edits[2] = {IDC_DATA_RATE_EDIT, IDC_KEY_FRAME_EDIT};
    for (int i = 0; i < 2; ++i) {
        bool ok = false;
        const qulonglong value = GetDlgItemText(edits[i]).trimmed().toULongLong(&ok);
        if (!ok || value > UINT32_MAX) {
            MessageBox(QStringLiteral("Please enter a whole number from 0 to 4294967295."), QString(),
                       MB_OK | MB_ICONEXCLAMATION);
            GetDlgItem(edits[i])->setFocus();
            return false;
        }
        numbers[i] = uint32_t(value);
    }
    m_dataRate = numbers[0];
    m_keyFrameInterval = numbers[1];
    m_bKeyFrames = keyFrames->checkState() == Qt::Checked;
    m_bDataRate = dataRate->checkState() == Qt::Checked;
    return true;
}

bool CVideoCodecOptionsPage::OnInitDialog() {
    translator()->TranslateDialog(this, int(IDD));
    const bool result = CPropertyPage::OnInitDialog();

    int selected = -1;
    for (const CodecDescriptor* codec : InstalledCodecs()) {
        if (!CanRecordWith(*codec))
            continue;
        m_compressorList->addItem(QString::fromWCharArray(codec->description), uint(codec->fourcc));
        if (codec->fourcc == m_pSettings->code)
            selected = m_compressorList->count() - 1;
    }
    m_compressorList->addItem(QStringLiteral("Uncompressed"), 0u);
    m_compressorList->setCurrentIndex(selected >= 0 ? selected : m_compressorList->count() - 1);

    m_qualityBar->setRange(0, kQualitySteps);
    const int position = isQuality(m_quality) ? m_quality / kQualityPerStep : 0;
    m_qualityBar->setValue(position);
    m_qualityBar->setEnabled(true);
    SetItemNumber(IDC_QUALITY_VALUE, unsigned(position));

    OnSelChangeCompressor();
    OnKeyFrameCheck();
    OnDataRateCheck();
    // Connected once the list is filled: only the user's choices open codecs from here on.
    connect(m_compressorList, &QComboBox::currentIndexChanged, this, [this] { OnSelChangeCompressor(); });
    return result;
}

void CVideoCodecOptionsPage::OnSelChangeCompressor() {
    m_chosenCode = m_compressorList->currentData().toUInt();
    // A compressor chosen from the list may have gone since the list was filled.
    m_codec = m_chosenCode != 0 ? FindInstalledCodec(m_chosenCode) : nullptr;
    m_codecSettings.clear();
    if (m_codec) {
        if (m_pSettings->keyRate <= 0) {
            m_keyFrameInterval = uint32_t(m_codec->defaultKeyRate);
            SetItemNumber(IDC_KEY_FRAME_EDIT, m_keyFrameInterval);
        }
        if (m_pSettings->quality <= 0) {
            m_quality = isQuality(m_codec->defaultQuality) ? m_codec->defaultQuality : 0;
            const int position = m_quality / kQualityPerStep;
            m_qualityBar->setValue(position);
            SetItemNumber(IDC_QUALITY_VALUE, unsigned(position));
        }
        // The codec as it was configured before shows that configuration again.
        const bool configured =
            m_chosenCode == m_pSettings->code && m_pSettings->settings.size() == m_codec->settings.size();
        m_codecSettings = configured ? m_pSettings->settings : m_codec->DefaultValues();
    }
    EnableItem(IDC_CODEC_CONFIGURE, m_codec && !m_codec->settings.empty());
    EnableItem(IDC_CODEC_ABOUT, m_codec != nullptr);
    for (UINT id : {IDC_KEY_FRAME_CHECKBOX, IDC_DATA_RATE_CHECKBOX, IDC_QUALITY_SCROLLBAR})
        EnableItem(id, m_chosenCode != 0);
    if (m_chosenCode != 0) {
        OnKeyFrameCheck();
        OnDataRateCheck();
    } else {
        EnableItem(IDC_KEY_FRAME_EDIT, false);
        EnableItem(IDC_DATA_RATE_EDIT, false);
    }
}

void CVideoCodecOptionsPage::OnHScroll(int code, int thumbPosition) {
    int position = m_qualityBar->value();
    switch (code) {
    case SB_LINELEFT:
        position -= 1;
        break;
    case SB_LINERIGHT:
        position += 1;
        break;
    case SB_PAGELEFT:
        position -= 10;
        break;
    case SB_PAGERIGHT:
        position += 10;
        break;
    case SB_LEFT:
        position = m_qualityBar->minimum();
        break;
    case SB_RIGHT:
        position = m_qualityBar->maximum();
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        position = thumbPosition;
        break;
    default:
        break;
    }
    position = std::clamp(position, m_qualityBar->minimum(), m_qualityBar->maximum());
    m_qualityBar->setValue(position);
    m_quality = position * kQualityPerStep;
    SetItemNumber(IDC_QUALITY_VALUE, unsigned(position));
}

void CVideoCodecOptionsPage::OnKeyFrameCheck() {
    const auto* box = static_cast<QCheckBox*>(GetDlgItem(IDC_KEY_FRAME_CHECKBOX));
    EnableItem(IDC_KEY_FRAME_EDIT, box->checkState() == Qt::Checked);
}

void CVideoCodecOptionsPage::OnDataRateCheck() {
    const auto* box = static_cast<QCheckBox*>(GetDlgItem(IDC_DATA_RATE_CHECKBOX));
    EnableItem(IDC_DATA_RATE_EDIT, box->checkState() == Qt::Checked);
}

void CVideoCodecOptionsPage::OnConfigure() {
    if (m_codec)
        ConfigureCodec(*m_codec, m_codecSettings, this);
}

void CVideoCodecOptionsPage::OnAbout() {
    if (m_codec)
        ShowCodecAbout(*m_codec, this);
}

bool CVideoCodecOptionsPage::OnKillActive() {
    if (m_chosenCode != 0 && !m_codec) {
        // Closing would silently drop the choice: the user picks again instead.
        MessageBox(QStringLiteral("The compressor \"%1\" could not be opened, so it cannot record video. "
                                  "Choose another compressor or \"Uncompressed\".")
                       .arg(m_compressorList->currentText()),
                   QString(), MB_OK | MB_ICONEXCLAMATION);
        m_compressorList->setFocus();
        return false;
    }
    return DoDataExchange(true);
}

void CVideoCodecOptionsPage::OnOK() {
    if ((m_chosenCode != 0 && !m_codec) || !DoDataExchange(true))
        return;
    StoreToChoice();
}

void CVideoCodecOptionsPage::EnableItem(UINT id, bool enable) {
    if (QWidget* control = GetDlgItem(id))
        control->setEnabled(enable);
}

void CVideoCodecOptionsPage::SetItemNumber(UINT id, unsigned value) {
    SetDlgItemText(id, QString::number(value));
}

/*
 * Chooses which installed compressor the video recorder uses and converts that choice to and from
 * its saved form. A choice holds a compressor code, a quality, key and data rates, and one value
 * per compressor setting. The settings are saved as text: a line naming the compressor, then one
 * "key=value" line each. Loading falls back to the first preferred compressor that can encode a
 * 320x240 RGB24 frame when the saved one is missing or unusable. A bad rate, quality or settings
 * text falls back to a default instead of failing the load.
 */
#include "video/codec_choice.h"

#include <charconv>
#include <string_view>

#include "platform/vfw/frame_encoder.h"
#include "video/video_recorder.h"

CodecChoice g_videoCodec;

namespace {

// Tried in this order by DefaultCodecChoice.
constexpr FOURCC kPreferred[] = {MakeFourCC('P', 'N', 'G', '1'), MakeFourCC('H', 'F', 'Y', 'U'),
                                 MakeFourCC('Z', 'L', 'I', 'B')};

// Real settings texts are a few dozen bytes; anything longer did not come from this program.
constexpr size_t kMaxSettingsText = 1024;

bool ParseValue(const CodecSetting& setting, std::string_view text, int32_t& value) {
    // The value of a choice setting is the index of the text it matches exactly.
    if (setting.IsChoice()) {
        for (size_t i = 0; i < setting.choices.size(); ++i)
            if (text == setting.choices[i]) {
                value = static_cast<int32_t>(i);
                return true;
            }
        return false;
    }
    // Plain decimal digits only: no sign, no spaces, no overflow.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    int32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || !setting.Accepts(number))
        return false;
    value = number;
    return true;
}

// The settings text is a first line naming the compressor ("codec=PNG1"), then one "key=value" line
// per setting; settings it leaves out keep their defaults.
std::string FormatSettings(const CodecDescriptor& codec, const std::vector<int32_t>& values) {
    std::string text = "codec=" + FourCCText(codec.fourcc) + "\n";
    for (size_t i = 0; i < codec.settings.size() && i < values.size(); ++i) {
        const CodecSetting& setting = codec.settings[i];
        // Values the setting would not accept are left out, so a reload gives their defaults.
        if (!setting.Accepts(values[i]))
            continue;
        text += setting.key;
        text += '=';
        // Accepts bounds a choice value, which makes it a valid index into choices.
        text += setting.IsChoice() ? std::string(setting.choices[static_cast<size_t>(values[i])])
                                   : std::to_string(values[i]);
        text += '\n';
    }
    return text;
}

// On any fault returns false and leaves values as they were.
bool ParseSettings(const CodecDescriptor& codec, std::string_view text, std::vector<int32_t>& values) {
    // Because the text must end in a newline, find always locates each line's end and never
    // returns npos inside the loop.
    if (text.empty() || text.size() > kMaxSettingsText || text.back() != '\n')
        return false;
    // Only printable ASCII and newlines are allowed, so a carriage return fails the text.
    for (const char c : text)
        if (c != '\n' && (c < 0x20 || c > 0x7E))
            return false;

    // Parsing fills a copy of the defaults and commits only at the end, so one bad line discards
    // the whole text.
    std::vector<int32_t> parsed = codec.DefaultValues();
    std::vector<bool> seen(codec.settings.size(), false);
    bool first = true;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const size_t equals = line.find('=');
        // An empty line has no '=' and fails too.
        if (equals == std::string_view::npos)
            return false;
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (first) {
            // Settings saved for another compressor are not this one's.
            if (key != "codec" || value != FourCCText(codec.fourcc))
                return false;
            first = false;
            continue;
        }
        size_t index = 0;
        while (index < codec.settings.size() && key != codec.settings[index].key)
            ++index;
        // Unknown or repeated keys fail the whole text.
        if (index == codec.settings.size() || seen[index] ||
            !ParseValue(codec.settings[index], value, parsed[index]))
            return false;
        seen[index] = true;
    }
    values = std::move(parsed);
    return true;
}

} // namespace

CodecChoice CodecChoice::Of(const CodecDescriptor& codec) {
    CodecChoice choice;
    choice.code = codec.fourcc;
    choice.settings = codec.DefaultValues();
    return choice;
}

const CodecDescriptor* CodecChoice::Codec() const {
    // Null when the choice is uncompressed or its compressor is no longer installed.
    return IsCompressed() ? FindInstalledCodec(code) : nullptr;
}

bool CanRecordWith(const CodecDescriptor& codec) {
    BITMAPINFOHEADER test;
    // A compressor that cannot encode this 320x240 RGB24 header is treated as unusable.
    InitRgb24Header(&test, 320, 240);
    return FrameEncoder::CanEncode(codec, test);
}

CodecChoice DefaultCodecChoice() {
    for (const FOURCC code : kPreferred)
        if (const CodecDescriptor* codec = FindInstalledCodec(code);
            codec != nullptr && CanRecordWith(*codec))
            return CodecChoice::Of(*codec);
    // With no usable preferred compressor, a default-constructed choice is returned.
    return CodecChoice{};
}

CodecChoice LoadCodecChoice(const SavedCodecChoice& saved) {
    if (saved.code == kUncompressedCode)
        return CodecChoice{};
    // Code 0 is never looked up and, like a missing or unusable compressor, leads to
    // DefaultCodecChoice.
    const CodecDescriptor* codec = saved.code != 0 ? FindInstalledCodec(saved.code) : nullptr;
    if (codec == nullptr || !CanRecordWith(*codec))
        return DefaultCodecChoice();
    CodecChoice choice = CodecChoice::Of(*codec);
    // Negative rates become 0; a quality outside 0 to kMaxQuality becomes kDefaultQuality.
    choice.keyRate = saved.keyRate > 0 ? saved.keyRate : 0;
    choice.dataRate = saved.dataRate > 0 ? saved.dataRate : 0;
    choice.quality = saved.quality >= 0 && saved.quality <= kMaxQuality ? saved.quality : kDefaultQuality;
    // If parsing fails, the default settings from Of stay.
    ParseSettings(*codec, saved.settings, choice.settings);
    return choice;
}

SavedCodecChoice SaveCodecChoice(const CodecChoice& choice) {
    const CodecDescriptor* codec = choice.Codec();
    // A choice without an installed compressor is saved as uncompressed, with zero quality and
    // rates and no settings text.
    if (codec == nullptr)
        return SavedCodecChoice{kUncompressedCode, 0, 0, 0, {}};
    return SavedCodecChoice{choice.code, choice.quality, choice.keyRate, choice.dataRate,
                            FormatSettings(*codec, choice.settings)};
}

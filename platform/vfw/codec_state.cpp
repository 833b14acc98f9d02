/*
 * Writes a compressor's setting values as text and reads them back under strict checks.
 * FormatCodecState puts the codec line first, then one key=value line per setting in table order,
 * writing a choice as its name and an integer in decimal. ParseCodecState requires that same
 * shape, starts from the defaults and takes each known key at most once, in any order.
 */
#include "platform/vfw/codec_state.h"

#include <charconv>
#include <string_view>

namespace {

// Each of the four bytes becomes one character, starting with the lowest byte.
std::string FourCCText(FOURCC code) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[static_cast<size_t>(i)] = static_cast<char>(code >> (8 * i) & 0xFF);
    return text;
}

// A choice is matched by its name and stored as its index: for PNG1's pred, "up" gives 2. An
// integer must also lie within the setting's range.
bool ParseValue(const CodecSetting& setting, std::string_view text, int32_t& value) {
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

} // namespace

std::string FormatCodecState(const CodecDescriptor& codec, const std::vector<int32_t>& values) {
    std::string text = "codec=" + FourCCText(codec.fourcc) + "\n";
    for (size_t i = 0; i < codec.settings.size() && i < values.size(); ++i) {
        const CodecSetting& setting = codec.settings[i];
        text += setting.key;
        text += '=';
        text += setting.IsChoice() ? std::string(setting.choices[static_cast<size_t>(values[i])])
                                   : std::to_string(values[i]);
        text += '\n';
    }
    return text;
}

bool ParseCodecState(const CodecDescriptor& codec, const void* data, size_t size,
                     std::vector<int32_t>& values) {
    if (data == nullptr || size == 0 || size > kMaxCodecStateSize)
        return false;
    const std::string_view text(static_cast<const char*>(data), size);
    // Only printable ASCII and newlines may appear, so a carriage return or NUL anywhere fails the
    // whole state.
    for (const char c : text)
        if (c != '\n' && (c < 0x20 || c > 0x7E))
            return false;
    // Because the text ends in a newline, the find below always succeeds, so end is never npos.
    if (text.back() != '\n')
        return false;

    // Lines fill a copy, so values changes only after every line has passed.
    std::vector<int32_t> parsed = codec.DefaultValues();
    std::vector<bool> seen(codec.settings.size(), false);
    bool first = true;
    // A text of just "codec=PNG1\n" passes and yields all defaults; an empty line fails because it
    // has no '='.
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return false;
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (first) {
            // A state saved for another compressor is not this one's.
            if (key != "codec" || value != FourCCText(codec.fourcc))
                return false;
            first = false;
            continue;
        }
        // Keys are found by a linear search over the settings; an unknown key, a repeated key or a
        // bad value rejects the whole state.
        size_t index = 0;
        while (index < codec.settings.size() && key != codec.settings[index].key)
            ++index;
        if (index == codec.settings.size() || seen[index] ||
            !ParseValue(codec.settings[index], value, parsed[index]))
            return false;
        seen[index] = true;
    }
    values = std::move(parsed);
    return true;
}

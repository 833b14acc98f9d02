/*
 * Tests how a codec choice is picked, loaded, saved and checked, using HideCodecs to make
 * preferred codecs look uninstalled. DefaultCodecChoice walks the preferred codecs (PNG1, HFYU,
 * ZLIB) and falls back to uncompressed. LoadCodecChoice turns a SavedCodecChoice (code, quality,
 * key rate, data rate, settings text) into a CodecChoice, and SaveCodecChoice turns it back. Bad
 * saved values or settings text are replaced by the codec's defaults rather than failing the load.
 * The fixture's TearDown unhides every codec, so no test leaks hidden codecs into the next.
 */
#include "video/codec_choice.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/vfw/codec_table.h"
#include "video/video_recorder.h"

namespace {

constexpr FOURCC kPng = MakeFourCC('P', 'N', 'G', '1');
constexpr FOURCC kHuffyuv = MakeFourCC('H', 'F', 'Y', 'U');
constexpr FOURCC kZlib = MakeFourCC('Z', 'L', 'I', 'B');

class CodecChoiceTest : public ::testing::Test {
protected:
    void TearDown() override { HideCodecs({}); }
};

TEST_F(CodecChoiceTest, NothingSaved_ChoosesFirstInstalledPreferredCodec) {
    struct Case {
        std::vector<FOURCC> hidden;
        FOURCC chosen;
    };
    // Each case hides one more preferred codec, so the choice moves down the list: PNG1, then
    // HFYU, then ZLIB, then uncompressed once all three are hidden.
    const Case cases[] = {{{}, kPng},
                          {{kPng}, kHuffyuv},
                          {{kPng, kHuffyuv}, kZlib},
                          {{kPng, kHuffyuv, kZlib}, kUncompressedCode}};
    for (const Case& c : cases) {
        HideCodecs(c.hidden);
        const CodecChoice choice = DefaultCodecChoice();
        EXPECT_EQ(FourCCText(choice.code), FourCCText(c.chosen));
        EXPECT_EQ(choice.IsCompressed(), c.chosen != kUncompressedCode);
        // A fresh choice carries no requests: quality -1 and zero key and data rates.
        EXPECT_EQ(choice.quality, -1);
        EXPECT_EQ(choice.keyRate, 0);
        EXPECT_EQ(choice.dataRate, 0);
        // A code of 0 is nothing saved.
        EXPECT_EQ(LoadCodecChoice(SavedCodecChoice{0, 7500, 20, 300, {}}), choice);
    }
    // Uncompressed is saved under its own code, without values.
    EXPECT_EQ(SaveCodecChoice(DefaultCodecChoice()), (SavedCodecChoice{kUncompressedCode, 0, 0, 0, {}}));
}

TEST_F(CodecChoiceTest, SavedChoice_SurvivesSaveAndLoad) {
    // The fields are code, quality, key rate, data rate and settings text, in that order.
    const SavedCodecChoice saved{kHuffyuv, 7500, 20, 300, "codec=HFYU\npred=plane\n"};
    const CodecChoice choice = LoadCodecChoice(saved);
    EXPECT_EQ(FourCCText(choice.code), "HFYU");
    EXPECT_EQ(choice.quality, 7500);
    EXPECT_EQ(choice.keyRate, 20);
    EXPECT_EQ(choice.dataRate, 300);
    // The settings text is parsed into one integer per codec key, here the single value 1 for
    // HFYU.
    EXPECT_EQ(choice.settings, std::vector<int32_t>{1});
    EXPECT_EQ(SaveCodecChoice(choice), saved);

    // Settings left out keep their defaults, and are written out in full.
    const CodecChoice png = LoadCodecChoice(SavedCodecChoice{kPng, -1, 0, 0, "codec=PNG1\nlevel=1\n"});
    // Only level was given, yet pred comes back with its default and ahead of level, so the output
    // follows the codec's own key order rather than the saved text's.
    EXPECT_EQ(SaveCodecChoice(png).settings, "codec=PNG1\npred=paeth\nlevel=1\n");
    // A quality of -1 means no quality was asked for, and it is saved as -1 rather than replaced.
    EXPECT_EQ(SaveCodecChoice(png).quality, -1);
    // "DIB " is a choice of its own.
    EXPECT_EQ(LoadCodecChoice(SavedCodecChoice{kUncompressedCode, 0, 0, 0, {}}), CodecChoice{});
}

TEST_F(CodecChoiceTest, SavedCodecNoLongerInstalled_FallsBackWithCodecDefaults) {
    HideCodecs({kHuffyuv});
    const CodecChoice choice =
        LoadCodecChoice(SavedCodecChoice{kHuffyuv, 7500, 20, 300, "codec=HFYU\npred=plane\n"});
    // With HFYU hidden, the load falls back to the first preferred codec, PNG1, and the saved
    // rates and quality are dropped along with the settings.
    EXPECT_EQ(choice, CodecChoice::Of(*FindInstalledCodec(kPng)));
    // PNG1's defaults are written out in full, including level 6.
    EXPECT_EQ(SaveCodecChoice(choice).settings, "codec=PNG1\npred=paeth\nlevel=6\n");
}

TEST_F(CodecChoiceTest, SavedValuesFromOutside_AreCheckedBeforeTheCodecSeesThem) {
    // Values out of range count as not asked for.
    const CodecChoice odd = LoadCodecChoice(SavedCodecChoice{kHuffyuv, 20000, -5, -1, {}});
    // Quality 20000, key rate -5 and data rate -1 are all rejected, and the codec keeps its plain
    // defaults.
    EXPECT_EQ(odd, CodecChoice::Of(*FindInstalledCodec(kHuffyuv)));

    // The NUL entry is built with an explicit length of 20 so the embedded NUL and the final line
    // break stay in the string.
    const std::vector<std::string> garbage = {
        "codec=PNG1",                                     // no closing line break
        "codec=HFYU\npred=left\n",                        // another codec's
        "pred=paeth\ncodec=PNG1\n",                       // codec not first
        "codec=PNG1\nspeed=9\n",                          // unknown key
        "codec=PNG1\npred=median\n",                      // unknown choice
        "codec=PNG1\nlevel=10\n",                         // out of range
        "codec=PNG1\nlevel=-1\n",                         // sign
        "codec=PNG1\nlevel= 5\n",                         // space
        "codec=PNG1\nlevel=99999999999999\n",             // overflow
        "codec=PNG1\nlevel=5\nlevel=6\n",                 // twice
        "codec=PNG1\nlevel\n",                            // no value
        "codec=PNG1\n\n",                                 // empty line
        std::string("codec=PNG1\nlevel=5\0\n", 20),       // NUL inside
        "codec=PNG1\npred=paeth\xff\n",                   // not text
        "codec=PNG1\n" + std::string(2000, 'a') + "=1\n", // too long
    };
    const std::vector<int32_t> defaults = FindInstalledCodec(kPng)->DefaultValues();
    // Any fault in the text discards the whole settings list in favour of the defaults, while the
    // code and the valid quality of 5000 are still kept.
    for (const std::string& settings : garbage) {
        const CodecChoice choice = LoadCodecChoice(SavedCodecChoice{kPng, 5000, 0, 0, settings});
        EXPECT_EQ(FourCCText(choice.code), "PNG1") << settings;
        EXPECT_EQ(choice.quality, 5000) << settings;
        EXPECT_EQ(choice.settings, defaults) << settings;
    }
}

TEST_F(CodecChoiceTest, InstalledCodecs_IncludeThePreferredOnesUnderUniqueCodes) {
    std::vector<FOURCC> codes;
    for (const CodecDescriptor* codec : InstalledCodecs()) {
        // Counting before the push fails the check as soon as a code repeats.
        EXPECT_EQ(std::count(codes.begin(), codes.end(), codec->fourcc), 0);
        codes.push_back(codec->fourcc);
        EXPECT_TRUE(CanRecordWith(*codec)) << codec->encoder;
    }
    // The lossless ones the program prefers come with every libavcodec.
    for (const FOURCC code : {kPng, kHuffyuv, kZlib})
        EXPECT_EQ(std::count(codes.begin(), codes.end(), code), 1);
}

// Filling with 0xAB first shows that InitRgb24Header writes every checked field, including the
// zero ones.
TEST(InitRgb24HeaderTest, RowsArePaddedToFourBytes) {
    BITMAPINFOHEADER header;
    std::memset(&header, 0xAB, sizeof header);
    InitRgb24Header(&header, 5, 3);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, 5);
    EXPECT_EQ(header.biHeight, 3);
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biCompression, BI_RGB);
    // Five pixels need 15 bytes, padded to 16, and three rows make 48.
    EXPECT_EQ(header.biSizeImage, 48u);
    EXPECT_EQ(header.biXPelsPerMeter, 0);
    EXPECT_EQ(header.biClrImportant, 0u);
    InitRgb24Header(&header, 320, 240);
    // 320 pixels need 960 bytes, already a multiple of four, and 240 rows make 230400.
    EXPECT_EQ(header.biSizeImage, 230400u);
}

} // namespace

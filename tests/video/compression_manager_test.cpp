/*
 * Tests the compression manager's codec API against the codecs that InstalledCodecs reports:
 * listing and opening handles, checking input and output formats, saving and restoring settings as
 * text, answering default quality and key-frame rate, hooking configure and about dialogs, and
 * compressing frame sequences through a COMPVARS. Each test opens its own handles and closes them
 * before it ends. The dialog provider is set for the whole process, so the test that installs one
 * clears it again before returning. The key=value state text and the format rules checked here are
 * what the frame encoder and recorder tests rely on too.
 */
#include "platform/vfw/compression_manager.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/vfw/codec_state.h"
#include "video/codec_settings.h"

namespace {

constexpr FOURCC kPng = MakeFourCC('P', 'N', 'G', '1');
constexpr FOURCC kHuffyuv = MakeFourCC('H', 'F', 'Y', 'U');

// Sizes the buffer from ICGetStateSize and expects ICGetState to fill exactly that many bytes, so
// the reported size and the text actually written must agree.
std::string StateOf(HIC hic) {
    std::string state(static_cast<size_t>(ICGetStateSize(hic)), '\0');
    EXPECT_EQ(ICGetState(hic, state.data(), static_cast<uint32_t>(state.size())),
              static_cast<int32_t>(state.size()));
    return state;
}

TEST(CompressionManagerTest, ICInfo_ListsEachInstalledCodecOnceAndEachOpens) {
    BITMAPINFOHEADER test;
    InitRgb24Header(&test, 320, 240);
    std::vector<FOURCC> listed;
    ICINFO info;
    // ICInfo enumerates by index until it returns false; the index is only a counter, even though
    // it is typed FOURCC.
    for (FOURCC index = 0; ICInfo(ICTYPE_VIDEO, index, &info); ++index) {
        EXPECT_EQ(info.fccType, ICTYPE_VIDEO);
        // Each handler may appear only once in the listing.
        EXPECT_EQ(std::count(listed.begin(), listed.end(), info.fccHandler), 0);
        listed.push_back(info.fccHandler);

        // Query mode is enough for ICGetInfo and ICCompressQuery; no compressing is done here.
        HIC hic = ICOpen(ICTYPE_VIDEO, info.fccHandler, ICMODE_QUERY);
        ASSERT_NE(hic, nullptr);
        ICINFO opened{};
        EXPECT_EQ(ICGetInfo(hic, &opened, sizeof opened), static_cast<int32_t>(sizeof opened));
        EXPECT_EQ(std::wstring(opened.szDescription), std::wstring(info.szDescription));
        // A null output format makes the query check only the input, here 320 x 240 24-bit RGB.
        EXPECT_EQ(ICCompressQuery(hic, &test, nullptr), ICERR_OK);
        EXPECT_EQ(ICClose(hic), ICERR_OK);
    }
    // The lossless ones the program prefers come with every libavcodec.
    for (const FOURCC code : {kPng, kHuffyuv, MakeFourCC('Z', 'L', 'I', 'B')})
        EXPECT_EQ(std::count(listed.begin(), listed.end(), code), 1);
    // The listing holds as many codecs as InstalledCodecs, so the enumeration neither hides nor
    // adds any.
    EXPECT_EQ(listed.size(), InstalledCodecs().size());
    // An unknown handler type lists nothing, not even at index 0.
    EXPECT_FALSE(ICInfo(MakeFourCC('v', 'i', 'd', 'x'), 0, &info));
}

TEST(CompressionManagerTest, ICOpen_RefusesUnknownCodesTypesAndModes) {
    // "DIB " means uncompressed and is not an openable compressor; XVID is not installed; an audio
    // type or decompress mode is refused even for PNG1.
    EXPECT_EQ(ICOpen(ICTYPE_VIDEO, MakeFourCC('D', 'I', 'B', ' '), ICMODE_COMPRESS), nullptr);
    EXPECT_EQ(ICOpen(ICTYPE_VIDEO, MakeFourCC('X', 'V', 'I', 'D'), ICMODE_COMPRESS), nullptr);
    EXPECT_EQ(ICOpen(MakeFourCC('a', 'u', 'd', 'c'), kPng, ICMODE_COMPRESS), nullptr);
    EXPECT_EQ(ICOpen(ICTYPE_VIDEO, kPng, ICMODE_DECOMPRESS), nullptr);
}

TEST(CompressionManagerTest, ClosedHandle_IsRefusedEverywhere) {
    HIC hic = ICOpen(ICTYPE_VIDEO, kPng, ICMODE_COMPRESS);
    ASSERT_NE(hic, nullptr);
    ASSERT_EQ(ICClose(hic), ICERR_OK);
    BITMAPINFOHEADER test;
    InitRgb24Header(&test, 8, 8);
    // Once the handle is closed, every call refuses it (ICERR_BADHANDLE, 0 or false) instead of
    // working on released state.
    EXPECT_EQ(ICClose(hic), ICERR_BADHANDLE);
    EXPECT_EQ(ICCompressQuery(hic, &test, nullptr), ICERR_BADHANDLE);
    EXPECT_EQ(ICGetStateSize(hic), 0);
    EXPECT_EQ(ICSetState(hic, "x", 1), 0);
    COMPVARS compVars{};
    compVars.hic = hic;
    EXPECT_FALSE(ICSeqCompressFrameStart(&compVars, &test));
}

TEST(CompressionManagerTest, CompressQuery_TakesOnlyUncompressedRgbOfSaneSize) {
    HIC hic = ICOpen(ICTYPE_VIDEO, kPng, ICMODE_QUERY);
    ASSERT_NE(hic, nullptr);
    struct Case {
        const char* what;
        void (*change)(BITMAPINFOHEADER&);
        int32_t result;
    };
    // Each case starts from a fresh 320 x 240 24-bit header: 960-byte rows, 230400 bytes per
    // image. The 32-bit and huge cases clear biSizeImage so that only their depth or width
    // decides; "short of a frame" leaves 230399 bytes.
    const Case cases[] = {
        {"24 bits", [](BITMAPINFOHEADER&) {}, ICERR_OK},
        {"32 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 32, h.biSizeImage = 0; }, ICERR_OK},
        {"top-down", [](BITMAPINFOHEADER& h) { h.biHeight = -h.biHeight; }, ICERR_OK},
        {"16 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 16; }, ICERR_BADFORMAT},
        {"compressed", [](BITMAPINFOHEADER& h) { h.biCompression = kPng; }, ICERR_BADFORMAT},
        {"two planes", [](BITMAPINFOHEADER& h) { h.biPlanes = 2; }, ICERR_BADFORMAT},
        {"no width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }, ICERR_BADFORMAT},
        {"no height", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }, ICERR_BADFORMAT},
        {"huge", [](BITMAPINFOHEADER& h) { h.biWidth = 1 << 20, h.biSizeImage = 0; }, ICERR_BADFORMAT},
        {"image size short of a frame", [](BITMAPINFOHEADER& h) { h.biSizeImage -= 1; }, ICERR_BADFORMAT},
    };
    for (const Case& c : cases) {
        BITMAPINFOHEADER format;
        InitRgb24Header(&format, 320, 240);
        c.change(format);
        EXPECT_EQ(ICCompressQuery(hic, &format, nullptr), c.result) << c.what;
    }
    BITMAPINFOHEADER in;
    InitRgb24Header(&in, 320, 240);
    // The format size can exceed a bare BITMAPINFOHEADER when the codec appends data, so the
    // buffer is sized by asking first.
    std::vector<uint8_t> out(static_cast<size_t>(ICCompressGetFormatSize(hic, &in)));
    ASSERT_GE(out.size(), sizeof(BITMAPINFOHEADER));
    auto* format = reinterpret_cast<BITMAPINFOHEADER*>(out.data());
    ASSERT_EQ(ICCompressGetFormat(hic, &in, format), ICERR_OK);
    EXPECT_EQ(format->biCompression, kPng);
    // The output header's size must be even.
    EXPECT_EQ(format->biSize % 2, 0u);
    EXPECT_EQ(ICCompressQuery(hic, &in, format), ICERR_OK);
    // An output format whose width (321) differs from the input's 320 is refused.
    format->biWidth = 321;
    EXPECT_EQ(ICCompressQuery(hic, &in, format), ICERR_BADFORMAT);
    // A missing input format is a bad parameter, not a bad format.
    EXPECT_EQ(ICCompressQuery(hic, nullptr, nullptr), ICERR_BADPARAM);
    ICClose(hic);
}

TEST(CompressionManagerTest, State_RoundTripsBetweenHandlesAndResets) {
    HIC first = ICOpen(ICTYPE_VIDEO, kPng, ICMODE_COMPRESS);
    HIC second = ICOpen(ICTYPE_VIDEO, kPng, ICMODE_COMPRESS);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const std::string defaults = StateOf(first);
    // The state text starts with the codec line, then one key=value line per setting, each ended
    // by a line break.
    EXPECT_EQ(defaults, "codec=PNG1\npred=paeth\nlevel=6\n");

    // Setting 0 is pred and choice 2 reads back as up; setting 1 is level, taking 0 to 9, so 10 is
    // refused; PNG1 has no setting 2.
    ASSERT_TRUE(ICSetSetting(first, 0, 2));
    ASSERT_TRUE(ICSetSetting(first, 1, 9));
    EXPECT_FALSE(ICSetSetting(first, 1, 10));
    EXPECT_FALSE(ICSetSetting(first, 2, 0));
    const std::string changed = StateOf(first);
    EXPECT_EQ(changed, "codec=PNG1\npred=up\nlevel=9\n");
    // Copies the settings of one handle into another of the same codec.
    CopyCodecState(first, second);
    EXPECT_EQ(StateOf(second), changed);

    // A buffer too small for the state gets nothing.
    std::string small(changed.size() - 1, '\0');
    // A buffer one byte short gets nothing at all, not a truncated text.
    EXPECT_EQ(ICGetState(first, small.data(), static_cast<uint32_t>(small.size())), 0);

    // Null state with zero size resets the handle to the codec's defaults and returns 0.
    EXPECT_EQ(ICSetState(second, nullptr, 0), 0);
    EXPECT_EQ(StateOf(second), defaults);
    // Settings left out keep their defaults.
    const std::string partial = "codec=PNG1\nlevel=1\n";
    // An accepted state returns the number of bytes it consumed.
    EXPECT_EQ(ICSetState(second, partial.data(), static_cast<uint32_t>(partial.size())),
              static_cast<int32_t>(partial.size()));
    EXPECT_EQ(StateOf(second), "codec=PNG1\npred=paeth\nlevel=1\n");
    ICClose(first);
    ICClose(second);
}

TEST(CompressionManagerTest, GarbageState_IsRefusedAndSettingsStay) {
    HIC hic = ICOpen(ICTYPE_VIDEO, kPng, ICMODE_COMPRESS);
    ASSERT_NE(hic, nullptr);
    // Level 3 first, so that a rejected state that reset the handle to defaults (level 6) would
    // show.
    ASSERT_TRUE(ICSetSetting(hic, 1, 3));
    const std::string before = StateOf(hic);
    const std::vector<std::string> garbage = {
        "",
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
    // Each bad text must be refused whole, with no setting applied partway.
    for (const std::string& state : garbage) {
        EXPECT_EQ(ICSetState(hic, state.data(), static_cast<uint32_t>(state.size())), 0) << state;
        EXPECT_EQ(StateOf(hic), before) << state;
    }
    ICClose(hic);
}

TEST(CompressionManagerTest, Defaults_AnswerForEveryInstalledCodec) {
    for (const CodecDescriptor* codec : InstalledCodecs()) {
        HIC hic = ICOpen(ICTYPE_VIDEO, codec->fourcc, ICMODE_COMPRESS);
        ASSERT_NE(hic, nullptr);
        // 12345 is out of range, so leaving quality untouched would fail the bound check.
        uint32_t quality = 12345, keyRate = 0;
        EXPECT_EQ(ICGetDefaultQuality(hic, &quality), ICERR_OK);
        EXPECT_LE(quality, 10000u);
        EXPECT_EQ(ICGetDefaultKeyFrameRate(hic, &keyRate), ICERR_OK);
        // A key-frame rate above 1 is given exactly when the codec has inter frames.
        EXPECT_EQ(keyRate > 1, codec->interFrames);
        ICClose(hic);
    }
}

// The provider lambdas capture nothing, so the counts they raise live at namespace scope.
int g_configured = 0;
int g_abouts = 0;

TEST(CompressionManagerTest, ConfigureAndAbout_NeedAnInstalledProvider) {
    HIC hic = ICOpen(ICTYPE_VIDEO, kPng, ICMODE_COMPRESS);
    ASSERT_NE(hic, nullptr);
    // Without a dialog provider, configure and about are unsupported.
    EXPECT_EQ(ICQueryConfigure(hic), ICERR_UNSUPPORTED);
    EXPECT_EQ(ICQueryAbout(hic), ICERR_UNSUPPORTED);
    EXPECT_EQ(ICConfigure(hic, nullptr), ICERR_UNSUPPORTED);

    // Static so the provider outlives its registration.
    static const ICDialogProvider provider = {[](HIC, void*) {
                                                  ++g_configured;
                                                  return ICERR_OK;
                                              },
                                              [](HIC, void*) { ++g_abouts; }};
    ICSetDialogProvider(&provider);
    EXPECT_EQ(ICQueryConfigure(hic), ICERR_OK);
    EXPECT_EQ(ICConfigure(hic, nullptr), ICERR_OK);
    EXPECT_EQ(ICAbout(hic, nullptr), ICERR_OK);
    // Cleared again so later tests see no provider.
    ICSetDialogProvider(nullptr);
    EXPECT_EQ(g_configured, 1);
    EXPECT_EQ(g_abouts, 1);
    ICClose(hic);
}

TEST(CompressionManagerTest, Sequence_GivesOneFrameForEachAndFreesItsFormats) {
    for (const CodecDescriptor* codec : InstalledCodecs()) {
        SCOPED_TRACE(codec->encoder);
        COMPVARS compVars{};
        compVars.cbSize = sizeof compVars;
        compVars.dwFlags = ICMF_COMPVARS_VALID;
        compVars.lQ = ICQUALITY_DEFAULT;
        // The handle is handed to COMPVARS; ICCompressorFree closes it and nulls both it and
        // lpbiOut.
        compVars.hic = ICOpen(ICTYPE_VIDEO, codec->fourcc, ICMODE_COMPRESS);
        BITMAPINFOHEADER in;
        InitRgb24Header(&in, 32, 16);
        ASSERT_TRUE(ICSeqCompressFrameStart(&compVars, &in));
        ASSERT_NE(compVars.lpbiOut, nullptr);
        EXPECT_EQ(compVars.lpbiOut->biCompression, codec->fourcc);
        // 32 x 16 24-bit is 1536 bytes, all 0x40.
        std::vector<uint8_t> bits(in.biSizeImage, 0x40);
        for (int i = 0; i < 4; ++i) {
            int32_t key = -1, size = 0;
            // One byte changes per frame, so no two frames are the same.
            bits[static_cast<size_t>(i)] = 0xFF;
            EXPECT_NE(
                ICSeqCompressFrame(&compVars, i == 3 ? ICCOMPRESS_KEYFRAME : 0, bits.data(), &key, &size),
                nullptr);
            EXPECT_GT(size, 0);
            // The first frame and a frame asked to be one are key frames.
            if (i == 0 || i == 3) {
                EXPECT_EQ(key, 1) << i;
            }
        }
        // lFrame counts the frames compressed since the start, here 4.
        EXPECT_EQ(compVars.lFrame, 4);
        ICCompressorFree(&compVars);
        EXPECT_EQ(compVars.hic, nullptr);
        EXPECT_EQ(compVars.lpbiOut, nullptr);
        // Freeing twice does nothing.
        ICCompressorFree(&compVars);
    }
}

// Bytes per frame over 20 frames of noise at the given data rate.
int32_t BytesPerFrame(FOURCC code, int32_t dataRate) {
    // No cbSize or flags are set; only handle, quality and data rate feed the start.
    COMPVARS compVars{};
    compVars.hic = ICOpen(ICTYPE_VIDEO, code, ICMODE_COMPRESS);
    compVars.lQ = ICQUALITY_DEFAULT;
    compVars.lDataRate = dataRate;
    BITMAPINFOHEADER in;
    InitRgb24Header(&in, 160, 120);
    EXPECT_TRUE(ICSeqCompressFrameStart(&compVars, &in));
    std::vector<uint8_t> bits(in.biSizeImage);
    int32_t total = 0;
    for (int frame = 0; frame < 20; ++frame) {
        for (size_t i = 0; i < bits.size(); ++i)
            bits[i] = static_cast<uint8_t>(i * 7919 % 251 + static_cast<size_t>(frame));
        int32_t key = 0, size = 0;
        EXPECT_NE(ICSeqCompressFrame(&compVars, 0, bits.data(), &key, &size), nullptr);
        total += size;
    }
    ICCompressorFree(&compVars);
    // Integer average over the 20 frames.
    return total / 20;
}

TEST(CompressionManagerTest, DataRate_SteersTheRateControlledCodecs) {
    for (const CodecDescriptor* codec : InstalledCodecs()) {
        if (!codec->usesDataRate)
            continue;
        SCOPED_TRACE(codec->encoder);
        // At data rate 10 the frames must be less than a third the size they have at 2000.
        EXPECT_LT(BytesPerFrame(codec->fourcc, 10) * 3, BytesPerFrame(codec->fourcc, 2000));
    }
}

TEST(CompressionManagerTest, QueryHandle_CannotCompress) {
    COMPVARS compVars{};
    compVars.hic = ICOpen(ICTYPE_VIDEO, kPng, ICMODE_QUERY);
    BITMAPINFOHEADER in;
    InitRgb24Header(&in, 8, 8);
    // A handle opened for query cannot start a sequence, and a frame without a started sequence
    // yields null.
    EXPECT_FALSE(ICSeqCompressFrameStart(&compVars, &in));
    std::vector<uint8_t> bits(in.biSizeImage);
    EXPECT_EQ(ICSeqCompressFrame(&compVars, 0, bits.data(), nullptr, nullptr), nullptr);
    ICCompressorFree(&compVars);
}

} // namespace

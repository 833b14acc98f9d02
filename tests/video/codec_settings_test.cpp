/*
 * Tests the record API for the selected video codec, which lives in the global g_videoCompVars.
 * SelectVideoCodec picks the default codec, or restores a CodecSettingsRecord built by Build. A
 * record is a 20-byte head followed by the codec's state bytes. GetVideoCodecRecord and
 * GetVideoCodecSettings read that record back, and FreeVideoCodec releases the selection and sets
 * the global to null. Bad fields, bad state or a record too short for its head fall back to
 * defaults instead of failing the selection.
 */
#include "video/codec_settings.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/vfw/codec_table.h"

namespace {

constexpr FOURCC kPng = MakeFourCC('P', 'N', 'G', '1');
constexpr FOURCC kHuffyuv = MakeFourCC('H', 'F', 'Y', 'U');
constexpr FOURCC kZlib = MakeFourCC('Z', 'L', 'I', 'B');

class CodecSettingsTest : public ::testing::Test {
protected:
    // Frees before unhiding, so each test starts with nothing selected and every codec visible.
    void TearDown() override {
        FreeVideoCodec();
        HideCodecs({});
    }

    // Checks that the record's size matches the size GetVideoCodecSettings reports when given no
    // buffer.
    static std::vector<uint8_t> Saved() {
        std::vector<uint8_t> record = GetVideoCodecRecord();
        EXPECT_EQ(record.size(), GetVideoCodecSettings(nullptr, 0));
        return record;
    }

    // Reads the state straight from the open compressor, so a codec must be selected and hic must
    // not be null.
    static std::string State() {
        std::string state(static_cast<size_t>(ICGetStateSize(g_videoCompVars->hic)), '\0');
        ICGetState(g_videoCompVars->hic, state.data(), static_cast<uint32_t>(state.size()));
        return state;
    }
};

TEST_F(CodecSettingsTest, NoRecord_ChoosesFirstInstalledPreferredCodec) {
    struct Case {
        std::vector<FOURCC> hidden;
        FOURCC chosen;
    };
    const Case cases[] = {
        {{}, kPng}, {{kPng}, kHuffyuv}, {{kPng, kHuffyuv}, kZlib}, {{kPng, kHuffyuv, kZlib}, 0}};
    for (const Case& c : cases) {
        HideCodecs(c.hidden);
        ASSERT_TRUE(SelectVideoCodec());
        if (c.chosen == 0) {
            // Uncompressed, without a codec.
            EXPECT_EQ(g_videoCompVars->fccHandler, kUncompressedCode);
            EXPECT_EQ(g_videoCompVars->hic, nullptr);
            EXPECT_FALSE(IsCompressorSelected(g_videoCompVars));
            // An uncompressed selection saves a head-only record with the uncompressed code and
            // zero values.
            EXPECT_EQ(Saved(), CodecSettingsRecord::Build(kUncompressedCode, 0, 0, 0, nullptr, 0));
        } else {
            EXPECT_EQ(g_videoCompVars->fccHandler, c.chosen);
            EXPECT_NE(g_videoCompVars->hic, nullptr);
            EXPECT_TRUE(IsCompressorSelected(g_videoCompVars));
        }
        EXPECT_EQ(g_videoCompVars->cbSize, 96);
        EXPECT_EQ(g_videoCompVars->fccType, ICTYPE_VIDEO);
        EXPECT_EQ(g_videoCompVars->dwFlags, ICMF_COMPVARS_VALID);
        EXPECT_EQ(g_videoCompVars->lQ, -1);
        FreeVideoCodec();
        // FreeVideoCodec must clear the global before the next case selects again.
        EXPECT_EQ(g_videoCompVars, nullptr);
    }
}

TEST_F(CodecSettingsTest, Record_SurvivesSaveAndRestart) {
    const std::string state = "codec=HFYU\npred=plane\n";
    // Build takes key rate, data rate and quality in that order, which the checks of lKey 20,
    // lDataRate 300 and lQ 7500 confirm.
    ASSERT_TRUE(SelectVideoCodec(CodecSettingsRecord::Build(kHuffyuv, 20, 300, 7500, state.data(),
                                                            static_cast<uint32_t>(state.size()))));
    EXPECT_EQ(g_videoCompVars->fccHandler, kHuffyuv);
    EXPECT_EQ(g_videoCompVars->lKey, 20);
    EXPECT_EQ(g_videoCompVars->lDataRate, 300);
    EXPECT_EQ(g_videoCompVars->lQ, 7500);
    EXPECT_EQ(State(), state);

    const std::vector<uint8_t> saved = Saved();
    // The saved record is the 20-byte head plus the state text, byte for byte.
    EXPECT_EQ(saved.size(), 20 + state.size());
    FreeVideoCodec();
    // At start-up the default choice comes first, then the saved record.
    ASSERT_TRUE(SelectVideoCodec());
    // The second selection replaces the default chosen just before it, and the record saved
    // afterwards matches the original.
    ASSERT_TRUE(SelectVideoCodec(saved));
    EXPECT_EQ(Saved(), saved);
}

TEST_F(CodecSettingsTest, RecordOfMissingCodec_FallsBackWithCodecDefaults) {
    HideCodecs({kHuffyuv});
    const std::string state = "codec=HFYU\npred=plane\n";
    ASSERT_TRUE(SelectVideoCodec(CodecSettingsRecord::Build(kHuffyuv, 20, 300, 7500, state.data(),
                                                            static_cast<uint32_t>(state.size()))));
    // The missing HFYU gives way to PNG1 with its default state, and all saved values are reset.
    EXPECT_EQ(g_videoCompVars->fccHandler, kPng);
    EXPECT_EQ(g_videoCompVars->lKey, 0);
    EXPECT_EQ(g_videoCompVars->lDataRate, 0);
    EXPECT_EQ(g_videoCompVars->lQ, -1);
    EXPECT_EQ(State(), "codec=PNG1\npred=paeth\nlevel=6\n");
}

TEST_F(CodecSettingsTest, RecordWithCodeZero_BehavesLikeNoRecord) {
    // Code 0 is treated as no record, so the non-zero values in it are ignored too.
    ASSERT_TRUE(SelectVideoCodec(CodecSettingsRecord::Build(0, 20, 300, 7500, nullptr, 0)));
    EXPECT_EQ(g_videoCompVars->fccHandler, kPng);
    EXPECT_EQ(g_videoCompVars->lKey, 0);
}

TEST_F(CodecSettingsTest, RecordFromOutside_IsCheckedBeforeTheCodecSeesIt) {
    // A state that is not the codec's, one that claims more bytes than the record has, and values out
    // of range: the codec is still chosen, with its own defaults where the record was bad.
    const std::string garbage = "codec=HFYU\npred=\x01\n";
    // Key rate -5, data rate -1 and quality 20000 are out of range, and the state text is not one
    // HFYU accepts.
    ASSERT_TRUE(SelectVideoCodec(CodecSettingsRecord::Build(kHuffyuv, -5, -1, 20000, garbage.data(),
                                                            static_cast<uint32_t>(garbage.size()))));
    EXPECT_EQ(g_videoCompVars->fccHandler, kHuffyuv);
    EXPECT_EQ(g_videoCompVars->lKey, 0);
    EXPECT_EQ(g_videoCompVars->lDataRate, 0);
    EXPECT_EQ(g_videoCompVars->lQ, -1);
    // HFYU stays selected, but with its own default state.
    EXPECT_EQ(State(), "codec=HFYU\npred=left\n");

    const std::string state = "codec=HFYU\npred=plane\n";
    std::vector<uint8_t> record =
        CodecSettingsRecord::Build(kHuffyuv, 0, 0, 0, state.data(), static_cast<uint32_t>(state.size()));
    // Dropping the last byte leaves the head claiming one more state byte than the record holds,
    // so the state is rejected.
    record.resize(record.size() - 1);
    ASSERT_TRUE(SelectVideoCodec(record));
    EXPECT_EQ(State(), "codec=HFYU\npred=left\n");

    // A record shorter than its head is no record.
    ASSERT_TRUE(SelectVideoCodec(reinterpret_cast<const CodecSettingsRecord*>(record.data()), 19));
    EXPECT_EQ(g_videoCompVars->fccHandler, kPng);
}

TEST_F(CodecSettingsTest, GetVideoCodecSettings_SizesAndRefusesSmallBuffers) {
    // With no codec selected, the size is the head alone.
    EXPECT_EQ(GetVideoCodecSettings(nullptr, 0), 20u);
    ASSERT_TRUE(SelectVideoCodec());
    const size_t size = GetVideoCodecSettings(nullptr, 0);
    EXPECT_EQ(size, 20u + static_cast<size_t>(ICGetStateSize(g_videoCompVars->hic)));
    std::vector<uint8_t> record(size);
    // A buffer one byte short of the full record makes the call return 0.
    EXPECT_EQ(GetVideoCodecSettings(reinterpret_cast<CodecSettingsRecord*>(record.data()), size - 1), 0u);
}

TEST(InitRgb24HeaderTest, RowsArePaddedToFourBytes) {
    BITMAPINFOHEADER header;
    std::memset(&header, 0xAB, sizeof header);
    // Five pixels of three bytes are 15, padded to 16 per row, so three rows make 48.
    InitRgb24Header(&header, 5, 3);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, 5);
    EXPECT_EQ(header.biHeight, 3);
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biCompression, BI_RGB);
    EXPECT_EQ(header.biSizeImage, 48u);
    EXPECT_EQ(header.biXPelsPerMeter, 0);
    EXPECT_EQ(header.biClrImportant, 0u);
    InitRgb24Header(&header, 320, 240);
    EXPECT_EQ(header.biSizeImage, 230400u);
}

} // namespace

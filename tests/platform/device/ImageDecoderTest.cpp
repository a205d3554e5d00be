/*
 * Tests the decoder on pictures built in memory, so that the expected pixels or the expected
 * refusal are known beforehand. Good files come from stb's writer fed with a computed pattern; bad
 * ones are those files with bytes cut or rewritten, or streams put together chunk by chunk. Tables
 * of named cases then pass the bytes to Decode and look for a piece of the error text, which shows
 * that the intended check refused the input and not some other one. A second set of JPEGs is
 * assembled from segments to control the order of Huffman tables and scans.
 */
#include "platform/device/ImageDecoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stb_image_write.h>

// The packaged writer library exports its deflate; its header declares it only in the part that
// builds the library.
extern "C" unsigned char* stbi_zlib_compress(unsigned char* data, int size, int* outSize,
                                             int quality);

#include <cstdlib>
#include <cstring>
#include <ostream>

namespace {

using Platform::Image;
using Platform::ImageDecoder;
using Platform::ImageFormat;
using Platform::ImageLimits;
using Bytes = std::vector<std::uint8_t>;

// Callback for the stb writer, with the target vector passed as context. The writer may deliver a
// file in several pieces, so it adds to the end and does not replace what is there.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    auto* bytes = static_cast<std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// A w x h picture with a gradient and a varying alpha, in `channels` channels.
std::vector<std::uint8_t> Pixels(int w, int h, int channels) {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Red and green scale with the position: at x = 36 of 37, red is 36 * 255 / 37 = 248.
            // The copy below takes the first `channels` values, so 1 keeps red as the grey level
            // and 3 drops alpha. `channels` must not exceed 4, the size of this array.
            const std::uint8_t rgba[4] = {
                static_cast<std::uint8_t>(x * 255 / w), static_cast<std::uint8_t>(y * 255 / h),
                static_cast<std::uint8_t>((x + y) % 256), static_cast<std::uint8_t>(255 - x)};
            pixels.insert(pixels.end(), rgba, rgba + channels);
        }
    }
    return pixels;
}

Bytes Png(int w, int h, int channels) {
    Bytes out;
    auto pixels = Pixels(w, h, channels);
    // The last argument is the row stride in bytes; Pixels leaves no padding between rows, so it
    // is w * channels.
    stbi_write_png_to_func(Append, &out, w, h, channels, pixels.data(), w * channels);
    return out;
}

Bytes Jpeg(int w, int h) {
    Bytes out;
    auto pixels = Pixels(w, h, 3);
    // Quality 90 still loses detail, which is why the JPEG test compares with a tolerance.
    stbi_write_jpg_to_func(Append, &out, w, h, 3, pixels.data(), 90);
    return out;
}

TEST(ImageDecoderTest, PngDecodesToTheExactPixelsTopRowFirst) {
    // The decoded picture has four bytes a pixel whatever the file held, while the source has
    // `channels`, hence the two index steps below: pixel 2 of an RGB source starts at byte 6, its
    // decoded form at byte 8. A grey value is expected in all three colours, and a missing alpha
    // as 255.
    for (int channels : {4, 3, 1}) {
        const auto source = Pixels(37, 21, channels);
        auto image = ImageDecoder::Decode(Png(37, 21, channels));
        ASSERT_TRUE(image.has_value()) << channels;
        EXPECT_EQ(image->width, 37);
        EXPECT_EQ(image->height, 21);
        ASSERT_EQ(image->pixels.size(), 37u * 21u * 4u);
        for (size_t i = 0; i < 37u * 21u; ++i) {
            const std::uint8_t* got = &image->pixels[i * 4];
            const std::uint8_t* want = &source[i * static_cast<size_t>(channels)];
            if (channels == 1) {
                ASSERT_EQ(got[0], want[0]);
                ASSERT_EQ(got[1], want[0]);
                ASSERT_EQ(got[2], want[0]);
            } else {
                ASSERT_EQ(got[0], want[0]) << i;
                ASSERT_EQ(got[1], want[1]) << i;
                ASSERT_EQ(got[2], want[2]) << i;
            }
            ASSERT_EQ(got[3], channels == 4 ? want[3] : 255) << i;
        }
    }
}

TEST(ImageDecoderTest, JpegDecodesCloseToTheSourceAndOpaque) {
    const auto source = Pixels(64, 48, 3);
    auto image = ImageDecoder::Decode(Jpeg(64, 48));
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->width, 64);
    ASSERT_EQ(image->height, 48);
    // Keeps the largest difference over all pixels and colours, so one bad value is enough to fail
    // the check after the loop.
    int worst = 0;
    for (size_t i = 0; i < 64u * 48u; ++i) {
        for (int c = 0; c < 3; ++c) {
            worst =
                std::max(worst, std::abs(int(image->pixels[i * 4 + c]) - int(source[i * 3 + c])));
        }
        ASSERT_EQ(image->pixels[i * 4 + 3], 255);
    }
    EXPECT_LE(worst, 12);
}

TEST(ImageDecoderTest, InfoComesFromTheHeaderAlone) {
    auto png = Png(40, 30, 4);
    // 8 signature bytes plus a header chunk of 4 length, 4 type, 13 data and 4 CRC bytes make 33.
    // The same bytes must then fail to decode, since no picture data is left.
    png.resize(33);  // signature and header chunk only
    auto info = ImageDecoder::ReadInfo(png);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->format, ImageFormat::Png);
    EXPECT_EQ(info->width, 40);
    EXPECT_EQ(info->height, 30);
    EXPECT_EQ(info->channels, 4);
    EXPECT_FALSE(ImageDecoder::Decode(png).has_value());

    auto jpeg = ImageDecoder::ReadInfo(Jpeg(16, 8));
    ASSERT_TRUE(jpeg.has_value());
    EXPECT_EQ(jpeg->format, ImageFormat::Jpeg);
    EXPECT_EQ(jpeg->width, 16);
    EXPECT_EQ(jpeg->height, 8);
}

// The PNG signature and a header chunk announcing w x h (the decoder does not
// check chunk CRCs, so none is needed to reach the size check).
Bytes PngHeader(std::uint32_t w, std::uint32_t h) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // PNG stores numbers with the high byte first: 16000 is 0x3e80 and goes out as 00 00 3e 80.
    // Taking 32-bit values lets a case announce a width of 2^31, which PNG does not allow.
    for (std::uint32_t v : {w, h}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    // Bit depth 8, colour type 6 (RGBA), then zeros for compression, filter and interlace, and
    // four more in place of the CRC. The 64 zero bytes after them are filler, not a valid chunk
    // with picture data.
    for (std::uint8_t b : {8, 6, 0, 0, 0, 0, 0, 0, 0})
        out.push_back(b);
    out.resize(out.size() + 64, 0);
    return out;
}

// A real JPEG whose frame header is rewritten to announce w x h.
Bytes JpegAnnouncing(std::uint16_t w, std::uint16_t h) {
    Bytes jpeg = Jpeg(16, 8);
    // Looks for the baseline frame marker ff c0. After it come two length bytes and one precision
    // byte, so height is at i + 5 and width at i + 7, each high byte first: a width of 9000 is
    // written as 23 28. The loop bound keeps i + 8 inside the vector.
    for (size_t i = 0; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc0) {
            jpeg[i + 5] = static_cast<std::uint8_t>(h >> 8);
            jpeg[i + 6] = static_cast<std::uint8_t>(h);
            jpeg[i + 7] = static_cast<std::uint8_t>(w >> 8);
            jpeg[i + 8] = static_cast<std::uint8_t>(w);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// A real JPEG with one more Huffman table segment whose counts add up to 272 codes (at most
// 256 fit), put before the frame header or after the scan, where the decoder reads it too.
Bytes JpegWithOversizedHuffmanTable(bool afterScan) {
    Bytes jpeg = Jpeg(16, 8);
    Bytes table = {0xff, 0xc4, 0x01, 0x23, 0x00};  // length 2 + 17 + 272, DC table 0
    // Sixteen code lengths with 17 codes each give the 272, and as many symbol bytes follow. The
    // segment's length field therefore agrees with its contents, leaving the sum of the counts as
    // the thing to refuse.
    table.insert(table.end(), 16, 17);
    table.insert(table.end(), 272, 0);
    // Both places lie between segments: two bytes in is just after the start marker, two bytes
    // from the end is just before the end marker.
    jpeg.insert(afterScan ? jpeg.end() - 2 : jpeg.begin() + 2, table.begin(), table.end());
    return jpeg;
}

// A real PNG whose first data chunk announces 2 GB.
Bytes PngAnnouncingAHugeChunk() {
    Bytes png = Png(16, 8, 4);
    // `i` is where the chunk type would start, and the length field is the four bytes before it,
    // so the search starts at 4 to keep i - 4 in range. The new length 7f ff ff ff is 2147483647,
    // the number the refusal text must contain.
    for (size_t i = 4; i + 4 < png.size(); ++i) {
        if (std::memcmp(&png[i], "IDAT", 4) == 0) {
            png[i - 4] = 0x7f;
            png[i - 3] = png[i - 2] = png[i - 1] = 0xff;
            return png;
        }
    }
    ADD_FAILURE() << "no data chunk";
    return png;
}

// A real PNG whose end chunk is replaced by a chunk header cut short after its length and type:
// a data chunk announcing 2 GB where no byte of it remains.
Bytes PngEndingInACutHugeChunk() {
    Bytes png = Png(16, 8, 4);
    // An end chunk carries no data, so it is 4 length, 4 type and 4 CRC bytes. With it gone, the
    // eight bytes added next are the last in the file and 0 bytes remain after them.
    png.resize(png.size() - 12);  // the end chunk
    png.insert(png.end(), {0x7f, 0xff, 0xff, 0xff, 'I', 'D', 'A', 'T'});
    return png;
}

// Builds a chunk as length, type, data and CRC. The length counts the data alone, so the 13-byte
// header body gives 00 00 00 0d and an empty end chunk gives 0. `type` must have at least four
// characters.
Bytes PngChunk(const char* type, const Bytes& data) {
    Bytes out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(data.size() >> shift));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), 4, 0);  // the decoder does not check CRCs
    return out;
}

// A 1 x 1 picture whose data stream inflates to 8 MB: a few kilobytes the decoder would expand
// without end.
Bytes PngInflatingFarPastItsSize() {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const Bytes header = PngChunk("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0});
    // One RGBA pixel needs 5 inflated bytes, a filter byte and four samples; this stream yields
    // 8388608. Zeros compress well, which keeps the file itself small.
    std::vector<unsigned char> zeros(8u << 20, 0);
    int size = 0;
    unsigned char* stream =
        stbi_zlib_compress(zeros.data(), static_cast<int>(zeros.size()), &size, 5);
    const Bytes data = PngChunk("IDAT", Bytes(stream, stream + size));
    // The compressor hands over a malloc'd buffer; its bytes were copied into the chunk above, so
    // it can be released here.
    std::free(stream);
    const Bytes end = PngChunk("IEND", {});
    for (const Bytes* chunk : {&header, &data, &end})
        out.insert(out.end(), chunk->begin(), chunk->end());
    return out;
}

// One input that must be refused. `reason` is a part of the expected error text, not the whole of
// it.
struct RefusalCase {
    const char* name;
    Bytes bytes;
    ImageLimits limits;
    const char* reason;
};

// GoogleTest finds this overload by the argument's type and prints the case name in place of a
// dump of the bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class ImageRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ImageRefusalTest, RefusesWithAReason) {
    const auto& c = GetParam();
    std::string error;
    EXPECT_FALSE(ImageDecoder::Decode(c.bytes, c.limits, &error).has_value());
    EXPECT_THAT(error, ::testing::HasSubstr(c.reason));
}

// Sets all three limits, so a case can tighten one and leave the others wide, which ties the
// refusal to that one limit.
ImageLimits Limits(std::size_t bytes, int side, std::uint64_t pixels) {
    ImageLimits limits;
    limits.maxBytes = bytes;
    limits.maxSide = side;
    limits.maxPixels = pixels;
    return limits;
}

// Works on its own copy. `size` should not exceed the input's size, as resize would then add zeros
// instead of cutting.
Bytes Truncated(Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

// XOR with a nonzero value changes each byte from `from` to the end. The case below starts at 41,
// that is 33 bytes of signature and header chunk plus 8 of the data chunk's length and type, so
// the chunk still looks right and its contents do not.
Bytes Flipped(Bytes bytes, size_t from) {
    for (size_t i = from; i < bytes.size(); ++i)
        bytes[i] ^= 0x5a;
    return bytes;
}

const ImageLimits DEFAULTS;

// Size cases sit just past one limit: a side of 40 against 39, or 1200 pixels against 1199. The
// two large JPEGs separate the default limits: 9000x100 has a long side but just 900000 pixels,
// while 4100x4100 has shorter sides and 16810000 pixels. The rewritten headers announce sizes
// their data does not hold, so the size error shows that the check comes before the data is
// decoded.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ImageRefusalTest,
    ::testing::Values(
        RefusalCase{"empty", {}, DEFAULTS, "not a PNG or JPEG"},
        RefusalCase{"gif",
                    {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0},
                    DEFAULTS,
                    "not a PNG or JPEG"},
        RefusalCase{"bmp", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, DEFAULTS, "not a PNG or JPEG"},
        RefusalCase{"garbage", Bytes(100, 0x42), DEFAULTS, "not a PNG or JPEG"},
        RefusalCase{"truncated png", Truncated(Png(40, 30, 4), 60), DEFAULTS, "damaged PNG"},
        RefusalCase{"scrambled png data", Flipped(Png(40, 30, 4), 41), DEFAULTS, "damaged PNG"},
        RefusalCase{"truncated jpeg", Truncated(Jpeg(64, 48), 20), DEFAULTS, "damaged JPEG"},
        RefusalCase{"over the byte limit", Png(40, 30, 4), Limits(100, 8192, 1 << 24),
                    "over the limit of 100"},
        RefusalCase{"side over the limit", Png(40, 30, 4), Limits(1 << 20, 39, 1 << 24),
                    "40x30 pixels is over the limits"},
        RefusalCase{"pixels over the limit", Png(40, 30, 4), Limits(1 << 20, 8192, 40 * 30 - 1),
                    "over the limits"},
        RefusalCase{"png announcing 16000x16000", PngHeader(16000, 16000), DEFAULTS,
                    "16000x16000 pixels is over the limits"},
        RefusalCase{"png announcing 5000x5000", PngHeader(5000, 5000), DEFAULTS, "over the limits"},
        RefusalCase{"png announcing 2^31 wide", PngHeader(0x80000000u, 1), DEFAULTS,
                    "damaged PNG header"},
        RefusalCase{"png announcing zero height", PngHeader(100, 0), DEFAULTS, "damaged PNG"},
        RefusalCase{"jpeg announcing 9000x100", JpegAnnouncing(9000, 100), DEFAULTS,
                    "9000x100 pixels is over the limits"},
        RefusalCase{"jpeg announcing 4100x4100", JpegAnnouncing(4100, 4100), DEFAULTS,
                    "over the limits"},
        RefusalCase{"png data chunk announcing 2 GB", PngAnnouncingAHugeChunk(), DEFAULTS,
                    "chunk IDAT at byte 33 announces 2147483647 bytes where"},
        RefusalCase{"png ending in a cut chunk header announcing 2 GB", PngEndingInACutHugeChunk(),
                    DEFAULTS, "announces 2147483647 bytes where 0 remain"},
        RefusalCase{"png without its end chunk",
                    Truncated(Png(16, 8, 4), Png(16, 8, 4).size() - 12), DEFAULTS,
                    "before its end chunk"},
        RefusalCase{"png inflating far past its size", PngInflatingFarPastItsSize(), DEFAULTS,
                    "would take more than"},
        RefusalCase{"jpeg huffman table of 272 codes before the frame",
                    JpegWithOversizedHuffmanTable(false), DEFAULTS, "more than 256 codes"},
        RefusalCase{"jpeg huffman table of 272 codes after the scan",
                    JpegWithOversizedHuffmanTable(true), DEFAULTS, "more than 256 codes"}));

// Hand-built 8 x 8 grey JPEGs, one segment at a time: a single block whose DC difference and AC
// run are both the one code of a one-code table, so any table decodes the same data.
// GCC 12 sees the insert after a four-byte list as writing past it (a known false positive).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
// The length field counts itself but not the two marker bytes: the 9-byte frame body below is
// announced as 11.
Bytes Segment(std::uint8_t marker, const Bytes& body) {
    Bytes out = {0xff, marker, static_cast<std::uint8_t>((body.size() + 2) >> 8),
                 static_cast<std::uint8_t>(body.size() + 2)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

Bytes Frame(bool progressive) {
    Bytes quant = {0x00};
    // All 64 quantisation steps are 1, so coefficients are used as they are coded.
    quant.insert(quant.end(), 64, 1);
    Bytes out = Segment(0xdb, quant);
    // Frame body: 8 bits a sample, height 8, width 8, one component with id 1, sampling 1x1 and
    // quantisation table 0. Marker c2 announces a progressive picture, c0 a baseline one.
    const Bytes frame = Segment(progressive ? 0xc2 : 0xc0, {8, 0, 8, 0, 8, 1, 1, 0x11, 0});
    out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

// The value goes into the high four bits of a table's first byte and the id into the low four: AC
// table 3 becomes 0x13.
enum TableClass : std::uint8_t { DC = 0, AC = 1 };

// One table of a single one-bit code for symbol 0 (DC: no difference; AC: end of block).
Bytes Table(TableClass tableClass, std::uint8_t id) {
    // The counts for code lengths 1 to 16 are one and then fifteen zeros; the last byte is the
    // symbol. The single code is therefore the bit 0.
    Bytes body = {static_cast<std::uint8_t>(tableClass << 4 | id), 1};
    body.insert(body.end(), 15, 0);
    body.push_back(0);
    return Segment(0xc4, body);
}

// A scan of the one component with DC table `dc` and AC table `ac`, then its data: the block's
// one or two one-bit codes, padded with ones.
Bytes Scan(std::uint8_t dc, std::uint8_t ac, std::uint8_t start = 0, std::uint8_t end = 63,
           std::uint8_t refine = 0) {
    // Body: one component, id 1, its two table ids packed in a byte, the first and last
    // coefficient of the pass, and the refinement byte. The defaults 0 to 63 suit a sequential
    // scan; a progressive one sends coefficient 0 and the rest in separate passes.
    Bytes out = Segment(0xda, {1, 1, static_cast<std::uint8_t>(dc << 4 | ac), start, end,
                               static_cast<std::uint8_t>(refine << 4)});
    // 0x3f is 00111111. A sequential scan reads both zero bits, one for DC and one for AC; a
    // progressive pass reads one of them.
    out.push_back(0x3f);
    return out;
}

// Puts the segments after the frame in the order given, between the start and end markers. That
// order is what the cases vary, since a table placed after a scan comes too late for it.
Bytes HandBuiltJpeg(bool progressive, std::initializer_list<Bytes> segments) {
    Bytes out = {0xff, 0xd8};
    const Bytes frame = Frame(progressive);
    out.insert(out.end(), frame.begin(), frame.end());
    for (const Bytes& segment : segments)
        out.insert(out.end(), segment.begin(), segment.end());
    out.push_back(0xff);
    out.push_back(0xd9);
    return out;
}

struct HuffmanCase {
    const char* name;
    Bytes jpeg;
    const char* refusal;  // nullptr: decodes
};

void PrintTo(const HuffmanCase& c, std::ostream* os) {
    *os << c.name;
}

class JpegHuffmanTableTest : public ::testing::TestWithParam<HuffmanCase> {};

// Accepted files must give an 8 x 8 mid-grey picture. For refused ones ReadInfo must fail as well,
// so the table check cannot sit in Decode alone.
TEST_P(JpegHuffmanTableTest, ScansDecodeOnlyWithTablesDefinedBeforeThem) {
    const auto& c = GetParam();
    std::string error;
    const auto image = ImageDecoder::Decode(c.jpeg, {}, &error);
    if (!c.refusal) {
        ASSERT_TRUE(image.has_value()) << error;
        EXPECT_EQ(image->width, 8);
        EXPECT_EQ(image->height, 8);
        EXPECT_EQ(image->pixels[0], 128);  // no DC difference: mid grey
        return;
    }
    EXPECT_FALSE(image.has_value());
    EXPECT_THAT(error, ::testing::HasSubstr(c.refusal));
    EXPECT_FALSE(ImageDecoder::ReadInfo(c.jpeg).has_value());
}

// A scan needs just the tables its pass uses. A sequential scan needs both kinds, a first DC pass
// its DC table, and a pass over coefficients 1 to 63 its AC table. DC refinement reads plain bits
// without Huffman codes, so naming the undefined table 3 there must still decode. Ids count within
// a class: defining DC table 1 does not supply AC table 1.
INSTANTIATE_TEST_SUITE_P(
    Scans, JpegHuffmanTableTest,
    ::testing::Values(
        HuffmanCase{"sequential, tables defined",
                    HandBuiltJpeg(false, {Table(DC, 0), Table(AC, 0), Scan(0, 0)}), nullptr},
        HuffmanCase{"sequential, tables under other ids",
                    HandBuiltJpeg(false, {Table(DC, 2), Table(AC, 3), Scan(2, 3)}), nullptr},
        HuffmanCase{"sequential, DC table never defined",
                    HandBuiltJpeg(false, {Table(DC, 0), Table(AC, 0), Scan(1, 0)}),
                    "DC Huffman table 1, never defined"},
        HuffmanCase{"sequential, only DC tables defined",
                    HandBuiltJpeg(false, {Table(DC, 0), Table(DC, 1), Scan(0, 1)}),
                    "AC Huffman table 1, never defined"},
        HuffmanCase{"sequential, AC table defined after the scan",
                    HandBuiltJpeg(false, {Table(DC, 0), Scan(0, 0), Table(AC, 0)}),
                    "AC Huffman table 0, never defined"},
        HuffmanCase{
            "progressive, each table defined before its pass",
            HandBuiltJpeg(true, {Table(DC, 0), Scan(0, 0, 0, 0), Table(AC, 0), Scan(0, 0, 1, 63)}),
            nullptr},
        HuffmanCase{"progressive, DC refinement names an undefined table",
                    HandBuiltJpeg(true, {Table(DC, 0), Scan(0, 0, 0, 0), Scan(3, 3, 0, 0, 1)}),
                    nullptr},
        HuffmanCase{"progressive, DC pass without its table",
                    HandBuiltJpeg(true, {Table(DC, 1), Scan(0, 0, 0, 0)}),
                    "DC Huffman table 0, never defined"},
        HuffmanCase{
            "progressive, AC pass without its table",
            HandBuiltJpeg(true, {Table(DC, 0), Scan(0, 0, 0, 0), Table(AC, 0), Scan(0, 2, 1, 63)}),
            "AC Huffman table 2, never defined"}));

// Found by the fuzzer (kept in its corpus too): a 64 x 32 header, then a data chunk whose header
// is the file's last bytes and announces up to 2 GB, which the decoder reserved before reading.
TEST(ImageDecoderTest, PngsWhoseLastChunkIsCutAreRefusedBeforeDecoding) {
    const Bytes found[] = {
        {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
         0x52, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x20, 0x08, 0x06, 0x00, 0x00, 0x00, 0xa2,
         0x99, 0x46, 0x49, 0x44, 0x00, 0x00, 0x46, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0xed},
        {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
         0x52, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x20, 0x08, 0x06, 0x00, 0x00, 0x00, 0xa2,
         0x9d, 0x7e, 0x84, 0x73, 0xff, 0xff, 0xc2, 0x49, 0x44, 0x41, 0x54, 0x78, 0x60, 0x82},
        {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
         0x52, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x20, 0x08, 0x06, 0x00, 0x00, 0x00, 0xa2,
         0x9d, 0x7e, 0xff, 0x56, 0x00, 0x00, 0x46, 0x49, 0x44, 0x41, 0x54, 0x78, 0x60, 0x82},
        {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
         0x52, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x20, 0x08, 0x06, 0x00, 0x00, 0x00, 0x01,
         0x00, 0x60, 0xd0, 0x20, 0x00, 0x61, 0xc1, 0x49, 0x44, 0x41, 0x54, 0x15, 0xff},
    };
    for (const Bytes& png : found) {
        std::string error;
        EXPECT_FALSE(ImageDecoder::Decode(png, {}, &error).has_value());
        // Byte 33 is where the first chunk after the header starts. The announced length differs
        // between the files, so the pattern accepts any number there, but a single digit for what
        // remains: fewer than ten bytes may follow the cut chunk's header.
        EXPECT_THAT(error, ::testing::MatchesRegex("damaged PNG \\(chunk IDAT at byte 33 "
                                                   "announces [0-9]+ bytes where [0-9] remain\\)"));
    }
}

TEST(ImageDecoderTest, LimitsAreInclusive) {
    // The limits equal the picture's own size in bytes, its longer side and its 1200 pixels, so a
    // check that refused equality would fail here. Encoding the same picture twice has to give the
    // same number of bytes for the first limit to fit.
    EXPECT_TRUE(ImageDecoder::Decode(Png(40, 30, 4), Limits(Png(40, 30, 4).size(), 40, 40 * 30))
                    .has_value());
}

}  // namespace

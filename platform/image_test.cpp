/*
 * Tests the picture decoders, file loading, empty-image creation and grabs of platform/image.h.
 * Each test builds a picture pixel by pixel with Picture and encodes it with the asset writers.
 * Files the encoder cannot make are built by editing bytes: forged IHDRs, cut or flipped bytes,
 * rewritten SOF sizes, repeated scans. Decoded PNG pixels are compared exactly and lossy JPEG
 * pixels within a tolerance. Refused files are checked for the exact cause text, and LoadImage's
 * LastError must equal ReadPicture's message.
 */
#include "platform/image.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "assets/picture_writer.h"
#include "platform/error.h"
#include "tests/support/headless.h"
#include "tests/support/hostile.h"
#include "tests/support/scratch.h"

namespace {

using assets::Bytes;
using pf::Argb;
using testing_support::Cut;
using Type = assets::PngOptions::Type;

// Case.bytes is a std::string, so encoded fixtures are turned into one byte for byte.
std::string Str(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Builds a w × h surface by calling colourAt for every pixel, row by row, so a test can both
// encode the picture and compare against it.
template <class F>
pf::Surface Picture(int w, int h, F colourAt) {
    pf::Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.At(x, y) = colourAt(x, y);
    return s;
}

// What a picture without alpha looks like in a masked image.
std::uint32_t Masked(std::uint32_t p) {
    // A picture without alpha is opaque everywhere, so p already carries alpha 255. Only an RGB of
    // zero becomes 0 (fully transparent); any other pixel keeps alpha 255. Example: Argb(255, 0,
    // 0, 1) stays as it is.
    return pf::RgbOf(p) == 0 ? 0u : 0xFF000000u | p;
}

// Goes through DecodePicture, so each test also checks that the signature sends the bytes to the
// right decoder.
std::optional<pf::Pixmap> Decode(const Bytes& bytes, std::string& cause) {
    return pf::DecodePicture(bytes.data(), bytes.size(), cause);
}

// --- fixtures that the encoder cannot make ------------------------------------

struct PngWriteState {
    // Receives every byte libpng writes through CollectPng.
    Bytes out;
};

// libpng's write callback: appends each block to the state handed to png_set_write_fn. No flush
// function is registered.
void CollectPng(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<PngWriteState*>(png_get_io_ptr(png));
    state->out.insert(state->out.end(), data, data + length);
}

// Signature and an IHDR of any size (libpng writes the CRC), nothing more.
Bytes PngSignatureAndHeader(png_uint_32 width, png_uint_32 height) {
    // If libpng reports an error, it jumps back to the setjmp. Whatever was collected so far is
    // returned after the structs are destroyed.
    PngWriteState state;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &state, CollectPng, nullptr);
        // Lifts the writer's size limits so it can emit dimensions such as 100000 that the reader
        // is expected to refuse.
        png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // With no IDAT written, the output is the 8-byte signature followed by the IHDR chunk,
        // including its CRC.
        png_write_info(png, info);
    }
    png_destroy_write_struct(&png, &info);
    return state.out;
}

struct PngChunk {
    std::size_t at;  // offset of the length field
    std::uint32_t length;
    std::string type;
};

std::vector<PngChunk> Chunks(const Bytes& png) {
    std::vector<PngChunk> chunks;
    // A PNG chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence the step of
    // 12 + length. The walk starts after the 8-byte signature and stops once fewer than 12 bytes
    // remain. Lengths are read big-endian and are not checked against the file size.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length =
            (std::uint32_t{png[at]} << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
        chunks.push_back({at, length, std::string(png.begin() + at + 4, png.begin() + at + 8)});
        at += 12 + length;
    }
    return chunks;
}

PngChunk Find(const Bytes& png, const std::string& type) {
    for (const PngChunk& c : Chunks(png))
        if (c.type == type) return c;
    // On a missing chunk the test is marked failed and a zero chunk (offset 0, length 0) is
    // returned, so the caller still gets a value.
    ADD_FAILURE() << "no " << type << " chunk";
    return {};
}

// Offset of the first JPEG marker FF `code`.
std::size_t Marker(const Bytes& jpeg, std::uint8_t code) {
    // Scans for the byte pair FF code from the start. A miss fails the test and returns offset 0.
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == code) return i;
    ADD_FAILURE() << "no marker " << int{code};
    return 0;
}

// Offset of the last JPEG marker FF `code`.
std::size_t LastMarker(const Bytes& jpeg, std::uint8_t code) {
    // The first index checked is size − 2, so the pair ending at the last byte is included. The
    // scan then walks backwards to index 0.
    for (std::size_t i = jpeg.size() - 1; i-- > 0;)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == code) return i;
    ADD_FAILURE() << "no marker " << int(code);
    return 0;
}

// A JPEG whose frame header claims width × height.
Bytes WithSofSize(Bytes jpeg, std::uint8_t sof, int width, int height) {
    // From the FF of the SOF marker, the layout is: two bytes of marker, a two-byte length, one
    // precision byte, then height and width as big-endian 16-bit values at +5..+6 and +7..+8. Only
    // the claimed size changes; the scan data stays as encoded.
    const std::size_t at = Marker(jpeg, sof);
    jpeg[at + 5] = static_cast<std::uint8_t>(height >> 8);
    jpeg[at + 6] = static_cast<std::uint8_t>(height);
    jpeg[at + 7] = static_cast<std::uint8_t>(width >> 8);
    jpeg[at + 8] = static_cast<std::uint8_t>(width);
    return jpeg;
}

Bytes Flipped(Bytes bytes, std::size_t at) {
    // XOR with a nonzero constant always changes the byte, so the file no longer matches its
    // checksum or its compressed stream at that point.
    bytes[at] ^= 0x5A;
    return bytes;
}

// --- decoding -----------------------------------------------------------------

TEST(ImageDecode, EveryPngColourTypeAndDepthGivesExactPixelsAndTheMaskRule) {
    // Level v of 2^bits levels as an 8-bit grey.
    auto grey = [](int bits, int v) {
        // levels is 2^bits, capped at 256 so 16-bit greys reuse 8-bit values that must survive
        // scaling exactly. Example: grey(2, 5) gives 5 % 4 = 1, times 255 / 3 = 85, so Argb(255,
        // 85, 85, 85).
        const int levels = 1 << std::min(bits, 8);
        const std::uint32_t g = static_cast<std::uint32_t>((v % levels) * (255 / (levels - 1)));
        return Argb(255, g, g, g);
    };
    const std::uint32_t palette[] = {Argb(255, 0, 0, 0),    Argb(255, 255, 0, 0),
                                     Argb(255, 0, 255, 0),  Argb(255, 0, 0, 255),
                                     Argb(255, 12, 34, 56), Argb(255, 255, 255, 255)};
    // Alpha for each palette entry, used only in the case with a tRNS chunk.
    const std::uint32_t paletteAlpha[] = {255, 0, 128, 255, 7, 255};
    struct Case {
        Type type;
        int bits;
        bool paletteAlpha;
        bool hasAlpha;
        // Pixel (0, 0) is black in every case, so the mask rule always has a black pixel to act
        // on, or to leave alone when the picture has its own alpha.
        std::function<std::uint32_t(int, int)> colourAt;  // (0, 0) is always opaque black
    } cases[] = {
        {Type::Grey, 1, false, false, [&](int x, int y) { return grey(1, x + 3 * y); }},
        {Type::Grey, 2, false, false, [&](int x, int y) { return grey(2, x + 3 * y); }},
        {Type::Grey, 4, false, false, [&](int x, int y) { return grey(4, x + 3 * y); }},
        {Type::Grey, 8, false, false, [&](int x, int y) { return grey(8, 23 * x + 3 * y); }},
        {Type::Grey, 16, false, false, [&](int x, int y) { return grey(16, 23 * x + 3 * y); }},
        {Type::GreyAlpha, 8, false, true,
         [&](int x, int y) {
             // The alpha value goes into the top byte, over the 8-bit grey's RGB. (0, 0) stays
             // fully opaque.
             return (grey(8, 23 * x + 3 * y) & 0xFFFFFF) | (x + y == 0 ? 255u : x * 40u + y) << 24;
         }},
        {Type::GreyAlpha, 16, false, true,
         [&](int x, int y) {
             return (grey(8, 23 * x + 3 * y) & 0xFFFFFF) | (x + y == 0 ? 255u : x * 40u + y) << 24;
         }},
        {Type::Palette, 8, false, false, [&](int x, int y) { return palette[(x + 2 * y) % 6]; }},
        {Type::Palette, 8, true, true,
         [&](int x, int y) {
             const int i = (x + 2 * y) % 6;
             return (palette[i] & 0xFFFFFF) | paletteAlpha[i] << 24;
         }},
        {Type::Rgb, 8, false, false,
         [](int x, int y) { return Argb(255, x * 25, y * 28, (x * y * 7) % 256); }},
        {Type::Rgb, 16, false, false,
         [](int x, int y) { return Argb(255, x * 25, y * 28, (x * y * 7) % 256); }},
        {Type::Rgba, 8, false, true,
         [](int x, int y) { return Argb(x + y == 0 ? 255 : x * y * 3, x * 25, y * 28, x ^ y); }},
        {Type::Rgba, 16, false, true,
         [](int x, int y) { return Argb(x + y == 0 ? 255 : x * y * 3, x * 25, y * 28, x ^ y); }},
    };
    for (const Case& c : cases) {
        // Each colour type and depth is also read through libpng's interlace handling, which must
        // give the same pixels.
        for (bool interlaced : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "type " << static_cast<int>(c.type) << ", " << c.bits << " bits, tRNS "
                         << c.paletteAlpha << ", interlaced " << interlaced);
            const pf::Surface picture = Picture(10, 9, c.colourAt);
            const Bytes png = assets::EncodePng(picture, {.type = c.type,
                                                          .bitDepth = c.bits,
                                                          .interlaced = interlaced,
                                                          .paletteAlpha = c.paletteAlpha});
            std::string cause;
            std::optional<pf::Pixmap> decoded = Decode(png, cause);
            ASSERT_TRUE(decoded) << cause;
            EXPECT_EQ(decoded->hasAlpha, c.hasAlpha);
            EXPECT_EQ(decoded->surface.width, 10);
            EXPECT_EQ(decoded->surface.height, 9);
            // An exact match: expansion, 16-to-8 scaling, grey to RGB and the byte order all have
            // to land on the encoder's input word for word.
            EXPECT_EQ(decoded->surface.pixels, picture.pixels);

            const pf::ImageRef masked = pf::ImageFromPixmap(*decoded, pf::kMaskedImage);
            const pf::ImageRef plain = pf::ImageFromPixmap(*decoded, 0);
            for (int y = 0; y < 9; ++y) {
                for (int x = 0; x < 10; ++x) {
                    const std::uint32_t p = picture.At(x, y);
                    // Own alpha is kept as it is; otherwise only a masked image
                    // turns pure black transparent.
                    EXPECT_EQ(masked->frames[0].At(x, y), c.hasAlpha ? p : Masked(p))
                        << x << "," << y;
                    EXPECT_EQ(plain->frames[0].At(x, y), p) << x << "," << y;
                }
            }
            // Taking the decoded pixels over gives the same frames.
            for (int flags : {int{pf::kMaskedImage}, 0}) {
                // A copy is moved from, so *decoded stays intact for the comparison built by the
                // copying overload.
                pf::Pixmap taken = *decoded;
                const pf::ImageRef moved = pf::ImageFromPixmap(std::move(taken), flags);
                EXPECT_EQ(moved->frames[0].pixels,
                          pf::ImageFromPixmap(*decoded, flags)->frames[0].pixels);
                EXPECT_EQ(moved->width, 10);
                // A flags value of 0 or kMaskedImage is not -1, so it is taken as given.
                EXPECT_EQ(moved->flags, flags);
            }
        }
    }
}

TEST(ImageDecode, JpegGreyAndColourBaselineProgressiveAndArithmetic) {
    // 16 × 16 flat blocks (one chroma MCU each) and ragged edge blocks.
    const std::uint32_t colours[] = {Argb(255, 200, 30, 40), Argb(255, 20, 180, 60),
                                     Argb(255, 30, 50, 220), Argb(255, 240, 240, 240)};
    // Flat 16 × 16 blocks keep the colour inside each block unchanged by JPEG's chroma subsampling
    // and quantisation, so the centre samples can be checked tightly.
    const std::uint32_t greys[] = {Argb(255, 0, 0, 0), Argb(255, 80, 80, 80),
                                   Argb(255, 160, 160, 160), Argb(255, 240, 240, 240)};
    struct Case {
        bool grey, progressive, arithmetic;
    } cases[] = {{false, false, false}, {false, true, false}, {true, false, false},
                 {true, true, false},   {false, false, true}, {false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "grey " << c.grey << ", progressive " << c.progressive
                                        << ", arithmetic " << c.arithmetic);
        const std::uint32_t* palette = c.grey ? greys : colours;
        const pf::Surface picture =
            Picture(37, 21, [&](int x, int y) { return palette[(x / 16 + 2 * (y / 16)) % 4]; });
        const Bytes jpeg = c.arithmetic
                               ? assets::EncodeJpeg(picture, 75, c.progressive, false, true)
                               : assets::EncodeJpeg(picture, 95, c.progressive, c.grey);
        std::string cause;
        std::optional<pf::Pixmap> decoded = Decode(jpeg, cause);
        ASSERT_TRUE(decoded) << cause;
        EXPECT_FALSE(decoded->hasAlpha);
        ASSERT_EQ(decoded->surface.width, 37);
        ASSERT_EQ(decoded->surface.height, 21);
        // Four points sit at the centres of the four whole blocks, for example (24, 18) in palette
        // entry 1 + 2 = 3. The fifth point, (34, 2), lies in the ragged 5-pixel-wide column past x
        // = 32.
        for (auto [x, y] : {std::pair{8, 8}, {24, 8}, {8, 18}, {24, 18}, {34, 2}}) {
            const std::uint32_t got = decoded->surface.At(x, y);
            const std::uint32_t want = picture.At(x, y);
            EXPECT_EQ(pf::AlphaOf(got), 255u);
            for (int shift : {16, 8, 0}) {
                // Each of R, G and B may differ by up to 12 levels, to allow for lossy coding at
                // quality 75 to 95.
                EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF),
                            static_cast<int>((want >> shift) & 0xFF), 12)
                    << x << "," << y << " channel " << shift;
            }
        }
    }
}

// --- loading files ------------------------------------------------------------

TEST(ImageLoad, DefaultFlagsMaskBlackAndGivenFlagsAreKept) {
    testing_support::TempDir dir;
    const pf::Surface picture = Picture(4, 2, [](int x, int y) {
        // Only (1, 1) is pure black. (0, 1) has green 20, so masking must keep it opaque.
        return x == 1 && y == 1 ? Argb(255, 0, 0, 0) : Argb(255, 10 * x, 20, 30 * y);
    });
    assets::WriteFile(dir.Path("img/pic.png"), assets::EncodePng(picture, {.type = Type::Rgb}));

    // The default flags are masking plus filtering, so the black pixel reads as 0.
    pf::ImageRef image = pf::LoadImage(dir.Path("img/pic.png"));
    ASSERT_TRUE(image) << pf::LastError();
    EXPECT_EQ(image->flags, pf::kMaskedImage | pf::kFilteredImage);
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->FrameCount(), 1);
    EXPECT_EQ(image->handle_x, 0.0f);
    EXPECT_EQ(image->handle_y, 0.0f);
    EXPECT_EQ(image->frames[0].At(1, 1), 0u);
    EXPECT_EQ(image->frames[0].At(0, 1), Argb(255, 0, 20, 30));

    // Without kMaskedImage the same file keeps its black pixel opaque.
    image = pf::LoadImage(dir.Path("img/pic.png"), pf::kFilteredImage);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->flags, pf::kFilteredImage);
    EXPECT_EQ(image->frames[0].At(1, 1), Argb(255, 0, 0, 0));

    assets::WriteFile(
        dir.Path("back.jpg"),
        assets::EncodeJpeg(Picture(20, 10, [](int, int) { return Argb(255, 100, 150, 200); })));
    image = pf::LoadImage(dir.Path("back.jpg"));
    ASSERT_TRUE(image) << pf::LastError();
    EXPECT_EQ(image->width, 20);
    EXPECT_EQ(image->height, 10);
    // A JPEG never has alpha, so a colour that is not black stays at 255 even with masking on.
    EXPECT_EQ(pf::AlphaOf(image->frames[0].At(5, 5)), 255u);

    pf::SetImageHandle(*image, 12.0f, 10.0f);
    EXPECT_EQ(image->handle_x, 12.0f);
    EXPECT_EQ(image->handle_y, 10.0f);
}

TEST(ImageLoad, AnimationCellsRunLeftToRightThenTopToBottom) {
    testing_support::TempDir dir;
    // 3 × 2 whole cells of 25 × 21 and a ragged remainder of 5 columns, 3 rows.
    const pf::Surface picture = Picture(80, 45, [](int x, int y) {
        if (x >= 75 || y >= 42) return Argb(255, 255, 255, 255);
        // Cells are numbered across first: cell 4 is the second cell of the second row. Red 20 ×
        // cell + 1 is never zero, so masking leaves every cell pixel opaque.
        const int cell = x / 25 + 3 * (y / 21);
        return Argb(255, 20 * cell + 1, (x % 25) * 10, (y % 21) * 12);
    });
    assets::WriteFile(dir.Path("walk.png"), assets::EncodePng(picture, {.type = Type::Rgb}));

    // Starting at cell 1 with 5 cells takes cells 1 to 5 of the 6 whole ones. Frame k is cell k +
    // 1, and the white remainder is never read.
    const pf::ImageRef image = pf::LoadAnimImage(dir.Path("walk.png"), 25, 21, 1, 5);
    ASSERT_TRUE(image) << pf::LastError();
    EXPECT_EQ(image->width, 25);
    EXPECT_EQ(image->height, 21);
    EXPECT_EQ(image->flags, pf::kDefaultImageFlags);
    ASSERT_EQ(image->FrameCount(), 5);
    for (int k = 0; k < 5; ++k) {
        const pf::Surface& frame = image->frames[k];
        ASSERT_EQ(frame.width, 25);
        ASSERT_EQ(frame.height, 21);
        const pf::Surface want = Picture(25, 21, [&](int u, int v) {
            return Masked(Argb(255, 20 * (k + 1) + 1, u * 10, v * 12));
        });
        EXPECT_EQ(frame.pixels, want.pixels) << "frame " << k;
    }
}

TEST(ImageLoad, TooFewCellsAndBadCellArgumentsGiveNoImage) {
    testing_support::TempDir dir;
    const std::string path = dir.Path("img/walk.png");
    assets::WriteFile(
        path, assets::EncodePng(Picture(74, 41, [](int x, int) { return Argb(255, x, 1, 1); })));
    const std::string prefix = "cannot load \"" + path + "\": ";

    EXPECT_FALSE(pf::LoadAnimImage(path, 25, 21, 0, 3));
    EXPECT_EQ(pf::LastError(),
              prefix + "74 \u00d7 41 holds 2 whole cells of 25 \u00d7 21, 3 needed");
    // The cells needed count as first + count: 2 + 1 = 3, which is more than the 2 available.
    EXPECT_FALSE(pf::LoadAnimImage(path, 25, 21, 2, 1));
    EXPECT_EQ(pf::LastError(),
              prefix + "74 \u00d7 41 holds 2 whole cells of 25 \u00d7 21, 3 needed");
    EXPECT_FALSE(pf::LoadAnimImage(path, 75, 21, 0, 1));
    EXPECT_EQ(pf::LastError(),
              prefix + "74 \u00d7 41 holds 0 whole cells of 75 \u00d7 21, 1 needed");
    // first 1 with count 1 needs 2 cells, exactly what the picture holds.
    EXPECT_TRUE(pf::LoadAnimImage(path, 25, 21, 1, 1));

    struct Bad {
        int w, h, first, count;
    } bad[] = {{0, 21, 0, 1}, {25, -1, 0, 1}, {25, 21, -1, 1}, {25, 21, 0, 0}};
    for (const Bad& b : bad) {
        pf::SetLastError("");
        EXPECT_FALSE(pf::LoadAnimImage(path, b.w, b.h, b.first, b.count));
        EXPECT_NE(pf::LastError().find(prefix + "bad animation cells"), std::string::npos)
            << pf::LastError();
    }

    EXPECT_FALSE(pf::LoadAnimImage(dir.Path("img/gone.png"), 25, 21, 0, 3));
    EXPECT_EQ(pf::LastError(), "cannot load \"" + dir.Path("img/gone.png") + "\": no such file");
}

// --- empty images and grabs ---------------------------------------------------

TEST(ImageCreate, FlagsFramesAndRefusedSizes) {
    pf::ImageRef image = pf::CreateImage(600, 600, 1, -1);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->flags, pf::kMaskedImage | pf::kFilteredImage | pf::kDynamicImage);
    EXPECT_EQ(image->width, 600);
    EXPECT_EQ(image->height, 600);
    ASSERT_EQ(image->FrameCount(), 1);
    EXPECT_EQ(image->frames[0].width, 600);
    // An empty image's pixels are all 0: fully transparent.
    EXPECT_EQ(image->frames[0].pixels, std::vector<std::uint32_t>(600 * 600, 0u));

    image = pf::CreateImage(3, 2, 4, 0);
    ASSERT_TRUE(image);
    // A flags value of 0 keeps only the dynamic flag, which CreateImage always adds.
    EXPECT_EQ(image->flags, pf::kDynamicImage);
    ASSERT_EQ(image->FrameCount(), 4);
    for (const pf::Surface& frame : image->frames)
        EXPECT_EQ(frame.pixels, std::vector<std::uint32_t>(6, 0u));

    struct Bad {
        int w, h, frames;
    } bad[] = {{0, 5, 1},  {5, 0, 1},     {-3, 5, 1},      {5, 5, 0},
               {5, 5, -1}, {16385, 1, 1}, {8192, 8193, 1}, {4096, 4096, 5}};
    for (const Bad& b : bad) {
        pf::SetLastError("");
        EXPECT_FALSE(pf::CreateImage(b.w, b.h, b.frames)) << b.w << "x" << b.h << "x" << b.frames;
        EXPECT_EQ(pf::LastError().rfind("cannot create a ", 0), 0u) << pf::LastError();
    }
}

TEST(ImageGrab, MaskedAndPlainGrabsAndPixelsOutsideTheSource) {
    const std::uint32_t black = Argb(255, 0, 0, 0);
    pf::Surface source(3, 2);
    // Row 0: opaque black, an opaque colour, and a colour with alpha 0. Row 1: black with alpha
    // 128, a near-black (0, 0, 1), and white. The grab rule looks only at RGB, not at the source
    // alpha.
    source.pixels = {black,
                     Argb(255, 16, 32, 48),
                     Argb(0, 64, 80, 96),
                     Argb(128, 0, 0, 0),
                     Argb(255, 0, 0, 1),
                     Argb(255, 255, 255, 255)};

    pf::ImageRef masked = pf::CreateImage(3, 3, 2, -1);
    // Filling both frames with a marker value shows which frame the grab writes and that it
    // overwrites every pixel.
    for (pf::Surface& frame : masked->frames) frame.pixels.assign(9, 0x12345678u);
    pf::GrabImageFrom(source, *masked, 1, 0, 1);
    EXPECT_EQ(
        masked->frames[1].pixels,
        (std::vector<std::uint32_t>{Argb(255, 16, 32, 48), Argb(255, 64, 80, 96), 0,
                                    Argb(255, 0, 0, 1), Argb(255, 255, 255, 255), 0, 0, 0, 0}));
    EXPECT_EQ(masked->frames[0].pixels, std::vector<std::uint32_t>(9, 0x12345678u));

    // At x = −1 the left column falls outside. Source (0, 0) is black and (0, 1) has RGB zero
    // despite alpha 128, so both become transparent.
    pf::GrabImageFrom(source, *masked, -1, 0, 0);
    EXPECT_EQ(masked->frames[0].pixels,
              (std::vector<std::uint32_t>{0, 0, Argb(255, 16, 32, 48), 0, 0, Argb(255, 0, 0, 1), 0,
                                          0, 0}));

    pf::ImageRef plain = pf::CreateImage(3, 3, 1, pf::kFilteredImage);
    pf::GrabImageFrom(source, *plain, 1, -1, 0);
    // Without masking, outside pixels and black pixels stay opaque black, and every pixel gets
    // alpha 255.
    EXPECT_EQ(plain->frames[0].pixels,
              (std::vector<std::uint32_t>{black, black, black, Argb(255, 16, 32, 48),
                                          Argb(255, 64, 80, 96), black, Argb(255, 0, 0, 1),
                                          Argb(255, 255, 255, 255), black}));

    pf::GrabImageFrom(source, *plain, 1000, 1000, 0);
    EXPECT_EQ(plain->frames[0].pixels, std::vector<std::uint32_t>(9, black));
    // Offsets at the int extremes must still read as entirely outside, with no wrap-around landing
    // back inside the source.
    for (int far : {INT_MIN, INT_MAX}) {
        pf::GrabImageFrom(source, *plain, far, 0, 0);
        EXPECT_EQ(plain->frames[0].pixels, std::vector<std::uint32_t>(9, black)) << far;
        pf::GrabImageFrom(source, *plain, 0, far, 0);
        EXPECT_EQ(plain->frames[0].pixels, std::vector<std::uint32_t>(9, black)) << far;
    }

    // Wider than the source on both sides.
    pf::ImageRef wide = pf::CreateImage(6, 1, 1, -1);
    // Columns −2 to 3 of row 1: two outside on the left, then (0, 1) with RGB zero, two real
    // pixels, and one outside on the right.
    pf::GrabImageFrom(source, *wide, -2, 1, 0);
    EXPECT_EQ(wide->frames[0].pixels, (std::vector<std::uint32_t>{0, 0, 0, Argb(255, 0, 0, 1),
                                                                  Argb(255, 255, 255, 255), 0}));
}

TEST(ImageGrab, GrabImageReadsTheBackBuffer) {
    testing_support::Headless headless(16, 16);
    headless.Back().At(5, 5) = Argb(255, 255, 0, 0);
    pf::ImageRef probe = pf::CreateImage(1, 1, 1, -1);
    pf::GrabImage(*probe, 5, 5, 0);
    EXPECT_EQ(probe->frames[0].At(0, 0), Argb(255, 255, 0, 0));
    pf::GrabImage(*probe, 6, 5, 0);
    // 0 in a masked grab means the neighbouring back-buffer pixel had RGB zero.
    EXPECT_EQ(probe->frames[0].At(0, 0), 0u);
}

// --- hostile files ------------------------------------------------------------

TEST(ImageHostile, BrokenFilesGiveNoImageAndNameFileAndCause) {
    testing_support::TempDir dir;
    const pf::Surface picture =
        Picture(32, 24, [](int x, int y) { return Argb(255, x * 8, y * 10, (x * y) % 256); });
    const Bytes png = assets::EncodePng(picture, {.type = Type::Rgb});
    const Bytes jpeg = assets::EncodeJpeg(picture);
    const Bytes progressive = assets::EncodeJpeg(picture, 90, true);
    const Bytes arithmetic = assets::EncodeJpeg(picture, 75, false, false, true);
    const Bytes arithmeticProgressive = assets::EncodeJpeg(picture, 75, true, false, true);
    const Bytes scanPerComponent = assets::EncodeJpeg(picture, 90, false, false, false, true);
    const PngChunk ihdr = Find(png, "IHDR");
    const PngChunk idat = Find(png, "IDAT");
    // Skips the 8-byte signature and the 25-byte IHDR chunk (13 data bytes plus 12 of length, type
    // and CRC), keeping the original IDAT and IEND for the forged headers.
    const Bytes afterIhdr(png.begin() + 33, png.end());
    auto forgedPng = [&](png_uint_32 w, png_uint_32 h) {
        Bytes forged = PngSignatureAndHeader(w, h);
        forged.insert(forged.end(), afterIhdr.begin(), afterIhdr.end());
        return forged;
    };

    struct Case {
        std::string name;
        std::string bytes;  // written to the file unless `path` is set
        std::string fragment;
        std::string path = {};
    } cases[] = {
        {"missing", "", "no such file", dir.Path("nowhere/gone.png")},
        {"directory", "", "is a directory", dir.root},
        {"device", "", "not a regular file", "/dev/zero"},
        {"empty", "", "empty file"},
        {"other format", "GIF89a\x01\x00\x01\x00", "not a PNG or JPEG picture"},
        {"text", "hello", "not a PNG or JPEG picture"},
        {"png signature only", Str(Cut(png, 8)), "truncated PNG data"},
        {"png cut in IHDR", Str(Cut(png, 20)), "truncated PNG data"},
        {"png cut after IHDR", Str(Cut(png, 33)), "truncated PNG data"},
        {"png cut in IDAT", Str(Cut(png, idat.at + 8 + idat.length / 2)), "truncated PNG data"},
        {"png cut before IEND", Str(Cut(png, png.size() - 12)), "truncated PNG data"},
        {"png cut in IEND", Str(Cut(png, png.size() - 2)), "truncated PNG data"},
        // zlib's own check sees a changed byte before libpng's CRC does.
        {"png IDAT byte flipped", Str(Flipped(png, idat.at + 8 + idat.length / 2)),
         "IDAT: incorrect data check"},
        {"png IDAT CRC flipped", Str(Flipped(png, idat.at + 8 + idat.length)), "IDAT: CRC error"},
        {"png IHDR CRC flipped", Str(Flipped(png, ihdr.at + 8 + ihdr.length)), "IHDR: CRC error"},
        {"png huge IHDR", Str(forgedPng(100000, 100000)),
         "picture too large (100000 \u00d7 100000, limit 16384)"},
        {"png IHDR too many pixels", Str(forgedPng(16384, 16384)),
         "picture too large (16384 \u00d7 16384, limit 67108864 pixels)"},
        {"png IHDR larger than its data", Str(forgedPng(3000, 2000)), "Not enough image data"},
        {"png garbage after signature", Str(Cut(png, 8)) + std::string(64, '\x7f'),
         "invalid chunk type"},
        {"jpeg SOI only", "\xff\xd8\xff", "truncated JPEG data"},
        {"jpeg cut in header", Str(Cut(jpeg, 30)), "truncated JPEG data"},
        {"jpeg cut in scan", Str(Cut(jpeg, jpeg.size() / 2 + 100)), "truncated JPEG data"},
        // Data that ends where a marker should come but lacks more than the end marker.
        {"progressive without its last scan", Str(Cut(progressive, LastMarker(progressive, 0xDA))),
         "truncated JPEG data"},
        {"scan per component without the last",
         Str(Cut(scanPerComponent, LastMarker(scanPerComponent, 0xDA))), "truncated JPEG data"},
        {"arithmetic without EOI", Str(Cut(arithmetic, arithmetic.size() - 2)),
         "truncated JPEG data"},
        {"progressive cut in first scan", Str(Cut(progressive, Marker(progressive, 0xDA) + 20)),
         "truncated JPEG data"},
        {"progressive cut late", Str(Cut(progressive, progressive.size() - 40)),
         "truncated JPEG data"},
        {"arithmetic cut", Str(Cut(arithmetic, arithmetic.size() * 3 / 4)), "truncated JPEG data"},
        {"arithmetic progressive cut",
         Str(Cut(arithmeticProgressive, arithmeticProgressive.size() * 2 / 3)),
         "truncated JPEG data"},
        {"jpeg huge SOF", Str(WithSofSize(jpeg, 0xC0, 60000, 60000)),
         "picture too large (60000 \u00d7 60000, limit 16384)"},
        {"jpeg SOF too many pixels", Str(WithSofSize(jpeg, 0xC0, 16000, 16000)),
         "picture too large (16000 \u00d7 16000, limit 67108864 pixels)"},
        {"progressive huge SOF", Str(WithSofSize(progressive, 0xC2, 20000, 100)),
         "picture too large (20000 \u00d7 100, limit 16384)"},
        {"jpeg SOF larger than its data", Str(WithSofSize(jpeg, 0xC0, 3000, 2000)),
         "truncated JPEG data"},
        {"progressive SOF larger than its data", Str(WithSofSize(progressive, 0xC2, 3000, 2000)),
         "truncated JPEG data"},
        {"jpeg SOF of zero height", Str(WithSofSize(jpeg, 0xC0, 32, 0)), "Empty JPEG image"},
    };
    // Each case must fail in ReadPicture, and LoadImage must fail with LastError set to exactly
    // the same message. The returned message is what the cause fragment is checked against.
    testing_support::ExpectEachRefused(dir, cases, ".png", [](const std::string& path) {
        std::string error;
        EXPECT_FALSE(pf::ReadPicture(path, error));
        pf::SetLastError("");
        EXPECT_FALSE(pf::LoadImage(path));
        EXPECT_EQ(pf::LastError(), error);
        return error;
    });
}

TEST(ImageHostile, FileOverTheSizeLimitIsRefusedUnread) {
    testing_support::TempDir dir;
    const std::string path = dir.Path("huge.png");
    testing_support::WriteBytes(path, Str(assets::EncodePng(pf::Surface(1, 1))));
    // Sets the file length to 300 MiB = 314,572,800 bytes without writing data. The refusal must
    // come from the size alone, before any read.
    ASSERT_EQ(::truncate(path.c_str(), 300LL * 1024 * 1024), 0);  // sparse: no disk used
    std::string error;
    EXPECT_FALSE(pf::ReadPicture(path, error));
    EXPECT_NE(error.find("file too large (314572800 bytes"), std::string::npos) << error;
}

TEST(ImageHostile, AncillaryChunkWithBadCrcIsSkipped) {
    const pf::Surface picture = Picture(5, 4, [](int x, int y) { return Argb(255, x, y, 9); });
    Bytes png = assets::EncodePng(picture, {.type = Type::Rgb});
    // An ancillary tEXt chunk: length 7, type, and the data "key", a zero byte and "val", followed
    // by four CRC bytes that do not match. It is inserted right after IHDR at offset 33.
    const std::string text = std::string("\0\0\0\x07tEXtkey\0val", 15) + "\xde\xad\xbe\xef";
    png.insert(png.begin() + 33, text.begin(), text.end());
    std::string cause;
    std::optional<pf::Pixmap> decoded = Decode(png, cause);
    ASSERT_TRUE(decoded) << cause;
    // The skipped chunk must not touch the pixels or cause a refusal.
    EXPECT_EQ(decoded->surface.pixels, picture.pixels);
}

}  // namespace

namespace {

// Cameras and editors write such files; every scan is whole, so the pixels are
// exactly those of the complete file.
TEST(ImageDecode, JpegLackingOnlyItsEndMarkerDecodesLikeTheWholeFile) {
    const pf::Surface picture =
        Picture(40, 24, [](int x, int y) { return Argb(255, x * 6, y * 10, (x * y) % 256); });
    struct Case {
        const char* name;
        Bytes whole;
        std::size_t cut;  // bytes taken off the end
    } cases[] = {
        {"baseline", assets::EncodeJpeg(picture), 2},
        {"baseline, marker's first byte kept", assets::EncodeJpeg(picture), 1},
        {"grey", assets::EncodeJpeg(picture, 90, false, true), 2},
        {"progressive", assets::EncodeJpeg(picture, 90, true), 2},
        {"scan per component", assets::EncodeJpeg(picture, 90, false, false, false, true), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Checks that the encoder's file ends in the EOI marker, so the cuts below remove exactly
        // that marker, or only its last byte.
        ASSERT_EQ(c.whole[c.whole.size() - 1], 0xD9);
        std::string cause;
        std::optional<pf::Pixmap> whole = pf::DecodeJpeg(c.whole.data(), c.whole.size(), cause);
        ASSERT_TRUE(whole) << cause;
        std::optional<pf::Pixmap> cut =
            pf::DecodeJpeg(c.whole.data(), c.whole.size() - c.cut, cause);
        // Huffman-coded data running out where the next marker should come passes once after the
        // header. Every scan is present, so the completeness check in ReadJpegRows passes.
        ASSERT_TRUE(cut) << cause;
        EXPECT_EQ(cut->surface.pixels, whole->surface.pixels);
    }
}

TEST(ImageHostile, ProgressiveJpegWithThousandsOfScansIsRefused) {
    const pf::Surface picture =
        Picture(64, 64, [](int x, int y) { return Argb(255, x * 4, y * 4, 128); });
    // The first scan is repeated below so that the scan count climbs past kMaxJpegScans while the
    // data stays valid.
    const Bytes progressive = assets::EncodeJpeg(picture, 90, true);
    // Repeat the first scan (DC only, which decodes the same each time) 1500 times.
    std::vector<std::size_t> scans;
    for (std::size_t i = 0; i + 1 < progressive.size(); ++i)
        if (progressive[i] == 0xFF && progressive[i + 1] == 0xDA) scans.push_back(i);
    ASSERT_GE(scans.size(), 2u);
    const auto first = progressive.begin() + static_cast<long>(scans[0]);
    const auto second = progressive.begin() + static_cast<long>(scans[1]);
    // The result is the headers and the first scan, 1500 more copies of the first scan, then the
    // second scan onwards: 1501 extra scans before the real ones.
    Bytes many(progressive.begin(), second);
    for (int k = 0; k < 1500; ++k) many.insert(many.end(), first, second);
    many.insert(many.end(), second, progressive.end());
    std::string cause;
    EXPECT_FALSE(pf::DecodeJpeg(many.data(), many.size(), cause));
    // The progress monitor refuses the stream as soon as input_scan_number passes 1000, so the
    // cause is the scan limit, not a decoding error.
    EXPECT_EQ(cause, "too many JPEG scans (over 1000)");
    // The same file without the repeated scans decodes normally, so the refusal comes from the
    // count alone.
    EXPECT_TRUE(pf::DecodeJpeg(progressive.data(), progressive.size(), cause)) << cause;
}

}  // namespace
